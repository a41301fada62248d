#include "plugin/registration.h"

#include <cstring>
#include <string>

#include "version.h"

namespace {
constexpr uint32_t kVosWindows32 = 0x4;
constexpr uint32_t kVftDll = 0x2;
constexpr char kMimeType[] = "application/ovrel-sign-plugin";
constexpr char kFileExtension[] = "sig";
constexpr char kPluginName[] = "Ovrel SignPlugin ";
}  // namespace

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
        {"CompanyName", "Ovrel"},
        {"FileDescription", kPluginName},
        {"FileExtents", kFileExtension},
        {"FileOpenName", "Ovrel signature template"},
        {"FileVersion", kVersionResourceText},
        {"InternalName", "ovrel-sign-plugin"},
        {"LegalCopyright", "Copyright (C) Ovrel"},
        {"LegalTrademarks", ""},
        {"MIMEType", kMimeType},
        {"OriginalFilename", "libovrel-sign-plugin.so"},
        {"PrivateBuild", ""},
        {"ProductName", kPluginName},
        {"ProductVersion", kVersionResourceText},
        {"SpecialBuild", ""},
    },
};

const char* versionString(const char* key) {
  for (const VersionString& entry : kVersionResource.strings) {
    if (std::strcmp(entry.key, key) == 0) {
      return entry.value;
    }
  }
  return nullptr;
}

const char* mimeDescription() {
  static const std::string description = std::string(versionString("MIMEType")) + ':' +
                                         versionString("FileExtents") + ':' + versionString("FileOpenName");
  return description.c_str();
}
