// Answering the windows of another process (the native messaging host) on the X display this
// process runs under, with xdotool.
#pragma once

#include <string>

inline constexpr char kCertificateDialog[] = "Wybór certyfikatu";
inline constexpr char kConfirmationDialog[] = "Potwierdzenie podpisu";
inline constexpr char kKeyPromptDialog[] = "^PIN$";  // a card's PIN prompt

// Whether a window of that title showed within 30 seconds.
bool waitForWindow(const std::string& title);
bool waitForCertificateDialog();

// Whether no window of that title is on screen, nor shows within `seconds`.
bool noWindowFor(const std::string& title, int seconds);

// Waits until the window shows and takes keys (tests/support/answer-window), then presses
// `keys` in it.
bool answerWindow(const std::string& title, const std::string& keys);
// kChooseFirstRow, or "Escape".
bool answerCertificateDialog(const std::string& keys);
// kSign signs, "Escape" cancels.
bool answerConfirmation(const std::string& keys);

// The confirmation has no default button: the user moves to "Podpisz", then presses Return.
inline constexpr char kSign[] = "Tab Return";

// OK has the focus, then Cancel, then the list.
inline constexpr char kChooseFirstRow[] = "Tab Tab space Return";
