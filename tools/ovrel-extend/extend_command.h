// ovrel-extend's command line: what it asks for, or why it cannot be understood.
#pragma once

#include <string>

#include "extend/signature_extender.h"

struct ExtendCommand {
  bool help = false;
  std::string error;  // set when the arguments cannot be understood
  ExtendOptions options;
  std::string input;
  std::string output;
};

ExtendCommand parseExtendCommand(int argc, char** argv);

extern const char kExtendUsage[];
