#include "ui/windows/acceptance_delay.h"

#include <set>

namespace {

constexpr UINT_PTR kDelayTimer = 0x0D31;

// The dialog arming on this thread: the host's dialogs are modal, one at a time. A message
// filter hook has no context of its own, so its state lives here.
struct Arming {
  HWND dialog = nullptr;
  HHOOK hook = nullptr;
  bool armed = false;
  std::set<WPARAM> pressedSinceArmed;  // virtual keys
};
thread_local Arming arming;

void enable(HWND dialog, std::initializer_list<int> controls, BOOL enabled) {
  for (const int control : controls) EnableWindow(GetDlgItem(dialog, control), enabled);
}

bool isKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP ||
         message == WM_CHAR || message == WM_SYSCHAR;
}

// Before arming only Escape goes through, and any other key starts the wait again. After it,
// a key pressed before arming is still down: its repeats and its release do nothing.
bool passes(const MSG& message) {
  const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
  const bool up = message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
  const bool repeat = down && (message.lParam & (1L << 30)) != 0;
  if (!arming.armed) {
    if (down && message.wParam == VK_ESCAPE) return true;
    SetTimer(arming.dialog, kDelayTimer, kAcceptanceDelayMilliseconds, nullptr);  // the same timer, started again
    return false;
  }
  if (!down && !up) return true;  // characters come only of keys that went through
  if (down && !repeat) arming.pressedSinceArmed.insert(message.wParam);
  const bool pressedHere = arming.pressedSinceArmed.count(message.wParam) > 0;
  if (up) arming.pressedSinceArmed.erase(message.wParam);
  return pressedHere;
}

LRESULT CALLBACK filterKeys(int code, WPARAM wParam, LPARAM lParam) {
  const auto* message = reinterpret_cast<const MSG*>(lParam);
  if (code >= 0 && arming.dialog != nullptr && isKeyMessage(message->message) &&
      (message->hwnd == arming.dialog || IsChild(arming.dialog, message->hwnd)) && !passes(*message)) {
    return 1;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

void startAcceptanceDelay(HWND dialog, std::initializer_list<int> controls) {
  stopAcceptanceDelay(arming.dialog);
  enable(dialog, controls, FALSE);
  SetFocus(dialog);
  arming.dialog = dialog;
  arming.hook = SetWindowsHookExW(WH_MSGFILTER, filterKeys, nullptr, GetCurrentThreadId());
  SetTimer(dialog, kDelayTimer, kAcceptanceDelayMilliseconds, nullptr);
}

bool endAcceptanceDelay(HWND dialog, WPARAM timer, std::initializer_list<int> controls, int focus) {
  if (timer != kDelayTimer) return false;
  KillTimer(dialog, kDelayTimer);
  if (dialog == arming.dialog) arming.armed = true;
  enable(dialog, controls, TRUE);
  if (focus != 0) SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, focus)), TRUE);
  return true;
}

void stopAcceptanceDelay(HWND dialog) {
  if (dialog == nullptr || dialog != arming.dialog) return;
  if (arming.hook != nullptr) UnhookWindowsHookEx(arming.hook);
  arming = Arming{};
}
