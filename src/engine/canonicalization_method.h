// The canonicalization a template's SignedInfo names, and the Transform that applies the same
// method to a reference the engine adds.
#pragma once

#include <libxml/tree.h>

#include <optional>

#include "engine/canonical_xml.h"
#include "engine/xml_building.h"

// The method an element's Algorithm (and, for exclusive canonicalization, its
// InclusiveNamespaces PrefixList) names; empty for one the engine does not write.
std::optional<Canonicalization> canonicalizationNamed(xmlNode* methodElement);

// Whether it is Canonical XML 1.0 without comments, the one method of the legacy signatures.
bool isPlainCanonicalXml(const Canonicalization& method);

// A Transform child of `transforms` with the Algorithm and InclusiveNamespaces of `methodElement`.
void addSameTransform(TreeBuilding& tree, xmlNode* transforms, xmlNs* dsig, xmlNode* methodElement);
