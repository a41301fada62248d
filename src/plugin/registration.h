// The registration data a browser reads before it creates any instance: one constant record
// with the fields of the plugin's version resource, and the Unix forms derived from it.
#pragma once

#include <cstdint>

struct VersionString {
  const char* key;
  const char* value;
};

struct VersionResource {
  uint16_t fileVersion[4];
  uint16_t productVersion[4];
  uint32_t fileFlagsMask;
  uint32_t fileFlags;
  uint32_t fileOs;
  uint32_t fileType;
  uint32_t fileSubtype;
  const char* stringBlockKey;
  uint16_t translation[2];
  VersionString strings[15];
};

extern const VersionResource kVersionResource;

// The value of one string of the resource, or null.
const char* versionString(const char* key);

// "type:extension:file type name", as Unix browsers read it.
const char* mimeDescription() noexcept;
