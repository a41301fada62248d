#include "dialog_answer.h"

#include <cstdlib>

namespace {

std::string findWindow(const std::string& title, int seconds) {
  return "timeout " + std::to_string(seconds) + " xdotool search --sync --onlyvisible --name '" + title + "'";
}

}  // namespace

bool waitForWindow(const std::string& title) { return std::system((findWindow(title, 30) + " >/dev/null").c_str()) == 0; }

bool waitForCertificateDialog() { return waitForWindow(kCertificateDialog); }

bool noWindowFor(const std::string& title, int seconds) {
  return std::system((findWindow(title, seconds) + " >/dev/null 2>&1").c_str()) != 0;
}

// The keys go to the focused window, not to the dialog by name: the last one closes it, and
// xdotool would fail on the gone window before releasing that key, which would then repeat
// into the next dialog. The wait outlasts the moment in which the host's windows take no keys.
bool answerWindow(const std::string& title, const std::string& keys) {
  return std::system((findWindow(title, 30) + " windowfocus --sync >/dev/null").c_str()) == 0 &&
         std::system(("xdotool sleep 1 key --delay 100 " + keys).c_str()) == 0;
}

bool answerCertificateDialog(const std::string& keys) { return answerWindow(kCertificateDialog, keys); }

bool answerConfirmation(const std::string& keys) { return answerWindow(kConfirmationDialog, keys); }
