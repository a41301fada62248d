/*
 * Puts a static text naming the requesting page at the top of a dialog. The origin is shortened by
 * elideOrigin to fit the client width less two margins, measured in the dialog's own font through
 * TextMeasure. Every existing child is then moved down by the added height and the dialog grown by
 * the same amount. Only after that is the static created in the space freed at the top.
 */
#include "ui/windows/requesting_origin.h"

#include <vector>

#include "platform/windows/wide_text.h"
#include "ui/origin_elision.h"

namespace {

constexpr char kRequestingPage[] = "\xC5\xBB\xC4\x85" "danie strony:";  // "Żądanie strony:"
constexpr int kMargin = 12;

// Measures with the dialog's own font.
class TextMeasure {
 public:
  // The dialog's font is selected into a window DC. The destructor puts back the previous object
  // and releases the DC, and copying is deleted so that this happens once.
  explicit TextMeasure(HWND dialog)
      : dialog(dialog), context(GetDC(dialog)),
        previous(SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)))) {}
  TextMeasure(const TextMeasure&) = delete;
  TextMeasure& operator=(const TextMeasure&) = delete;
  ~TextMeasure() {
    SelectObject(context, previous);
    ReleaseDC(dialog, context);
  }

  int width(const std::wstring& text) const {
    SIZE size{};
    GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
  }
  int lineHeight() const {
    TEXTMETRICW metrics{};
    GetTextMetricsW(context, &metrics);
    return metrics.tmHeight + metrics.tmExternalLeading;
  }

 private:
  HWND dialog;
  HDC context;
  HGDIOBJ previous;
};

std::vector<HWND> controlsOf(HWND dialog) {
  std::vector<HWND> controls;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    controls.push_back(child);
  }
  return controls;
}

}  // namespace

void addRequestingOriginLines(HWND dialog, const std::string& origin) {
  RECT client{};
  GetClientRect(dialog, &client);
  // One margin is taken on each side: a client area 400 pixels wide leaves 376 for the text.
  const int width = client.right - 2 * kMargin;
  const TextMeasure measure(dialog);
  const std::string shown =
      elideOrigin(origin, [&](std::string_view text) { return measure.width(wideOf(text)) <= width; });
  std::wstring text = wideOf(kRequestingPage) + L"\r\n";
  // Counting starts at two lines, the title and the origin's first line; each newline elideOrigin
  // puts in adds another.
  int lines = 2;
  for (const wchar_t c : wideOf(shown)) {
    if (c == L'\n') {
      text += L"\r\n";
      ++lines;
    } else {
      text += c;
    }
  }
  // For example, three lines of 16 pixels give 48 plus 6, a height of 54.
  const int height = lines * measure.lineHeight() + kMargin / 2;
  // The children are collected before the static exists, so the new line itself is not moved.
  for (HWND control : controlsOf(dialog)) {
    RECT place{};
    GetWindowRect(control, &place);
    // Both corners are mapped from screen coordinates into the dialog's client coordinates.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    SetWindowPos(control, nullptr, place.left, place.top + height, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT frame{};
  GetWindowRect(dialog, &frame);
  SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  HWND line = CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, kMargin,
                              kMargin / 2, width, height - kMargin / 2, dialog, nullptr, nullptr, nullptr);
  // The static is given the dialog's font; otherwise it would draw with the system font.
  SendMessageW(line, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
}
