// xades-check: checks that a signed document's XAdES qualifying properties describe the
// signer's certificate and the signature they belong to.
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <openssl/pem.h>
#include <openssl/sha.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "certs/distinguished_name.h"
#include "encoding/base64_codec.h"
#include "engine/libxml_handles.h"
#include "platform/name_text.h"
#include "platform/openssl_handles.h"

namespace {

constexpr char kUsage[] =
    "Usage: xades-check [--commitment approval|receipt] CERT.pem SIGNED.xml\n"
    "\n"
    "Checks the XAdES parts of a signed document against the signer's certificate: the\n"
    "signing certificate's digest, issuer name and serial number, the commitment type, the\n"
    "Target naming the Signature, and the signed-properties reference in SignedInfo.\n"
    "Prints one line per failed check. Exit status: 0 all hold, 1 a check failed, 2 bad usage\n"
    "or unreadable input.\n";

class Document {
 public:
  explicit Document(const char* file) : document(xmlReadFile(file, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR)) {
    if (!document) return;
    context.reset(xmlXPathNewContext(document.get()));
    xmlXPathRegisterNs(context.get(), BAD_CAST "ds", BAD_CAST "http://www.w3.org/2000/09/xmldsig#");
    xmlXPathRegisterNs(context.get(), BAD_CAST "xades", BAD_CAST "http://uri.etsi.org/01903/v1.3.2#");
  }
  bool parsed() const { return document != nullptr; }
  std::string text(const char* expression) {
    XPathObjectPtr result(xmlXPathEvalExpression(BAD_CAST expression, context.get()));
    XmlCharPtr value(result ? xmlXPathCastToString(result.get()) : nullptr);
    return value ? reinterpret_cast<const char*>(value.get()) : "";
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

std::string digestOf(X509* certificate) {
  unsigned char* der = nullptr;
  const int length = i2d_X509(certificate, &der);
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(der, static_cast<std::size_t>(length), digest);
  OPENSSL_free(der);
  return base64EncodeToString(digest, sizeof digest, PEM_NONE);
}

std::string decimalSerial(X509* certificate) {
  BignumPtr serial(ASN1_INTEGER_to_BN(X509_get0_serialNumber(certificate), nullptr));
  OpenSslString text(BN_bn2dec(serial.get()));
  return text.get();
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

  std::string issuer = x500NameText(X509_get_issuer_name(certificate.get()));
  reverseNameOrder(issuer);
  Checks checks;
  checks.expect("CertDigest", signedDocument.text("string(//xades:SigningCertificate/xades:Cert/xades:CertDigest/ds:DigestValue)"),
                digestOf(certificate.get()));
  checks.expect("X509IssuerName", signedDocument.text("string(//xades:IssuerSerial/ds:X509IssuerName)"), issuer);
  checks.expect("X509SerialNumber", signedDocument.text("string(//xades:IssuerSerial/ds:X509SerialNumber)"),
                decimalSerial(certificate.get()));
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
