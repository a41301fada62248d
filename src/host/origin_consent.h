// Which certificates a page may sign with through the browser extension: only one that the
// user chose for that same origin in this host's life. Any other certificate text answers 8
// before anything is decoded, so no key is touched for a page the user did not choose for.
#pragma once

#include <map>
#include <set>
#include <string>

// Pages that get the API: https, and http on localhost or 127.0.0.1 (any port) for development.
bool isServedOrigin(const std::string& origin);

class OriginConsent {
 public:
  void remember(const std::string& origin, const std::string& certificateText);
  bool allows(const std::string& origin, const std::string& certificateText) const;

 private:
  std::map<std::string, std::set<std::string>> chosen;  // certificate texts by origin
};
