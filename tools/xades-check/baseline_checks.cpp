/*
 * Implements the signer-description and baseline rules as XPath questions on a SignedDocument.
 * Each answer is compared as text through Checks::expect, so a mismatch prints what was found next
 * to what was expected. Data references are those in the first signature's SignedInfo whose Type
 * is not SignedProperties. Each data reference needs exactly one DataObjectFormat that points at
 * its Id and carries a non-empty MimeType.
 */
#include "baseline_checks.h"

#include <regex>

#include "platform/linux/base64_text.h"

namespace {

// Joins the V2 and V1 paths, so the digest is found under whichever element the signature uses.
constexpr char kCertDigest[] = "(//xades:SigningCertificateV2|//xades:SigningCertificate)/xades:Cert/xades:CertDigest";

// Counts are asked for as strings so they compare directly with literals such as "0" or "1".
std::string countOf(const std::string& expression) { return "string(count(" + expression + "))"; }

void checkDataObjectFormats(const SignedDocument& document, Checks& checks) {
  const std::string dataReferences =
      std::string(kSignedInfo) + "/ds:Reference[not(@Type='http://uri.etsi.org/01903#SignedProperties')]";
  // The totals must match: two data references with three DataObjectFormats fails with found "3",
  // expected "2".
  checks.expect("DataObjectFormat count", document.text(countOf("//xades:DataObjectFormat")),
                document.text(countOf(dataReferences)));
  for (const std::string& id : document.texts(dataReferences + "/@Id")) {
    const std::string format = "//xades:DataObjectFormat[@ObjectReference='#" + id + "']";
    checks.expect(("DataObjectFormat of #" + id).c_str(), document.text(countOf(format)), "1");
    checks.expect(("MimeType of #" + id).c_str(),
                  document.text(countOf(format + "/xades:MimeType[string-length() > 0]")), "1");
    const std::string uri = document.text("string(" + dataReferences + "[@Id='" + id + "']/@URI)");
    // Only a same-document reference such as "#obj" leads to an Object, so an empty or external
    // URI skips the Object comparison.
    if (uri.size() < 2 || uri[0] != '#') continue;
    const std::string object = "(//ds:Signature)[1]/ds:Object[@Id='" + uri.substr(1) + "']";
    // An Object without its own MimeType attribute has nothing to agree with, so only the format's
    // own MimeType is checked.
    if (document.text(countOf(object + "/@MimeType")) == "0") continue;
    checks.expect(("MimeType of #" + id + " against its Object").c_str(),
                  document.text("string(" + format + "/xades:MimeType)"), document.text("string(" + object + "/@MimeType)"));
  }
}

}  // namespace

void checkSignerDescription(const SignedDocument& document, const MethodHash& method, Checks& checks) {
  const std::string signingTime = document.text("string(//xades:SignedSignatureProperties/xades:SigningTime)");
  // Built once as a static. It accepts fractional seconds but only a Z suffix, so a time with a
  // numeric offset such as +02:00 fails.
  static const std::regex kUtc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?Z)");
  if (!std::regex_match(signingTime, kUtc)) checks.expect("SigningTime", signingTime, "a time in UTC");
  // The Base64 text is decoded to the certificate's DER bytes, which are hashed with the
  // signature's own hash for the comparison.
  const std::string firstCertificate =
      decodeBase64Text(document.text("string((//ds:Signature)[1]/ds:KeyInfo//ds:X509Certificate)"));
  checks.expect("digest of KeyInfo's first certificate", digestOf(firstCertificate, method),
                document.text(std::string("string(") + kCertDigest + "/ds:DigestValue)"));
}

void checkBaselineRules(const SignedDocument& document, Checks& checks) {
  checks.expect("X509Data count", document.text(countOf("(//ds:Signature)[1]/ds:KeyInfo/ds:X509Data")), "1");
  checkDataObjectFormats(document, checks);
  // Comparing the pointers is enough to pick the label, because the loop runs over these same two
  // constants.
  for (const char* weak : {kSha1DigestMethod, kMd5DigestMethod}) {
    checks.expect(weak == kSha1DigestMethod ? "SHA-1 digests" : "MD5 digests",
                  document.text(countOf(std::string("//ds:DigestMethod[@Algorithm='") + weak + "']")), "0");
  }
  for (const std::string& id : document.texts("//@Id")) {
    // xmlValidateNCName returns 0 for a valid name, so an Id such as "1abc" (starting with a
    // digit) or "a:b" fails.
    if (xmlValidateNCName(BAD_CAST id.c_str(), 0) != 0) checks.expect("Id is an NCName", id, "an NCName");
  }
}
