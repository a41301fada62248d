// The failed checks, one printed line each.
#pragma once

#include <cstdio>
#include <string>

struct Checks {
  int failed = 0;
  std::string prefix;  // the signature's Id, when a document has several

  void expect(const char* what, const std::string& actual, const std::string& expected) {
    if (actual == expected) return;
    fail(std::string(what) + ": found \"" + actual + "\", expected \"" + expected + "\"");
  }
  void fail(const std::string& line) {
    ++failed;
    std::printf("%s%s\n", prefix.c_str(), line.c_str());
  }
};
