/*
 * Builds shell commands around xdotool and a helper script to wait for a window, to check that a
 * window is absent, or to press keys in a window, all matched by title. findWindow wraps a synced
 * search in timeout, so the exit status tells whether the window appeared within the given
 * seconds.
 */
#include "dialog_answer.h"

#include <cstdlib>

namespace {

std::string findWindow(const std::string& title, int seconds) {
  return "timeout " + std::to_string(seconds) + " xdotool search --sync --onlyvisible --name '" + title + "'";
}

}  // namespace

bool waitForWindow(const std::string& title) { return std::system((findWindow(title, 30) + " >/dev/null").c_str()) == 0; }

bool waitForCertificateDialog() { return waitForWindow(kCertificateDialog); }

// Any nonzero exit, whether from the timeout or from the search, is taken as no window.
bool noWindowFor(const std::string& title, int seconds) {
  return std::system((findWindow(title, seconds) + " >/dev/null 2>&1").c_str()) != 0;
}

bool answerWindow(const std::string& title, const std::string& keys) {
  return std::system((std::string(OVREL_ANSWER_WINDOW) + " '" + title + "' " + keys).c_str()) == 0;
}

bool answerCertificateDialog(const std::string& keys) { return answerWindow(kCertificateDialog, keys); }

bool answerConfirmation(const std::string& keys) { return answerWindow(kConfirmationDialog, keys); }
