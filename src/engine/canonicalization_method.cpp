/*
 * Reads which canonicalization a method element names and writes a Transform that repeats it.
 * canonicalizationNamed matches the element's Algorithm against a fixed table of six URIs. For the
 * exclusive form only, it also takes the prefixes of the InclusiveNamespaces child.
 * addSameTransform copies the Algorithm text and rebuilds that child under a new Transform through
 * the TreeBuilding.
 */
#include "engine/canonicalization_method.h"

#include <sstream>
#include <string>

#include "engine/libxml_handles.h"
#include "engine/signature_uris.h"
#include "engine/xml_building.h"

namespace {

struct NamedMethod {
  const char* uri;
  CanonicalForm form;
  Comments comments;
};

// Each URI pairs a form with whether comments are kept; a URI not listed here makes
// canonicalizationNamed return empty.
const NamedMethod kMethods[] = {
    {kCanonicalXmlUri, CanonicalForm::Inclusive, Comments::Without},
    {kCanonicalXmlWithCommentsUri, CanonicalForm::Inclusive, Comments::With},
    {kCanonicalXml11Uri, CanonicalForm::Inclusive11, Comments::Without},
    {kCanonicalXml11WithCommentsUri, CanonicalForm::Inclusive11, Comments::With},
    {kExclusiveCanonicalXmlUri, CanonicalForm::Exclusive, Comments::Without},
    {kExclusiveCanonicalXmlWithCommentsUri, CanonicalForm::Exclusive, Comments::With},
};

// "#default" names the default namespace.
std::vector<std::string> prefixList(const xmlChar* text) {
  std::vector<std::string> prefixes;
  std::istringstream words(reinterpret_cast<const char*>(text));
  // Splits on whitespace, so "ds  #default xs" yields {"ds", "", "xs"}, and an empty or blank list
  // yields no prefixes.
  for (std::string word; words >> word;) prefixes.push_back(word == "#default" ? std::string() : word);
  return prefixes;
}

xmlNode* inclusiveNamespaces(xmlNode* methodElement) {
  // Only the first InclusiveNamespaces child in the exclusive canonicalization namespace is looked
  // at.
  return firstChildElement(methodElement, kExclusiveCanonicalXmlUri, "InclusiveNamespaces");
}

}  // namespace

std::optional<Canonicalization> canonicalizationNamed(xmlNode* methodElement) {
  XmlCharPtr uri(xmlGetNoNsProp(methodElement, xmlText("Algorithm")));
  if (!uri) return std::nullopt;
  for (const NamedMethod& named : kMethods) {
    if (!xmlStrEqual(uri.get(), xmlText(named.uri))) continue;
    Canonicalization method{named.form, named.comments, {}};
    // An InclusiveNamespaces child under an inclusive method is ignored; its prefixes only matter
    // to exclusive canonicalization.
    xmlNode* list = named.form == CanonicalForm::Exclusive ? inclusiveNamespaces(methodElement) : nullptr;
    if (list != nullptr) {
      XmlCharPtr prefixes(xmlGetNoNsProp(list, xmlText("PrefixList")));
      // Without a PrefixList the method keeps an empty prefix list.
      if (prefixes) method.inclusivePrefixes = prefixList(prefixes.get());
    }
    return method;
  }
  return std::nullopt;
}

bool isPlainCanonicalXml(const Canonicalization& method) {
  return method.form == CanonicalForm::Inclusive && method.comments == Comments::Without;
}

// The InclusiveNamespaces element is made anew rather than copied: a deep copy that runs out of
// memory would leave parts out without saying so.
void addSameTransform(TreeBuilding& tree, xmlNode* transforms, xmlNs* dsig, xmlNode* methodElement) {
  xmlNode* transform = tree.child(transforms, dsig, "Transform");
  XmlCharPtr uri(xmlGetNoNsProp(methodElement, xmlText("Algorithm")));
  tree.attribute(transform, "Algorithm", reinterpret_cast<const char*>(tree.noted(uri.get())));
  xmlNode* list = inclusiveNamespaces(methodElement);
  if (list == nullptr) return;
  XmlCharPtr prefixes(xmlGetNoNsProp(list, xmlText("PrefixList")));
  xmlNode* copy = tree.child(transform, nullptr, "InclusiveNamespaces");
  const char* prefix = reinterpret_cast<const char*>(list->ns->prefix);
  // A declaration of the template's prefix already in scope at the copy is reused only when it
  // binds the exclusive canonicalization URI. Otherwise the copy declares the prefix itself, so an
  // ancestor that binds the same prefix to another URI cannot change the element's namespace.
  xmlNs* ns = copy == nullptr ? nullptr : xmlSearchNs(copy->doc, copy, list->ns->prefix);
  if (ns == nullptr || !xmlStrEqual(ns->href, xmlText(kExclusiveCanonicalXmlUri))) {
    ns = tree.namespaceOn(copy, kExclusiveCanonicalXmlUri, prefix);
  }
  if (ns != nullptr) xmlSetNs(copy, ns);
  // The PrefixList text is copied as written, "#default" included, not rebuilt from the parsed
  // list.
  if (prefixes) tree.attribute(copy, "PrefixList", reinterpret_cast<const char*>(prefixes.get()));
}
