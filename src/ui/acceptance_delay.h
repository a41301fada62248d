// A window that opens under the user's typing must not take the keys meant for the page: its
// accepting controls work, and the focus moves to them, only a moment after it is shown.
// Cancelling (Escape, the close box) works at once.
#pragma once

#include <initializer_list>

class QWidget;

inline constexpr int kAcceptanceDelayMilliseconds = 600;

// Disables `controls` and the window's buttons from when `window` is shown until the delay has
// passed, then enables them and gives `focus` the keyboard. Call it once the window's buttons
// exist.
void delayAcceptance(QWidget* window, std::initializer_list<QWidget*> controls, QWidget* focus);
