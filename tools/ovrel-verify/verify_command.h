// ovrel-verify's command line: what it asks for, or why it cannot be understood.
#pragma once

#include <string>

#include "validation/signature_validator.h"

struct VerifyCommand {
  bool help = false;
  bool json = false;
  std::string error;  // set when the arguments cannot be understood
  ValidationSettings settings;
  std::string signatureId;  // empty: every signature
  std::string trustedList;  // with its signer's certificate, read once the command is understood
  std::string trustedListSigner;
  std::string input;
};

VerifyCommand parseVerifyCommand(int argc, char** argv);

extern const char kVerifyUsage[];
