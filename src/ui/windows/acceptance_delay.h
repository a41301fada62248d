// A window that opens under the user's typing must not take the keys meant for the page. The
// host's dialogs arm once: their accepting controls take no key and no click until the dialog
// has been up for a moment *and* no key has moved for a moment (every key message before then,
// auto-repeat included, starts the wait again), and a key that was down before arming does
// nothing when it repeats or is released. Once armed a dialog stays armed. Escape cancels at
// once (the Cancel button stays enabled).
#pragma once

#include <initializer_list>

#include "platform/cryptoapi.h"

inline constexpr UINT kAcceptanceDelayMilliseconds = 600;

// From WM_INITDIALOG: disables the controls, keeps the focus on the dialog itself (return FALSE
// from WM_INITDIALOG after it) and watches the keys of the dialog's modal loop until
// stopAcceptanceDelay.
void startAcceptanceDelay(HWND dialog, std::initializer_list<int> controls);

// From WM_TIMER: true when the timer was the delay's; the controls are enabled then and
// `focus` (0: none, the focus stays on no control) has the keyboard.
bool endAcceptanceDelay(HWND dialog, WPARAM timer, std::initializer_list<int> controls, int focus);

// From WM_DESTROY.
void stopAcceptanceDelay(HWND dialog);
