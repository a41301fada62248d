// xades-check: checks that a signed document's XAdES qualifying properties describe the
// signer's certificate and the signature they belong to.
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <openssl/pem.h>
#include <openssl/evp.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "certs/distinguished_name.h"
#include "encoding/base64_codec.h"
#include "engine/libxml_handles.h"
#include "platform/linux/name_text.h"
#include "platform/linux/openssl_handles.h"

namespace {

constexpr char kUsage[] =
    "Usage: xades-check [--commitment approval|receipt] CERT.pem SIGNED.xml\n"
    "\n"
    "Checks the XAdES parts of a signed document against the signer's certificate: the\n"
    "signing certificate's digest, issuer name and serial number, the commitment type, the\n"
    "Target naming the Signature, and the signed-properties reference in SignedInfo.\n"
    "A SHA-2 signature must follow the XAdES baseline: SigningCertificateV2 with the\n"
    "certificate's digest in the signature's hash, one DataObjectFormat with a MimeType per\n"
    "data reference, no SHA-1 digest anywhere, and every Id an NCName.\n"
    "Prints one line per failed check. Exit status: 0 all hold, 1 a check failed, 2 bad usage\n"
    "or unreadable input.\n";

class Document {
 public:
  explicit Document(const char* file) : document(xmlReadFile(file, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_HUGE)) {
    if (!document) return;
    context.reset(xmlXPathNewContext(document.get()));
    xmlXPathRegisterNs(context.get(), BAD_CAST "ds", BAD_CAST "http://www.w3.org/2000/09/xmldsig#");
    xmlXPathRegisterNs(context.get(), BAD_CAST "xades", BAD_CAST "http://uri.etsi.org/01903/v1.3.2#");
  }
  bool parsed() const { return document != nullptr; }
  std::string text(const std::string& expression) {
    XPathObjectPtr result(xmlXPathEvalExpression(BAD_CAST expression.c_str(), context.get()));
    XmlCharPtr value(result ? xmlXPathCastToString(result.get()) : nullptr);
    return value ? reinterpret_cast<const char*>(value.get()) : "";
  }
  // The string values of the nodes the expression selects.
  std::vector<std::string> texts(const std::string& expression) {
    XPathObjectPtr result(xmlXPathEvalExpression(BAD_CAST expression.c_str(), context.get()));
    std::vector<std::string> values;
    const xmlNodeSet* nodes = result && result->type == XPATH_NODESET ? result->nodesetval : nullptr;
    for (int i = 0; nodes != nullptr && i < nodes->nodeNr; ++i) {
      XmlCharPtr value(xmlXPathCastNodeToString(nodes->nodeTab[i]));
      values.emplace_back(value ? reinterpret_cast<const char*>(value.get()) : "");
    }
    return values;
  }

 private:
  XmlDocPtr document;
  XPathContextPtr context;
};

struct Checks {
  int failed = 0;
  void expect(const char* what, const std::string& actual, const std::string& expected) {
    if (actual == expected) return;
    ++failed;
    std::printf("%s: found \"%s\", expected \"%s\"\n", what, actual.c_str(), expected.c_str());
  }
};

// The hash of each signature method, by the URI of its digest method.
struct MethodHash {
  const char* signatureMethod;
  const char* digestMethod;
  const char* opensslName;
};

constexpr char kSha1DigestMethod[] = "http://www.w3.org/2000/09/xmldsig#sha1";
constexpr MethodHash kMethodHashes[] = {
    {"http://www.w3.org/2000/09/xmldsig#rsa-sha1", kSha1DigestMethod, "SHA1"},
    {"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256", "http://www.w3.org/2001/04/xmlenc#sha256", "SHA256"},
    {"http://www.w3.org/2001/04/xmldsig-more#rsa-sha384", "http://www.w3.org/2001/04/xmldsig-more#sha384", "SHA384"},
    {"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512", "http://www.w3.org/2001/04/xmlenc#sha512", "SHA512"},
    {"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256", "http://www.w3.org/2001/04/xmlenc#sha256", "SHA256"},
    {"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha384", "http://www.w3.org/2001/04/xmldsig-more#sha384", "SHA384"},
    {"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha512", "http://www.w3.org/2001/04/xmlenc#sha512", "SHA512"},
};

const MethodHash* methodHashOf(const std::string& signatureMethod) {
  for (const MethodHash& method : kMethodHashes) {
    if (signatureMethod == method.signatureMethod) return &method;
  }
  return nullptr;
}

std::string digestOf(X509* certificate, const char* opensslName) {
  unsigned char* der = nullptr;
  const int length = i2d_X509(certificate, &der);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  EVP_Digest(der, static_cast<std::size_t>(length), digest, &digestLength, EVP_get_digestbyname(opensslName), nullptr);
  OPENSSL_free(der);
  return base64EncodeToString(digest, digestLength, PEM_NONE);
}

// An NCName as far as ASCII goes: a letter or '_' first, then letters, digits, '.', '-', '_';
// other characters are taken as letters.
bool isNcName(const std::string& name) {
  const auto letter = [](unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; };
  if (name.empty() || !letter(static_cast<unsigned char>(name[0]))) return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (!letter(u) && !std::isdigit(u) && u != '.' && u != '-') return false;
  }
  return true;
}

