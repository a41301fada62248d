/*
 * Removes all whitespace, then decodes the remaining Base64 in one block and drops the bytes that
 * stand for padding.
 */
#include "platform/linux/base64_text.h"

#include <openssl/evp.h>

#include <cctype>

std::string decodeBase64Text(const std::string& text) {
  std::string compact;
  for (const char c : text) {
    if (!std::isspace(static_cast<unsigned char>(c))) compact += c;
  }
  // Base64 comes in groups of 4 characters, so any other length, or no text at all, is rejected as
  // empty.
  if (compact.empty() || compact.size() % 4 != 0) return {};
  // Every 4 characters give 3 bytes, padding included.
  std::string bytes(compact.size() / 4 * 3, '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                     reinterpret_cast<const unsigned char*>(compact.data()), static_cast<int>(compact.size()));
  if (length < 0) return {};
  // EVP_DecodeBlock counts the padding as zero bytes.
  const std::size_t padding = compact.size() - compact.find_last_not_of('=') - 1;
  // For example, "QQ==" decodes to 3 bytes; its 2 padding characters trim that to 1.
  bytes.resize(static_cast<std::size_t>(length) - padding);
  return bytes;
}
