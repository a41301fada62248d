// The sample templates, read from the sources; OVREL_SOURCE_DIR names them.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

// The text of samples/templates/NAME; empty when it cannot be read.
inline std::string sampleTemplate(const std::string& name) {
  std::ifstream in(std::string(OVREL_SOURCE_DIR) + "/samples/templates/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
