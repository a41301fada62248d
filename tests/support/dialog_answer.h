// Answering the certificate dialog of another process (the native messaging host) on the X
// display this process runs under, with xdotool.
#pragma once

#include <string>

// Whether the dialog showed within 30 seconds.
bool waitForCertificateDialog();

// Waits for the dialog and presses `keys` in it: kChooseFirstRow, or "Escape".
bool answerCertificateDialog(const std::string& keys);

// OK has the focus, then Cancel, then the list.
inline constexpr char kChooseFirstRow[] = "Tab Tab space Return";
