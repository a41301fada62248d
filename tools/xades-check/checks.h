// The failed checks, one printed line each.
#pragma once

#include <cstdio>
#include <string>

struct Checks {
  int failed = 0;
  void expect(const char* what, const std::string& actual, const std::string& expected) {
    if (actual == expected) return;
    ++failed;
    std::printf("%s: found \"%s\", expected \"%s\"\n", what, actual.c_str(), expected.c_str());
  }
};
