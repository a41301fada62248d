// A window that opens under the user's typing must not take the keys meant for the page. It
// arms once: its controls take no key and no click until it has been shown for a moment *and*
// no key has moved for a moment (every key event before then, auto-repeat included, starts the
// wait again), and a key that was down before it armed does nothing when it is released or
// repeats. Once armed it stays armed. Escape cancels at once.
#pragma once

#include <initializer_list>

class QWidget;

inline constexpr int kAcceptanceDelayMilliseconds = 600;

// The role (X11's WM_WINDOW_ROLE) of a window once its keys count: what drives the windows from
// outside (an accessibility tool, the tests) sees there when keys are taken.
inline constexpr char kAcceptingKeysRole[] = "ovrel-sign-accepting-keys";

// Says so of a window that takes keys from the start.
void markAcceptingKeys(QWidget* window);

// Disables `controls` and the window's buttons until `window` arms, then enables them and gives
// `focus` the keyboard (none: the focus stays where it is, on no button). Call it once the
// window's buttons exist.
void delayAcceptance(QWidget* window, std::initializer_list<QWidget*> controls, QWidget* focus);
