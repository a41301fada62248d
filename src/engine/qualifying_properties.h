// The elements the engine appends to the signature: KeyInfo with the signer's certificate,
// and an Object holding the XAdES qualifying properties.
#pragma once

#include <libxml/tree.h>

#include <string>
#include <vector>

#include "engine/data_object_formats.h"
#include "engine/element_ids.h"
#include "engine/signature_method.h"
#include "engine/signer_certificate.h"
#include "engine/xml_building.h"

struct QualifyingPropertiesData {
  const ElementIds& ids;
  std::string target;          // "#" + the Signature's Id
  std::string signingTime;
  const SignerCertificate& certificate;
  const char* commitmentType;  // null: no commitment is written
  const SignatureMethod& method;
  std::vector<DataObjectFormat> dataObjectFormats;  // empty unless the method wants baseline properties
};

// Where a template's own KeyInfo takes the certificate: in its first X509Data if it is empty,
// else in one of its own (the legacy signatures); or first in its first X509Data, so that a
// baseline signature has one.
enum class X509DataPlacement { EmptyOrNew, FirstOfTemplate };

// Puts the certificate into the template's own KeyInfo when it has one, else a new
// KeyInfo/X509Data/X509Certificate into the signature element, before its first Object.
void insertKeyInfo(TreeBuilding& tree, xmlNode* signature, xmlNode* ownKeyInfo, xmlNs* dsig,
                   const SignerCertificate& certificate, X509DataPlacement placement);

// Appends Object/QualifyingProperties and returns the new SignedProperties, or null (`tree`
// notes why).
xmlNode* appendQualifyingProperties(TreeBuilding& tree, xmlNode* signature, xmlNs* dsig,
                                    const QualifyingPropertiesData& data);
