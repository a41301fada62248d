#include "ui/windows/acceptance_delay.h"

namespace {

constexpr UINT_PTR kDelayTimer = 0x0D31;

void enable(HWND dialog, std::initializer_list<int> controls, BOOL enabled) {
  for (const int control : controls) EnableWindow(GetDlgItem(dialog, control), enabled);
}

}  // namespace

void startAcceptanceDelay(HWND dialog, std::initializer_list<int> controls) {
  enable(dialog, controls, FALSE);
  SetFocus(dialog);
  SetTimer(dialog, kDelayTimer, kAcceptanceDelayMilliseconds, nullptr);
}

bool endAcceptanceDelay(HWND dialog, WPARAM timer, std::initializer_list<int> controls, int focus) {
  if (timer != kDelayTimer) return false;
  KillTimer(dialog, kDelayTimer);
  enable(dialog, controls, TRUE);
  SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, focus)), TRUE);
  return true;
}
