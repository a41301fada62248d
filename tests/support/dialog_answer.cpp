#include "dialog_answer.h"

#include <cstdlib>

namespace {
constexpr char kFindDialog[] = "timeout 30 xdotool search --sync --onlyvisible --name 'Wybór certyfikatu'";
}

bool waitForCertificateDialog() { return std::system((std::string(kFindDialog) + " >/dev/null").c_str()) == 0; }

// The keys go to the focused window, not to the dialog by name: the last one closes it, and
// xdotool would fail on the gone window before releasing that key, which would then repeat
// into the next dialog.
bool answerCertificateDialog(const std::string& keys) {
  return std::system((std::string(kFindDialog) + " windowfocus --sync >/dev/null").c_str()) == 0 &&
         std::system(("xdotool sleep 0.5 key --delay 100 " + keys).c_str()) == 0;
}
