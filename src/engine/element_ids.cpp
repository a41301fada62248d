/*
 * Makes Ids of the form "id-" plus a random version 4 UUID text, drawing again for any Id already
 * taken or given out, and draws the five Ids one signature needs.
 */
#include "engine/element_ids.h"

#include <cstdio>
#include <random>

#include "platform/random_bytes.h"

std::string newGuidText() {
  unsigned char bytes[16];
  // When the platform's random source fails, std::random_device fills the bytes instead.
  if (!fillWithRandomBytes(bytes, sizeof bytes)) {
    std::random_device device;
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(device());
  }
  // Sets version nibble 4 and variant bits 10, as a version 4 UUID requires.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  char text[37];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

namespace {

constexpr char kIdPrefix[] = "id-";
constexpr std::size_t kGuidTextLength = 36;

}  // namespace

std::string FreshIds::next() {
  for (;;) {
    std::string id = kIdPrefix + newGuidText();
    // insert fails for an Id already in the set, so a repeat is drawn again.
    if (taken.insert(id).second) return id;
  }
}

bool FreshIds::madeLike(const std::string& id) {
  // Length 39: the three characters of "id-" plus the 36 of the GUID text.
  return id.size() == sizeof kIdPrefix - 1 + kGuidTextLength && id.compare(0, sizeof kIdPrefix - 1, kIdPrefix) == 0;
}

ElementIds ElementIds::generate(FreshIds& fresh) {
  // A braced list is evaluated left to right, so the members take successive draws in declaration
  // order.
  return {fresh.next(), fresh.next(), fresh.next(), fresh.next(), fresh.next()};
}
