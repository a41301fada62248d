// Which certificates a page may sign with through the browser extension: only one that the
// user chose in that very page (its origin, tab and document), in this host's life. A later
// page of the same origin, or the same tab after it navigated, must ask again. Any other
// certificate text answers 8 before anything is decoded, so no key is touched for a page the
// user did not choose for.
#pragma once

#include <map>
#include <set>
#include <string>

#include "host/host_messages.h"

class PageConsent {
 public:
  void remember(const HostRequest& request, const std::string& certificateText);
  bool allows(const HostRequest& request, const std::string& certificateText) const;
  // The page has gone: its choices with it.
  void forget(const PageTag& page);

 private:
  // Certificate texts by page, and for each page the origin it chose on.
  struct Choices {
    std::string origin;
    std::set<std::string> certificateTexts;
  };
  std::map<std::string, Choices> chosen;  // by PageTag::key()
};
