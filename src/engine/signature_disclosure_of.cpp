/*
 * Builds the SignatureDisclosure that consent windows show: the root element's name with its
 * prefix, the byte count given, and one description per data Reference. Its text is a function
 * that writes the document canonically into TextStart, which keeps a byte-limited start without a
 * split UTF-8 character. The lambda captures `document`, so it may be called only while that
 * document lives.
 */
#include "engine/signature_disclosure_of.h"

#include <string_view>

#include "engine/canonical_xml.h"
#include "engine/data_object_formats.h"
#include "engine/libxml_handles.h"
#include "engine/signature_uris.h"
#include "engine/xml_building.h"

namespace {

// The first `limit` bytes of the canonical text, not cut inside a character; the rest is
// written past.
class TextStart : public CanonicalSink {
 public:
  explicit TextStart(std::size_t limit) : limit(limit) {}
  // Once a piece overflows the room, `whole` turns false and every later piece is ignored. For
  // example, with a limit of 10 and pieces of 6 and 7 bytes, the first is kept whole and the
  // second is cut to 4 bytes.
  void write(std::string_view piece) override {
    if (!start.whole) return;
    const std::size_t room = limit - start.text.size();
    if (piece.size() <= room) {
      start.text.append(piece);
      return;
    }
    start.text.append(piece.substr(0, room));
    start.whole = false;
    dropCutCharacter();
  }
  DisclosedText start;

 private:
  // Walks back over continuation bytes (10xxxxxx) to the last lead byte. If that lead byte's
  // sequence runs past the end, the character is removed. For example, a text ending in E2 82 has
  // its lead at E2 with length 3, so it is shortened to end before E2. If only continuation bytes
  // remain, nothing is removed.
  void dropCutCharacter() {
    std::string& text = start.text;
    std::size_t lead = text.size();
    while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead-- == 0) return;
    const auto byte = static_cast<unsigned char>(text[lead]);
    const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    if (lead + length > text.size()) text.resize(lead);
  }

  std::size_t limit;
};

std::string nameAsWritten(const xmlNode* element) {
  const std::string local = reinterpret_cast<const char*>(element->name);
  if (element->ns == nullptr || element->ns->prefix == nullptr) return local;
  return reinterpret_cast<const char*>(element->ns->prefix) + (":" + local);
}

// "cały dokument" for the empty URI, else the URI in quotes; then the MIME type.
std::string describeReference(xmlNode* signature, xmlNode* reference) {
  XmlCharPtr uri(xmlGetNoNsProp(reference, xmlText("URI")));
  // An absent URI gets a label of its own, distinct from the empty URI that names the whole
  // document.
  const std::string named = !uri ? "dane spoza dokumentu"
                            : *uri.get() == 0 ? "cały dokument"
                                              : "„" + std::string(reinterpret_cast<const char*>(uri.get())) + "”";
  return named + " — " + referencedMimeType(signature, reference);
}

}  // namespace

SignatureDisclosure discloseSignature(const xmlDoc* document, xmlNode* signature, xmlNode* signedInfo,
                                      std::size_t documentBytes) {
  SignatureDisclosure disclosure;
  disclosure.rootElement = nameAsWritten(xmlDocGetRootElement(document));
  disclosure.documentBytes = documentBytes;
  for (xmlNode* reference = signedInfo->children; reference != nullptr; reference = reference->next) {
    // References typed as signed properties are skipped, so only data references are listed.
    if (!isElementNamed(reference, kDsigNamespace, "Reference") ||
        attributeEquals(reference, "Type", kSignedPropertiesTypeUri)) {
      continue;
    }
    disclosure.dataReferences.push_back(describeReference(signature, reference));
  }
  disclosure.text = [document](std::size_t limit) {
    TextStart start(limit);
    writeCanonicalDocument(document, Comments::Without, start);
    return std::move(start.start);
  };
  return disclosure;
}