std::string decimalSerial(X509* certificate) {
  BignumPtr serial(ASN1_INTEGER_to_BN(X509_get0_serialNumber(certificate), nullptr));
  OpenSslString text(BN_bn2dec(serial.get()));
  return text.get();
}

constexpr char kSignedInfo[] = "(//ds:Signature)[1]/ds:SignedInfo";

// The signing certificate's description: SigningCertificate with issuer and serial for
// RSA-SHA1, SigningCertificateV2 with the digest alone in the baseline.
void checkSigningCertificate(Document& document, X509* certificate, const MethodHash& method, bool baseline,
                             Checks& checks) {
  const std::string cert =
      baseline ? "//xades:SigningCertificateV2/xades:Cert/xades:CertDigest" : "//xades:SigningCertificate/xades:Cert/xades:CertDigest";
  checks.expect("CertDigest", document.text("string(" + cert + "/ds:DigestValue)"),
                digestOf(certificate, method.opensslName));
  checks.expect("CertDigest method", document.text("string(" + cert + "/ds:DigestMethod/@Algorithm)"),
                method.digestMethod);
  if (baseline) {
    checks.expect("SigningCertificate (V1) in a baseline signature", document.text("string(count(//xades:SigningCertificate))"), "0");
    checks.expect("IssuerSerialV2", document.text("string(count(//xades:IssuerSerialV2))"), "0");
    return;
  }
  std::string issuer = x500NameText(X509_get_issuer_name(certificate));
  reverseNameOrder(issuer);
  checks.expect("X509IssuerName", document.text("string(//xades:IssuerSerial/ds:X509IssuerName)"), issuer);
  checks.expect("X509SerialNumber", document.text("string(//xades:IssuerSerial/ds:X509SerialNumber)"),
                decimalSerial(certificate));
}

// One DataObjectFormat with one MimeType per data reference; no SHA-1; every Id an NCName.
void checkBaselineRules(Document& document, Checks& checks) {
  const std::string dataReferences =
      std::string(kSignedInfo) + "/ds:Reference[not(@Type='http://uri.etsi.org/01903#SignedProperties')]";
  const std::vector<std::string> ids = document.texts(dataReferences + "/@Id");
  checks.expect("DataObjectFormat count", document.text("string(count(//xades:DataObjectFormat))"),
                document.text("string(count(" + dataReferences + "))"));
  for (const std::string& id : ids) {
    const std::string format = "//xades:DataObjectFormat[@ObjectReference='#" + id + "']";
    checks.expect(("DataObjectFormat of #" + id).c_str(), document.text("string(count(" + format + "))"), "1");
    checks.expect(("MimeType of #" + id).c_str(),
                  document.text("string(count(" + format + "/xades:MimeType[string-length() > 0]))"), "1");
  }
  checks.expect("SHA-1 digests", document.text(std::string("string(count(//ds:DigestMethod[@Algorithm='") +
                                               kSha1DigestMethod + "']))"),
                "0");
  for (const std::string& id : document.texts("//@Id")) {
    if (!isNcName(id)) checks.expect("Id is an NCName", id, "an NCName");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string commitment = "approval";
  std::vector<const char*> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--commitment") == 0 && i + 1 < argc) {
      commitment = argv[++i];
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.size() != 2 || (commitment != "approval" && commitment != "receipt")) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::FILE* pem = std::fopen(files[0], "r");
  X509Ptr certificate(pem ? PEM_read_X509(pem, nullptr, nullptr, nullptr) : nullptr);
  if (pem) std::fclose(pem);
  Document signedDocument(files[1]);
  if (!certificate || !signedDocument.parsed()) {
    std::fprintf(stderr, "xades-check: cannot read %s\n", !certificate ? files[0] : files[1]);
    return 2;
  }

  Checks checks;
  const std::string signatureMethod =
      signedDocument.text(std::string("string(") + kSignedInfo + "/ds:SignatureMethod/@Algorithm)");
  const MethodHash* method = methodHashOf(signatureMethod);
  if (method == nullptr) {
    std::printf("SignatureMethod: \"%s\" is none this tool knows\n", signatureMethod.c_str());
    return 1;
  }
  const bool baseline = method->digestMethod != std::string(kSha1DigestMethod);
  checkSigningCertificate(signedDocument, certificate.get(), *method, baseline, checks);
  if (baseline) checkBaselineRules(signedDocument, checks);
  checks.expect("CommitmentTypeId", signedDocument.text("string(//xades:CommitmentTypeId/xades:Identifier)"),
                commitment == "receipt" ? "http://uri.etsi.org/01903#ProofOfReceipt"
                                        : "http://uri.etsi.org/01903#ProofOfApproval");
  checks.expect("Target", signedDocument.text("string(//xades:QualifyingProperties/@Target)"),
                "#" + signedDocument.text("string((//ds:Signature)[1]/@Id)"));
  checks.expect("SignedProperties reference",
                signedDocument.text("string((//ds:Signature)[1]/ds:SignedInfo/ds:Reference"
                                    "[@Type='http://uri.etsi.org/01903#SignedProperties']/@URI)"),
                "#" + signedDocument.text("string(//xades:SignedProperties/@Id)"));
  if (checks.failed == 0) std::puts("XAdES OK");
  return checks.failed == 0 ? 0 : 1;
}
