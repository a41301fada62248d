// The binary conventions of the browser's component model that the scripting object follows.
#pragma once

#include <cstdint>
#include <cstring>

using nsresult = uint32_t;

inline constexpr nsresult NS_OK = 0;
inline constexpr nsresult NS_ERROR_NOT_IMPLEMENTED = 0x80004001;
inline constexpr nsresult NS_NOINTERFACE = 0x80004002;
inline constexpr nsresult NS_ERROR_NULL_POINTER = 0x80004003;
inline constexpr nsresult NS_ERROR_OUT_OF_MEMORY = 0x8007000E;

// 16 bytes: a 32-bit, two 16-bit and eight 8-bit fields, multi-byte fields in host (little-endian) order.
struct nsID {
  uint32_t m0;
  uint16_t m1;
  uint16_t m2;
  uint8_t m3[8];

  bool Equals(const nsID& other) const { return std::memcmp(this, &other, sizeof(nsID)) == 0; }
};
using nsIID = nsID;
using nsCID = nsID;
static_assert(sizeof(nsID) == 16, "nsID is 16 bytes");

inline constexpr nsIID kISupportsIID = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr nsIID kIClassInfoIID = {0x986c11d0, 0xf340, 0x11d4, {0x90, 0x75, 0x00, 0x10, 0xa4, 0xe7, 0x3d, 0x9a}};

// Interfaces carry no virtual destructor: objects are destroyed by their own Release.
class nsISupports {
 public:
  virtual nsresult QueryInterface(const nsIID& iid, void** result) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  ~nsISupports() = default;
};

class nsIClassInfo : public nsISupports {
 public:
  enum : uint32_t { DOM_OBJECT = 8, PLUGIN_OBJECT = 16 };
  enum : uint32_t { CPLUSPLUS = 1 };

  virtual nsresult GetInterfaces(uint32_t* count, nsIID*** array) = 0;
  virtual nsresult GetHelperForLanguage(uint32_t language, nsISupports** helper) = 0;
  virtual nsresult GetContractID(char** contractId) = 0;
  virtual nsresult GetClassDescription(char** description) = 0;
  virtual nsresult GetClassID(nsCID** classId) = 0;
  virtual nsresult GetImplementationLanguage(uint32_t* language) = 0;
  virtual nsresult GetFlags(uint32_t* flags) = 0;
  virtual nsresult GetClassIDNoAlloc(nsCID* classId) = 0;

 protected:
  ~nsIClassInfo() = default;
};
