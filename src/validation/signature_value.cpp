/*
 * Verifies ds:SignatureValue. signatureValueVerifies finds SignedInfo and SignatureValue, resolves
 * SignatureMethod and CanonicalizationMethod, canonicalizes SignedInfo into a text sink, and
 * passes that text with the base64-decoded value to signatureVerifies. signatureVerifies checks
 * that the key type fits the method, rewrites an ECDSA r||s value as DER, and runs an EVP digest
 * verification. Unknown or missing methods and elements raise a Format ValidationProblem, while a
 * value that does not verify returns false.
 */
#include "validation/signature_value.h"

#include <openssl/ecdsa.h>
#include <openssl/evp.h>

#include "engine/canonicalization_method.h"
#include "engine/libxml_handles.h"
#include "engine/signature_method.h"
#include "engine/signature_uris.h"
#include "engine/xml_building.h"
#include "platform/hash_algorithms.h"
#include "platform/linux/base64_text.h"
#include "platform/linux/openssl_handles.h"
#include "validation/digest_sink.h"
#include "validation/node_set.h"
#include "validation/validation_problem.h"
#include "validation/xades_elements.h"

namespace {

// XML-Signature writes an ECDSA signature as r and s of equal length; OpenSSL takes DER.
std::string derOfEcdsaValue(const std::string& value) {
  // A 64-byte value splits into a 32-byte r and a 32-byte s; an empty or odd-length value yields
  // an empty string, which signatureVerifies treats as failure.
  const std::size_t half = value.size() / 2;
  EcdsaSigPtr signature(ECDSA_SIG_new());
  const auto* bytes = reinterpret_cast<const unsigned char*>(value.data());
  if (!signature || value.empty() || value.size() % 2 != 0) return {};
  BIGNUM* r = BN_bin2bn(bytes, static_cast<int>(half), nullptr);
  BIGNUM* s = BN_bin2bn(bytes + half, static_cast<int>(half), nullptr);
  // ECDSA_SIG_set0 takes ownership of r and s only on success, so on failure both are freed here
  // (BN_free accepts null).
  if (r == nullptr || s == nullptr || ECDSA_SIG_set0(signature.get(), r, s) != 1) {
    BN_free(r);
    BN_free(s);
    return {};
  }
  unsigned char* der = nullptr;
  const int length = i2d_ECDSA_SIG(signature.get(), &der);
  // An encoding failure leaves an empty result, which fails verification later.
  std::string result(reinterpret_cast<const char*>(der), length > 0 ? static_cast<std::size_t>(length) : 0);
  OPENSSL_free(der);
  return result;
}

std::string algorithmOf(const xmlNode* parent, const char* localName) {
  return attributeOf(childElement(parent, kDsigNamespace, localName), "Algorithm");
}

}  // namespace

bool signatureVerifies(X509* certificate, KeyKind kind, const EVP_MD* digest, std::string_view data, std::string value) {
  EVP_PKEY* key = X509_get0_pubkey(certificate);
  // The key must be of the kind the method names; an RSA method with an EC key returns false
  // without verifying.
  const bool keyFits = key != nullptr && (kind == KeyKind::Ec ? EVP_PKEY_is_a(key, "EC") : EVP_PKEY_is_a(key, "RSA"));
  if (digest == nullptr || !keyFits) return false;
  if (kind == KeyKind::Ec) value = derOfEcdsaValue(value);
  EvpMdCtxPtr context(EVP_MD_CTX_new());
  // An empty value (a bad ECDSA split or an empty base64 text) never verifies.
  return context && !value.empty() && EVP_DigestVerifyInit(context.get(), nullptr, digest, nullptr, key) == 1 &&
         EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(value.data()), value.size(),
                          reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}

bool signatureValueVerifies(xmlDoc* document, const xmlNode* signature, X509* certificate) {
  // The lookup helpers take non-const nodes; the tree is only read.
  auto* element = const_cast<xmlNode*>(signature);
  xmlNode* signedInfo = firstChildElement(element, kDsigNamespace, "SignedInfo");
  const xmlNode* value = firstChildElement(element, kDsigNamespace, "SignatureValue");
  if (signedInfo == nullptr || value == nullptr) failValidation(ProblemKind::Format, "the signature has no SignedInfo or SignatureValue");
  const SignatureMethod* method = signatureMethodNamed(algorithmOf(signedInfo, "SignatureMethod"));
  if (method == nullptr) {
    failValidation(ProblemKind::Format, "the SignatureMethod \"" + algorithmOf(signedInfo, "SignatureMethod") + "\" is not one this tool knows");
  }
  xmlNode* canonicalizationElement = firstChildElement(signedInfo, kDsigNamespace, "CanonicalizationMethod");
  const std::optional<Canonicalization> canonicalization =
      canonicalizationElement != nullptr ? canonicalizationNamed(canonicalizationElement) : std::nullopt;
  if (!canonicalization) {
    failValidation(ProblemKind::Format, "the CanonicalizationMethod \"" + algorithmOf(signedInfo, "CanonicalizationMethod") +
                                            "\" is not one this tool knows");
  }
  TextSink canonical;
  // The canonical bytes of SignedInfo are what the signature covers.
  if (!writeCanonicalElement(document, signedInfo, *canonicalization, canonical)) {
    failValidation(ProblemKind::Format, "SignedInfo cannot be canonicalized");
  }
  // A hash with no known algorithm gives false rather than a Format problem.
  const HashAlgorithm* hash = hashAlgorithm(method->algorithm.hash);
  XmlCharPtr text(xmlNodeGetContent(value));
  // A SignatureValue with no text decodes from an empty string and so fails.
  return hash != nullptr && signatureVerifies(certificate, method->algorithm.key, EVP_get_digestbyname(hash->opensslName),
                                              canonical.text, decodeBase64Text(text ? reinterpret_cast<const char*>(text.get()) : ""));
}
