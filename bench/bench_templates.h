// Signature templates whose signed content grows, for the benchmarks.
#pragma once

#include <string>

// Signed content spread over many small elements, about `bytes` long.
inline std::string content(std::size_t bytes) {
  // Items are appended whole until the total reaches bytes, so the result overshoots by less than
  // one item. For bytes = 1024, items 0 to 9 are 46 bytes each and later ones 48, so 22 items give
  // 1036 bytes; bytes = 0 gives an empty faktura.
  std::string items;
  for (int i = 0; items.size() < bytes; ++i) {
    items += "<pozycja nr=\"" + std::to_string(i) + "\">Towar " + std::to_string(i) + " &amp; usluga</pozycja>";
  }
  // The Object's Id "dane" is what the template's second Reference, URI "#dane", points at.
  return "<ds:Object Id=\"dane\"><faktura xmlns=\"urn:example:faktura\">" + items + "</faktura></ds:Object>";
}

// The second Reference has an empty DigestValue, left for the signer to fill. withSignatureValue
// adds an empty SignatureValue before the Object; the xmlsec benchmark passes true, the engine
// benchmarks false.
inline std::string signatureTemplate(std::size_t bytes, bool withSignatureValue) {
  return "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:SignedInfo>"
         "<ds:CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
         "<ds:SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
         "<ds:Reference URI=\"\"><ds:Transforms><ds:Transform "
         "Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/></ds:Transforms>"
         "<ds:DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
         "<ds:DigestValue>2jmj7l5rSw0yVb/vlWAYkK/YBwk=</ds:DigestValue></ds:Reference>"
         "<ds:Reference URI=\"#dane\"><ds:DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
         "<ds:DigestValue></ds:DigestValue></ds:Reference></ds:SignedInfo>" +
         std::string(withSignatureValue ? "<ds:SignatureValue/>" : "") + content(bytes) + "</ds:Signature>";
}

