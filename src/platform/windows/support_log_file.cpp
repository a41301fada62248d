#include <windows.h>

#include <cstdlib>

#include "platform/support_log.h"

namespace {

const wchar_t* logFile() {
  const wchar_t* file = _wgetenv(L"OVREL_SIGN_LOG");
  return file != nullptr && *file != L'\0' ? file : nullptr;
}

}  // namespace

bool supportLogEnabled() { return logFile() != nullptr; }

// Opened for appending alone: each write goes whole to the end, so lines of processes writing
// at once do not mix.
void appendSupportLogLine(const std::string& line) {
  const wchar_t* file = logFile();
  if (file == nullptr) return;
  HANDLE handle = CreateFileW(file, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(handle);
}
