// xades-check: checks that a signed document's XAdES qualifying properties describe the
// signer's certificate and the signature they belong to.
#include <openssl/pem.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "baseline_checks.h"
#include "certs/distinguished_name.h"
#include "checks.h"
#include "method_hash.h"
#include "platform/linux/name_text.h"
#include "platform/linux/openssl_handles.h"
#include "signature_value_check.h"
#include "signed_document.h"

namespace {

constexpr char kUsage[] =
    "Usage: xades-check [--commitment approval|receipt] CERT.pem SIGNED.xml\n"
    "\n"
    "Checks the XAdES parts of a signed document against the signer's certificate: the\n"
    "signing certificate's digest, issuer name and serial number, the first certificate in\n"
    "KeyInfo, a SigningTime in UTC, the commitment type, the Target naming the Signature, the\n"
    "signed-properties reference in SignedInfo, SignedInfo's canonicalization and the\n"
    "signature value over SignedInfo as libxml2 canonicalizes it.\n"
    "A SHA-2 or ECDSA signature must follow the XAdES baseline: SigningCertificateV2 with the\n"
    "certificate's digest in the signature's hash, one X509Data, one DataObjectFormat with a\n"
    "MimeType per data reference (the referenced Object's own where it has one), no SHA-1 or\n"
    "MD5 digest anywhere, and every Id an NCName; SignedInfo may name Canonical XML 1.0 or\n"
    "1.1 or exclusive canonicalization, with or without comments (RSA-SHA1: 1.0 alone).\n"
    "Prints one line per failed check. Exit status: 0 all hold, 1 a check failed, 2 bad usage\n"
    "or unreadable input.\n";

std::string decimalSerial(X509* certificate) {
  BignumPtr serial(ASN1_INTEGER_to_BN(X509_get0_serialNumber(certificate), nullptr));
  OpenSslString text(BN_bn2dec(serial.get()));
  return text.get();
}

// The signing certificate's description: SigningCertificate with issuer and serial for
// RSA-SHA1, SigningCertificateV2 with the digest alone in the baseline.
void checkSigningCertificate(const SignedDocument& document, X509* certificate, const MethodHash& method, bool baseline,
                             Checks& checks) {
  const std::string cert =
      baseline ? "//xades:SigningCertificateV2/xades:Cert/xades:CertDigest" : "//xades:SigningCertificate/xades:Cert/xades:CertDigest";
  checks.expect("CertDigest", document.text("string(" + cert + "/ds:DigestValue)"), digestOf(certificate, method));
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
  const SignedDocument signedDocument(files[1]);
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
  checkSignerDescription(signedDocument, *method, checks);
  checkSignatureValue(signedDocument, certificate.get(), *method, baseline, checks);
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
