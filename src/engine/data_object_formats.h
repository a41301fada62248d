// What each data reference of SignedInfo points at, as XAdES DataObjectFormat tells it:
// the reference (by its Id) and the data's MIME type.
#pragma once

#include <libxml/tree.h>

#include <string>
#include <vector>

#include "engine/element_ids.h"
#include "engine/xml_building.h"

struct DataObjectFormat {
  std::string objectReference;  // "#" + the Reference's Id
  std::string mimeType;
};

// One format per Reference of `signedInfo`, in order; a Reference without an Id gets a new
// one. The MIME type is the MimeType of the signature's Object the reference names, else
// application/octet-stream for data outside the document or decoded from base64, else text/xml.
std::vector<DataObjectFormat> describeDataObjects(TreeBuilding& tree, xmlNode* signature, xmlNode* signedInfo,
                                                 FreshIds& fresh);

// The MIME type of what `reference` names, as above.
std::string referencedMimeType(xmlNode* signature, xmlNode* reference);
