// Serves the page methods to the browser extension: the requesting origin shown in every
// window, a certificate chosen in a page good for that page alone, each signature confirmed by
// the user, and the very answer text the plugin's methods give.
#pragma once

#include <functional>
#include <string>

#include "host/answer_frames.h"
#include "host/host_messages.h"
#include "host/page_consent.h"
#include "methods/page_methods.h"
#include "host/host_windows.h"

class HostSession {
 public:
  explicit HostSession(HostWindows& windows) : windows(windows) {}

  enum class Step {
    Answered,   // `answerText` holds the answer
    Refused,    // `error` says why the request is not served
    NeedsUser,  // serveWithUser must show a window for it
  };

  // Serves at once what needs no window: the version, refused pages and calls that fail their
  // checks before anyone is asked.
  Step answerAtOnce(const HostRequest& request, std::string& answerText, MessageError& error);

  // The answer for a request that needs the user: a certificate choice, or a signature
  // confirmed by the key's prompt or by the confirmation window. A choice made while
  // `cancelled` says true is not remembered.
  HostAnswer serveWithUser(HostRequest& request, const std::function<bool()>& cancelled);

  void forgetPage(const PageTag& page) { consent.forget(page); }

  // Closes whatever window is open, as Cancel would.
  void closeWindows() { windows.closeWindows(); }

 private:
  std::string chooseCertificate(const HostRequest& request, const std::function<bool()>& cancelled);
  HostAnswer sign(HostRequest& request);

  PageMethods methods;
  PageConsent consent;
  HostWindows& windows;
};
