/*
 * Converts a document to and from hex for the plugin's script methods, and splits an answer such
 * as "0|abc" at its first '|' into code 0 and payload "abc".
 */
#include "page_actions.h"

#include <cstdlib>

#include "encoding/hex_codec.h"

std::string toHex(const std::string& bytes) {
  // Two hex digits per byte, so "AB" becomes four characters.
  std::string hex(2 * bytes.size(), '\0');
  hexEncodeInto(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), hex.data());
  return hex;
}

bool fromHex(const std::string& hex, std::string& bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes.resize(hex.size() / 2);
  return hexDecodeStrict(hex.data(), hex.size(), reinterpret_cast<unsigned char*>(bytes.data()));
}

Answer parseAnswer(const std::string& text) {
  Answer answer;
  const std::size_t bar = text.find('|');
  // Without a '|', the whole text is parsed as the code and the payload stays empty. atoi reads
  // only leading digits, so "12x" gives 12.
  answer.code = std::atoi(text.substr(0, bar).c_str());
  if (bar != std::string::npos) answer.payload = text.substr(bar + 1);
  return answer;
}
