/*
 * Keeps, for each origin, the set of certificate texts the user chose there, and matches origin
 * strings against a pattern of https hosts and local http.
 */
#include "host/origin_consent.h"

#include <regex>

bool isServedOrigin(const std::string& origin) {
  // regex_match needs the whole origin to match, so a path, query, fragment or white space after
  // the host fails it.
  static const std::regex served(R"(https://[^/?#\s]+|http://(localhost|127\.0\.0\.1)(:[0-9]+)?)");
  return std::regex_match(origin, served);
}

void OriginConsent::remember(const std::string& origin, const std::string& certificateText) {
  chosen[origin].insert(certificateText);
}

bool OriginConsent::allows(const std::string& origin, const std::string& certificateText) const {
  const auto forOrigin = chosen.find(origin);
  return forOrigin != chosen.end() && forOrigin->second.count(certificateText) > 0;
}
