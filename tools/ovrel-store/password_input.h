// Reading a password for the store tool: from the terminal without echo, or one line of
// standard input when asked to.
#pragma once

#include <string>

#include "platform/linux/secret_buffer.h"

// False when no password can be read (no terminal and no --password-stdin, or end of input).
bool readPassword(const std::string& question, bool fromStandardInput, SecretBuffer& password);
