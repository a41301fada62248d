// The plugin's scriptable interface, as the browser's script bridge calls it.
#pragma once

#include "platform/xpcom.h"

// {c907a20e-b1d4-400b-9ccd-6f0cfe81ad1c}
inline constexpr nsIID kIXadesSignerIID = {0xc907a20e, 0xb1d4, 0x400b, {0x9c, 0xcd, 0x6f, 0x0c, 0xfe, 0x81, 0xad, 0x1c}};

// Every method answers through `answer`: a text from NPN_MemAlloc that the browser owns and frees.
class nsIXadesSigner : public nsISupports {
 public:
  virtual nsresult getCertificate(char** answer) = 0;
  virtual nsresult getVersion(char** answer) = 0;
  virtual nsresult signApproval(const char* certificateText, const char* documentHex, char** answer) = 0;
  virtual nsresult signReceipt(const char* certificateText, const char* documentHex, char** answer) = 0;

 protected:
  ~nsIXadesSigner() = default;
};
