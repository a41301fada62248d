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
#include "platform/linux/base64_text.h"
#include "platform/linux/name_text.h"
#include "platform/linux/openssl_handles.h"
#include "signature_value_check.h"
#include "signed_document.h"
#include "platform/support_log.h"

namespace {

// Printed to standard output with status 0 for -h or --help, and to standard error with status 2
// for bad arguments.
constexpr char kUsage[] =
    "Usage: xades-check [--commitment approval|receipt] [--signature ID] CERT.pem SIGNED.xml\n"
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
    "A document with several signatures (side by side, or counter-signatures) has each checked\n"
    "on its own, by its Id, against the certificate of CERT.pem (which may hold several) that its\n"
    "KeyInfo names first; --signature ID checks that one alone.\n"
    "Prints one line per failed check (after the signature's Id when there are several). Exit\n"
    "status: 0 all hold, 1 a check failed, 2 bad usage or unreadable input.\n";

// X509SerialNumber holds the serial in decimal, so the ASN.1 integer goes through a BIGNUM to
// decimal text; both handles free their memory.
std::string decimalSerial(X509* certificate) {
  BignumPtr serial(ASN1_INTEGER_to_BN(X509_get0_serialNumber(certificate), nullptr));
  OpenSslString text(BN_bn2dec(serial.get()));
  return text.get();
}

// The signing certificate's description: SigningCertificate with issuer and serial for
// RSA-SHA1, SigningCertificateV2 with the digest alone in the baseline.
void checkSigningCertificate(const SignedDocument& document, X509* certificate, const MethodHash& method, bool baseline,
                             Checks& checks) {
  // The baseline looks for the digest under SigningCertificateV2, RSA-SHA1 under
  // SigningCertificate.
  const std::string cert =
      baseline ? "//xades:SigningCertificateV2/xades:Cert/xades:CertDigest" : "//xades:SigningCertificate/xades:Cert/xades:CertDigest";
  // The digest is taken with the signature method's hash, and the DigestMethod must name that same
  // hash's URI.
  checks.expect("CertDigest", document.text("string(" + cert + "/ds:DigestValue)"), digestOf(certificate, method));
  checks.expect("CertDigest method", document.text("string(" + cert + "/ds:DigestMethod/@Algorithm)"),
                method.digestMethod);
  // A baseline signature must carry neither the V1 element nor IssuerSerialV2, and the issuer and
  // serial comparison applies only to V1.
  if (baseline) {
    checks.expect("SigningCertificate (V1) in a baseline signature", document.text("string(count(//xades:SigningCertificate))"), "0");
    checks.expect("IssuerSerialV2", document.text("string(count(//xades:IssuerSerialV2))"), "0");
    return;
  }
  std::string issuer = x500NameText(X509_get_issuer_name(certificate));
  // The issuer text is put in reverse order before it is compared with X509IssuerName.
  reverseNameOrder(issuer);
  checks.expect("X509IssuerName", document.text("string(//xades:IssuerSerial/ds:X509IssuerName)"), issuer);
  checks.expect("X509SerialNumber", document.text("string(//xades:IssuerSerial/ds:X509SerialNumber)"),
                decimalSerial(certificate));
}

std::vector<X509Ptr> readCertificates(const char* file) {
  std::vector<X509Ptr> certificates;
  std::FILE* pem = std::fopen(file, "r");
  if (pem == nullptr) return certificates;
  while (X509* certificate = PEM_read_X509(pem, nullptr, nullptr, nullptr)) certificates.emplace_back(certificate);
  std::fclose(pem);
  return certificates;
}

// The certificate of `certificates` that the signature's KeyInfo names first; else the first,
// against which the checks then say what differs.
X509* certificateOf(const SignedDocument& document, const std::vector<X509Ptr>& certificates) {
  // The first X509Certificate under the first Signature's KeyInfo, decoded to DER bytes.
  const std::string keyInfoCertificate =
      decodeBase64Text(document.text("string((//ds:Signature)[1]/ds:KeyInfo//ds:X509Certificate)"));
  for (const X509Ptr& certificate : certificates) {
    unsigned char* der = nullptr;
    // i2d_X509 allocates the DER buffer when handed a null pointer, and the buffer is freed
    // whether or not the certificate matches.
    const int length = i2d_X509(certificate.get(), &der);
    const bool same = length > 0 && std::string(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length)) ==
                                        keyInfoCertificate;
    OPENSSL_free(der);
    if (same) return certificate.get();
  }
  // With no byte-for-byte match the first certificate is used, so the digest and issuer checks
  // then report what differs; run guarantees the list is not empty.
  return certificates.front().get();
}

