// What a signing page does around the plugin's script methods: hex conversion of the
// document both ways, and splitting an answer into its code and payload.
#pragma once

#include <string>

std::string toHex(const std::string& bytes);

// False when the text is not an even number of hex digits.
bool fromHex(const std::string& hex, std::string& bytes);

struct Answer {
  int code = -1;          // 0 on success
  std::string payload;    // after "0|"
};

Answer parseAnswer(const std::string& text);
