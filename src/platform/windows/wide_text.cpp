/*
 * Converts between UTF-8 and Windows wide text, each direction in two calls: one to measure the
 * result, one to fill it.
 */
#include "platform/windows/wide_text.h"

#include <windows.h>

#include <climits>

bool toUtf8(std::wstring_view wide, std::string& utf8) {
  utf8.clear();
  if (wide.empty()) return true;
  // The Windows conversion functions take an int count, so longer text is refused.
  if (wide.size() > INT_MAX) return false;
  const int length = static_cast<int>(wide.size());
  // WC_ERR_INVALID_CHARS makes unpaired surrogates fail rather than be replaced.
  const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return false;
  utf8.resize(static_cast<std::size_t>(size));
  return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length, utf8.data(), size, nullptr, nullptr) == size;
}

std::wstring wideOf(std::string_view utf8) {
  // Empty input and failed conversion both give an empty string, so callers cannot tell them
  // apart.
  if (utf8.empty() || utf8.size() > INT_MAX) return {};
  const int length = static_cast<int>(utf8.size());
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
  if (size <= 0) return {};
  std::wstring text(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, text.data(), size);
  return text;
}
