/*
 * Keeps the certificate texts chosen under each page key, each set tied to the origin it was
 * chosen on; forget drops a page's entry.
 */
#include "host/page_consent.h"

void PageConsent::remember(const HostRequest& request, const std::string& certificateText) {
  Choices& choices = chosen[request.page.key()];
  // A page key seen again under another origin starts from an empty set, so nothing chosen on the
  // earlier origin carries over.
  if (choices.origin != request.origin) choices = Choices{request.origin, {}};
  choices.certificateTexts.insert(certificateText);
}

bool PageConsent::allows(const HostRequest& request, const std::string& certificateText) const {
  const auto page = chosen.find(request.page.key());
  return page != chosen.end() && page->second.origin == request.origin &&
         page->second.certificateTexts.count(certificateText) > 0;
}

void PageConsent::forget(const PageTag& page) { chosen.erase(page.key()); }
