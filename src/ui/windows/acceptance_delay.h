// A window that opens under the user's typing must not take the keys meant for the page: the
// host's dialogs enable their accepting controls, and move the focus to them, only a moment
// after they show. Escape cancels at once (the Cancel button stays enabled).
#pragma once

#include <initializer_list>

#include "platform/cryptoapi.h"

inline constexpr UINT kAcceptanceDelayMilliseconds = 600;

// From WM_INITDIALOG: disables the controls and keeps the focus on the dialog itself (return
// FALSE from WM_INITDIALOG after it).
void startAcceptanceDelay(HWND dialog, std::initializer_list<int> controls);

// From WM_TIMER: true when the timer was the delay's; the controls are enabled then and
// `focus` has the keyboard.
bool endAcceptanceDelay(HWND dialog, WPARAM timer, std::initializer_list<int> controls, int focus);
