/*
 * Reads an ETSI trusted list from a file and returns its services only after its enveloped
 * signature has verified: every reference against the list itself, then the signature value with
 * the caller's certificate. Parsing refuses a document type, so no declared entity can shape the
 * tree. Each ServiceInformation that holds a readable certificate becomes a TrustedService. Any
 * failure is reported as a usage failure naming the list's path.
 */
#include "validation/trusted_list.h"

#include <libxml/parser.h>

#include <algorithm>

#include "engine/libxml_handles.h"
#include "engine/signature_uris.h"
#include "engine/xml_building.h"
#include "platform/whole_files.h"
#include "validation/check_failure.h"
#include "validation/reference_processing.h"
#include "validation/signature_value.h"
#include "validation/signature_verification.h"
#include "validation/validation_problem.h"
#include "validation/xades_elements.h"

namespace {

constexpr char kTrustedListNamespace[] = "http://uri.etsi.org/02231/v2#";
// Parsing makes no network access and prints no libxml2 errors or warnings; a failed parse shows
// only as a null document.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Every list problem is a usage failure naming the path, such as "the trusted list tl.xml is not
// signed".
[[noreturn]] void failList(const std::string& path, const std::string& why) {
  throw CheckFailure(FailureKind::Usage, "the trusted list " + path + " " + why);
}

// Every element below `root` with this name, in document order, without recursion.
std::vector<const xmlNode*> descendants(const xmlNode* root, const char* namespaceUri, const char* name) {
  // A depth-first walk that only goes below elements and climbs back through parents, stopping at
  // `root`. For root A with children B (which holds C) and D, the visit order is B, C, D, and
  // `root` itself is never matched.
  std::vector<const xmlNode*> found;
  const xmlNode* node = root->children;
  while (node != nullptr && node != root) {
    if (isElementNamed(node, namespaceUri, name)) found.push_back(node);
    if (node->children != nullptr && node->type == XML_ELEMENT_NODE) {
      node = node->children;
      continue;
    }
    while (node != root && node->next == nullptr) node = node->parent;
    if (node != root) node = node->next;
  }
  return found;
}

void checkListSignature(xmlDoc* document, const std::string& path, X509* signer) {
  const xmlNode* root = xmlDocGetRootElement(document);
  const xmlNode* signature = childElement(root, kDsigNamespace, "Signature");
  if (signature == nullptr) failList(path, "is not signed");
  // Same-document references resolve through the Id index. An empty URL map means no reference can
  // be followed to an outside file.
  const ElementIndex ids(document);
  const UrlMap noFiles;
  // A ValidationProblem from any reference or from the value check becomes a usage failure that
  // keeps the problem's message.
  try {
    for (const xmlNode* reference : referencesOf(signature)) checkReference({document, signature, ids, noFiles}, reference);
    if (!signatureValueVerifies(document, signature, signer)) failList(path, "has a signature that does not verify with its signer's key");
  } catch (const ValidationProblem& problem) {
    failList(path, std::string("has a signature that does not verify: ") + problem.what());
  }
}

// Keeps the first X509Certificate below the information that parses as DER and ignores the rest.
// When none parses, the certificate stays null and readTrustedList drops the service.
TrustedService serviceOf(const xmlNode* information) {
  TrustedService service;
  service.type = textOf(childElement(information, kTrustedListNamespace, "ServiceTypeIdentifier"));
  service.status = textOf(childElement(information, kTrustedListNamespace, "ServiceStatus"));
  for (const xmlNode* certificate : descendants(information, kTrustedListNamespace, "X509Certificate")) {
    const std::string der = base64Content(certificate);
    const auto* in = reinterpret_cast<const unsigned char*>(der.data());
    service.certificate.reset(d2i_X509(nullptr, &in, static_cast<long>(der.size())));
    if (service.certificate) break;
  }
  for (const xmlNode* qualifier : descendants(information, kTrustedListNamespace, "Qualifier")) {
    const std::string uri = attributeOf(qualifier, "uri");
    // Qualifiers whose uri attribute is missing or empty are skipped.
    if (!uri.empty()) service.qualifiers.push_back(uri);
  }
  return service;
}

}  // namespace

std::vector<TrustedService> readTrustedList(const std::string& path, X509* signer) {
  std::string text;
  if (!readWholeFile(path, text)) failList(path, "cannot be read");
  // xmlReadMemory takes an int length, so the size passed is capped at INT32_MAX.
  const XmlDocPtr document(xmlReadMemory(text.data(), static_cast<int>(std::min<std::size_t>(text.size(), INT32_MAX)),
                                         nullptr, nullptr, kParseOptions));
  // A list with any DOCTYPE is refused, whether or not it declares anything.
  if (!document || document->intSubset != nullptr) failList(path, "is not well-formed XML without a document type");
  const xmlNode* root = xmlDocGetRootElement(document.get());
  if (!isElementNamed(root, kTrustedListNamespace, "TrustServiceStatusList")) failList(path, "is no TrustServiceStatusList");
  // The signature is checked before any service is read, so an unverified list yields no services.
  checkListSignature(document.get(), path, signer);
  std::vector<TrustedService> services;
  for (const xmlNode* information : descendants(root, kTrustedListNamespace, "ServiceInformation")) {
    TrustedService service = serviceOf(information);
    if (service.certificate) services.push_back(std::move(service));
  }
  return services;
}

// Both fields must equal the constants exactly; there is no trimming or case folding, so
// surrounding whitespace in the list's text makes this false.
bool isGrantedQualifiedCa(const TrustedService& service) {
  return service.type == kQualifiedCaServiceType && service.status == kGrantedStatus;
}
