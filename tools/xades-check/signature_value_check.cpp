/*
 * Recomputes the signature over SignedInfo independently. It picks the libxml2 canonicalization
 * mode that SignedInfo's CanonicalizationMethod names, canonicalizes the first Signature's
 * SignedInfo with any exclusive prefix list, and verifies the decoded SignatureValue with the
 * certificate's key and the method's hash. A method the signature's kind may not name yields one
 * failure line. A canonicalization that fails and a value that does not verify share a single
 * other line.
 */
#include "signature_value_check.h"

#include <libxml/c14n.h>
#include <openssl/evp.h>

#include <sstream>
#include <vector>

#include "platform/linux/base64_text.h"
#include "platform/linux/openssl_handles.h"
#include "subtree_node_set.h"
#include "validation/signature_value.h"

namespace {

struct Canonicalization {
  const char* uri;
  int mode;
  bool comments;
};

constexpr char kCanonicalXml10[] = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
// Each row gives the URI, the libxml2 mode and whether comments are kept.
constexpr Canonicalization kCanonicalizations[] = {
    {kCanonicalXml10, XML_C14N_1_0, false},
    {"http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments", XML_C14N_1_0, true},
    {"http://www.w3.org/2006/12/xml-c14n11", XML_C14N_1_1, false},
    {"http://www.w3.org/2006/12/xml-c14n11#WithComments", XML_C14N_1_1, true},
    {"http://www.w3.org/2001/10/xml-exc-c14n#", XML_C14N_EXCLUSIVE_1_0, false},
    {"http://www.w3.org/2001/10/xml-exc-c14n#WithComments", XML_C14N_EXCLUSIVE_1_0, true},
};

const Canonicalization* canonicalizationOf(const std::string& uri, bool baseline) {
  for (const Canonicalization& method : kCanonicalizations) {
    // Outside the baseline only inclusive 1.0 without comments is found: the exclusive URI with
    // baseline false returns null.
    if (uri == method.uri && (baseline || uri == kCanonicalXml10)) return &method;
  }
  return nullptr;
}

bool canonicalSignedInfo(const SignedDocument& document, const Canonicalization& method, std::string& text) {
  xmlNode* signedInfo = document.node(kSignedInfo);
  std::vector<std::string> words;
  // The PrefixList is whitespace-separated, so stream extraction splits "ds xades" into two words;
  // with no list the vector holds only the closing null.
  std::istringstream list(document.text(std::string("string(") + kSignedInfo +
                                        "/ds:CanonicalizationMethod/ec:InclusiveNamespaces/@PrefixList)"));
  for (std::string word; list >> word;) words.push_back(word);
  std::vector<xmlChar*> prefixes;
  // The pointers point into the strings in words, which is not resized afterwards, so they stay
  // valid; libxml2 expects the null that ends the list.
  for (std::string& word : words) prefixes.push_back(BAD_CAST word.data());
  prefixes.push_back(nullptr);
  xmlOutputBufferPtr output = xmlAllocOutputBuffer(nullptr);
  // With no SignedInfo, or a negative result from libxml2, nothing is written; SignedInfo is
  // passed as the data for visibleInSubtree.
  const bool written = signedInfo != nullptr &&
                       xmlC14NExecute(document.tree(), visibleInSubtree, signedInfo, method.mode, prefixes.data(),
                                      method.comments, output) >= 0;
  // The text is copied out before xmlOutputBufferClose frees the buffer's content.
  if (written) text.assign(reinterpret_cast<const char*>(xmlOutputBufferGetContent(output)), xmlOutputBufferGetSize(output));
  xmlOutputBufferClose(output);
  return written;
}

}  // namespace

void checkSignatureValue(const SignedDocument& document, X509* certificate, const MethodHash& method, bool baseline,
                         Checks& checks) {
  const std::string uri =
      document.text(std::string("string(") + kSignedInfo + "/ds:CanonicalizationMethod/@Algorithm)");
  const Canonicalization* canonicalization = canonicalizationOf(uri, baseline);
  if (canonicalization == nullptr) {
    checks.expect("CanonicalizationMethod", uri, "one the signature's kind may name");
    return;
  }
  std::string canonical;
  const std::string value = decodeBase64Text(document.text("string((//ds:Signature)[1]/ds:SignatureValue)"));
  // The key kind comes from the table row's ecdsa flag.
  const KeyKind key = method.ecdsa ? KeyKind::Ec : KeyKind::Rsa;
  // The || evaluates left to right, so verification is skipped when canonicalization fails, and
  // both cases report the same line.
  if (!canonicalSignedInfo(document, *canonicalization, canonical) ||
      !signatureVerifies(certificate, key, EVP_get_digestbyname(method.opensslName), canonical, value)) {
    checks.expect("SignatureValue over libxml2's canonical SignedInfo", "does not verify", "verifies");
  }
}
