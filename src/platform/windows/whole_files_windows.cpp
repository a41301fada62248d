#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/whole_files.h"

struct WholeFileWriter::Temporary {
  std::filesystem::path name;
  HANDLE handle = INVALID_HANDLE_VALUE;
};

namespace {

constexpr int kNameAttempts = 100;

// A new file beside the target that no other writer has: CREATE_NEW takes a name only where
// none is, and the next is tried.
HANDLE createTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& name) {
  static unsigned counter = 0;
  const std::filesystem::path folder = target.parent_path().empty() ? L"." : target.parent_path();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = folder / (L".ovrel-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) + L"-" +
                     std::to_wstring(GetTickCount64()));
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return handle;
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

// Files in the user's own folders take their folder's access, which is the user's: `access`
// asks nothing more of Windows.
WholeFileWriter::WholeFileWriter(std::filesystem::path target, Mode mode, FileAccess)
    : target(std::move(target)), mode(mode), temporary(new Temporary) {
  temporary->handle = createTemporaryBeside(this->target, temporary->name);
  failed = temporary->handle == INVALID_HANDLE_VALUE;
}

WholeFileWriter::~WholeFileWriter() {
  if (temporary->handle != INVALID_HANDLE_VALUE) {
    CloseHandle(temporary->handle);
    DeleteFileW(temporary->name.c_str());
  }
  delete temporary;
}

bool WholeFileWriter::write(std::string_view piece) {
  while (!failed && !piece.empty()) {
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(piece.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(temporary->handle, piece.data(), size, &written, nullptr) || written == 0) failed = true;
    piece.remove_prefix(written);
  }
  return !failed;
}

// Moved without MOVEFILE_REPLACE_EXISTING, a name already taken is never overwritten.
WholeFileWriter::Outcome WholeFileWriter::commit() {
  if (failed || !FlushFileBuffers(temporary->handle)) return Outcome::Failed;
  CloseHandle(temporary->handle);
  temporary->handle = INVALID_HANDLE_VALUE;
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (mode == Mode::Replace ? MOVEFILE_REPLACE_EXISTING : 0);
  Outcome outcome = Outcome::Written;
  if (!MoveFileExW(temporary->name.c_str(), target.c_str(), flags)) {
    const DWORD error = GetLastError();
    outcome = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Outcome::NameTaken : Outcome::Failed;
    DeleteFileW(temporary->name.c_str());
  }
  failed = true;  // committed once
  return outcome;
}
