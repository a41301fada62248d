// OUT.xml written through a temporary file beside it and a rename: it is either the whole
// document or untouched.
#pragma once

#include <string>

bool writeOutputFile(const std::string& path, const std::string& content);
