/*
 * Writes a file whole through a temporary file beside the target. Bytes go to the temporary;
 * commit syncs it, then renames it over the target or links it to a name that must still be free.
 * The destructor removes a temporary that was never committed.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/whole_files.h"

struct WholeFileWriter::Temporary {
  std::string name;
  int descriptor = -1;
};

namespace {

mode_t permissionsFor(FileAccess access) {
  if (access == FileAccess::OwnerOnly) return 0600;
  // umask can only be read by setting it, so it is set to 0 and restored at once; with umask 022
  // the file gets 0666 & ~022 = 0644.
  const mode_t mask = umask(0);  // read without changing: set straight back
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

WholeFileWriter::WholeFileWriter(std::filesystem::path target, Mode mode, FileAccess access)
    : target(std::move(target)), mode(mode), temporary(new Temporary) {
  // The temporary sits in the target's folder so that rename and link stay within one filesystem.
  const std::filesystem::path folder = this->target.parent_path().empty() ? "." : this->target.parent_path();
  temporary->name = (folder / ".ovrel-XXXXXX").string();
  temporary->descriptor = mkostemp(temporary->name.data(), O_CLOEXEC);
  // mkostemp creates the file with mode 0600, so fchmod sets the access asked for.
  failed = temporary->descriptor < 0 || fchmod(temporary->descriptor, permissionsFor(access)) != 0;
}

WholeFileWriter::~WholeFileWriter() {
  if (temporary->descriptor >= 0) {
    close(temporary->descriptor);
    unlink(temporary->name.c_str());
  }
  delete temporary;
}

bool WholeFileWriter::write(std::string_view piece) {
  while (!failed && !piece.empty()) {
    const ssize_t count = ::write(temporary->descriptor, piece.data(), piece.size());
    if (count < 0 && errno == EINTR) continue;
    // A count of 0 is taken as failure so the loop cannot spin, and after any failure every later
    // write returns false.
    if (count <= 0) failed = true;
    if (count > 0) piece.remove_prefix(static_cast<std::size_t>(count));
  }
  return !failed;
}

// A link never replaces a name; a rename always does.
WholeFileWriter::Outcome WholeFileWriter::commit() {
  if (failed || fsync(temporary->descriptor) != 0) return Outcome::Failed;
  const int closed = close(temporary->descriptor);
  temporary->descriptor = -1;
  Outcome outcome = Outcome::Failed;
  if (closed == 0 && mode == Mode::Replace) {
    outcome = std::rename(temporary->name.c_str(), target.c_str()) == 0 ? Outcome::Written : Outcome::Failed;
  } else if (closed == 0) {
    outcome = link(temporary->name.c_str(), target.c_str()) == 0 ? Outcome::Written
              : errno == EEXIST                                 ? Outcome::NameTaken
                                                                : Outcome::Failed;
  }
  unlink(temporary->name.c_str());  // gone already after a rename
  failed = true;                    // committed once
  return outcome;
}
