/*
 * Decodes base64 element text after removing every white-space character, and encodes bytes
 * through the shared codec.
 */
#include "extend/base64_values.h"

#include <openssl/evp.h>

#include <cctype>

#include "encoding/base64_codec.h"

Der decodeBase64Value(const std::string& text) {
  std::string compact;
  compact.reserve(text.size());
  for (const char c : text) {
    if (std::isspace(static_cast<unsigned char>(c)) == 0) compact.push_back(c);
  }
  // Once white space is gone, the text must be a whole number of four-character groups.
  if (compact.empty() || compact.size() % 4 != 0) return {};
  Der bytes(compact.size() / 4 * 3);
  const int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(compact.data()),
                                     static_cast<int>(compact.size()));
  if (length < 0) return {};
  std::size_t padding = 0;
  while (padding < 2 && compact[compact.size() - 1 - padding] == '=') ++padding;
  bytes.resize(static_cast<std::size_t>(length) - padding);
  return bytes;
}

std::string encodeBase64Value(const Der& bytes) { return base64EncodeToString(bytes.data(), bytes.size(), PEM_NONE); }
