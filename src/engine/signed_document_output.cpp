/*
 * Hex-encodes the canonical text straight into the reserved room, piece by piece.
 */
#include "engine/signed_document_output.h"

#include "encoding/hex_codec.h"

bool ReservedHexOutput::take(ChunkedText& canonical) {
  char* hex = reserve(2 * canonical.size());
  if (hex == nullptr) return false;
  canonical.drain([&hex](std::string_view piece) {
    hexEncodeInto(reinterpret_cast<const unsigned char*>(piece.data()), piece.size(), hex);
    // Each byte takes two digits.
    hex += 2 * piece.size();
  });
  return true;
}
