// The options the server's tools (ovrel-extend, ovrel-verify) share, read the same way.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>

#include "validation/http_exchange.h"
#include "validation/reference_processing.h"

// --timeout SECONDS: the most any one exchange may take; false when it is no positive number.
inline bool setTimeout(HttpSettings& http, const std::string& seconds) {
  const long value = std::atol(seconds.c_str());
  if (value <= 0) return false;
  http.totalSeconds = value;
  http.connectSeconds = std::min(http.connectSeconds, value);
  return true;
}

// --url-map URL FILE at argv[i]: the mapping taken and i moved past it; false (with `error`)
// when the two values are missing.
inline bool takeUrlMap(UrlMap& urls, int argc, char** argv, int& i, std::string& error) {
  if (i + 2 >= argc) {
    error = "--url-map needs a URL and a FILE";
    return false;
  }
  urls[argv[i + 1]] = argv[i + 2];
  i += 2;
  return true;
}