void checkSignature(const SignedDocument& signedDocument, X509* certificate, const std::string& commitment,
                    Checks& checks) {
  const std::string signatureMethod =
      signedDocument.text(std::string("string(") + kSignedInfo + "/ds:SignatureMethod/@Algorithm)");
  const MethodHash* method = methodHashOf(signatureMethod);
  if (method == nullptr) {
    // An unknown SignatureMethod produces one failure line and skips every other check of this
    // signature.
    checks.fail("SignatureMethod: \"" + signatureMethod + "\" is none this tool knows");
    return;
  }
  // Every known method except RSA-SHA1 counts as baseline: rsa-sha256 and ecdsa-sha256 do,
  // rsa-sha1 does not.
  const bool baseline = method->digestMethod != std::string(kSha1DigestMethod);
  checkSigningCertificate(signedDocument, certificate, *method, baseline, checks);
  checkSignerDescription(signedDocument, *method, checks);
  checkSignatureValue(signedDocument, certificate, *method, baseline, checks);
  if (baseline) checkBaselineRules(signedDocument, checks);
  // run allows only "approval" and "receipt", so any commitment that is not "receipt" is
  // "approval".
  checks.expect("CommitmentTypeId", signedDocument.text("string(//xades:CommitmentTypeId/xades:Identifier)"),
                commitment == "receipt" ? "http://uri.etsi.org/01903#ProofOfReceipt"
                                        : "http://uri.etsi.org/01903#ProofOfApproval");
  // The Target must be "#" followed by the first Signature's Id; a Signature without an Id makes
  // the expected value just "#".
  checks.expect("Target", signedDocument.text("string(//xades:QualifyingProperties/@Target)"),
                "#" + signedDocument.text("string((//ds:Signature)[1]/@Id)"));
  // The SignedProperties reference in SignedInfo must point at the Id of the SignedProperties
  // element.
  checks.expect("SignedProperties reference",
                signedDocument.text("string((//ds:Signature)[1]/ds:SignedInfo/ds:Reference"
                                    "[@Type='http://uri.etsi.org/01903#SignedProperties']/@URI)"),
                "#" + signedDocument.text("string(//xades:SignedProperties/@Id)"));
}

int run(int argc, char** argv) {
  std::string commitment = "approval";
  std::string signatureId;
  std::vector<const char*> files;
  // An option takes its value only when one follows it, so a trailing "--commitment" is counted as
  // a file. -h stops parsing as soon as it is seen.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--commitment") == 0 && i + 1 < argc) {
      commitment = argv[++i];
    } else if (std::strcmp(argv[i], "--signature") == 0 && i + 1 < argc) {
      signatureId = argv[++i];
    } else {
      files.push_back(argv[i]);
    }
  }
  // Exactly two files are needed, certificates first, then the signed document.
  if (files.size() != 2 || (commitment != "approval" && commitment != "receipt")) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::vector<X509Ptr> certificates = readCertificates(files[0]);
  const SignedDocument signedDocument(files[1]);
  // The certificate file is blamed first when both inputs are unreadable.
  if (certificates.empty() || !signedDocument.parsed()) {
    std::fprintf(stderr, "xades-check: cannot read %s\n", certificates.empty() ? files[0] : files[1]);
    return 2;
  }

  Checks checks;
  const std::vector<std::string> ids =
      signatureId.empty() ? signedDocument.texts("//ds:Signature/@Id") : std::vector<std::string>{signatureId};
  // A lone signature is checked in the whole document. Otherwise each signature is isolated, so
  // that paths such as (//ds:Signature)[1] and //xades:... see only that signature.
  if (signatureId.empty() && signedDocument.text("string(count(//ds:Signature))") == "1") {
    checkSignature(signedDocument, certificateOf(signedDocument, certificates), commitment, checks);
  } else {
    for (const std::string& id : ids) {
      const SignedDocument alone = signedDocument.signatureAlone(id);
      // A missing Id ends the run with status 2, even after earlier signatures have printed their
      // failures.
      if (!alone.parsed()) {
        std::fprintf(stderr, "xades-check: %s has no ds:Signature with Id \"%s\"\n", files[1], id.c_str());
        return 2;
      }
      // Every failure line of this signature then starts with its Id, as in "sig-2: CertDigest:
      // ...".
      checks.prefix = id + ": ";
      checkSignature(alone, certificateOf(alone, certificates), commitment, checks);
    }
  }
  if (checks.failed == 0) std::puts("XAdES OK");
  // Status 1 when any check failed, across all signatures.
  return checks.failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return loggedRun("xades-check", [&] { return run(argc, argv); });
}
