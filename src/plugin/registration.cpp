/*
 * Defines the constant version record and two readers of its string table: a lookup by key and the
 * Unix MIME description built from three of its strings.
 */
#include "plugin/registration.h"

#include <cstring>
#include <string>

#include "plugin/registration_strings.h"
#include "version.h"

namespace {
constexpr uint32_t kVosWindows32 = 0x4;
constexpr uint32_t kVftDll = 0x2;
}  // namespace

// File and product version carry the same four numbers from version.h.
const VersionResource kVersionResource = {
    {kVersionMajor, kVersionMinor, kVersionPatch, kVersionTweak},
    {kVersionMajor, kVersionMinor, kVersionPatch, kVersionTweak},
    0x3F,
    0,
    kVosWindows32,
    kVftDll,
    0,
    "040904e4",
    {0x0409, 0x04E4},
    {
        {"Comments", ""},
        {"CompanyName", OVREL_COMPANY_NAME},
        {"FileDescription", OVREL_FILE_DESCRIPTION},
        {"FileExtents", OVREL_FILE_EXTENTS},
        {"FileOpenName", OVREL_FILE_OPEN_NAME},
        {"FileVersion", kVersionResourceText},
        {"InternalName", OVREL_INTERNAL_NAME},
        {"LegalCopyright", OVREL_LEGAL_COPYRIGHT},
        {"LegalTrademarks", ""},
        {"MIMEType", OVREL_MIME_TYPE},
        {"OriginalFilename", OVREL_ORIGINAL_FILENAME},
        {"PrivateBuild", ""},
        {"ProductName", OVREL_PRODUCT_NAME},
        {"ProductVersion", kVersionResourceText},
        {"SpecialBuild", ""},
    },
};

// A linear search with exact, case-sensitive comparison; the first matching key wins, and an
// unknown key gives null.
const char* versionString(const char* key) {
  for (const VersionString& entry : kVersionResource.strings) {
    if (std::strcmp(entry.key, key) == 0) {
      return entry.value;
    }
  }
  return nullptr;
}

// Null, as for no description, when there was no memory to make it: nothing may be thrown into
// the browser.
const char* mimeDescription() noexcept try {
  // Built once, on the first call; if building throws, the static stays uninitialized and the next
  // call tries again. All three keys are in the table, so none of the lookups returns null.
  static const std::string description = std::string(versionString("MIMEType")) + ':' +
                                         versionString("FileExtents") + ':' + versionString("FileOpenName");
  return description.c_str();
} catch (...) {
  return nullptr;
}
