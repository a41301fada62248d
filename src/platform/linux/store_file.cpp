/*
 * Reads store files safely and stamps them. Both storeFileStamp and readStoreFile build a
 * FileStamp from the same stat fields, so a cache can compare a cheap stat against the stamp of
 * the bytes it last read.
 */
#include "platform/linux/store_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Closes the descriptor on every return path of readStoreFile.
class FileDescriptor {
 public:
  explicit FileDescriptor(int descriptor) : descriptor(descriptor) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (descriptor >= 0) close(descriptor);
  }
  int get() const { return descriptor; }

 private:
  int descriptor;
};

FileStamp stampOf(const struct stat& status) {
  FileStamp stamp;
  stamp.device = status.st_dev;
  stamp.inode = status.st_ino;
  stamp.size = static_cast<unsigned long long>(status.st_size);
  // Seconds and nanoseconds combine into one count: 2 s and 5 ns give 2000000005.
  stamp.modifiedNanoseconds = status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec;
  stamp.changedNanoseconds = status.st_ctim.tv_sec * 1000000000LL + status.st_ctim.tv_nsec;
  return stamp;
}

}  // namespace

std::optional<FileStamp> storeFileStamp(const std::filesystem::path& file) {
  struct stat status {};
  // stat follows symbolic links, so a link to a regular file counts as that file.
  if (stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return stampOf(status);
}

bool readStoreFile(const std::filesystem::path& file, std::vector<unsigned char>& data, FileStamp* stamp) {
  // O_NONBLOCK keeps opening a FIFO from waiting for a writer; O_NOCTTY keeps a terminal from
  // becoming the controlling one.
  const FileDescriptor in(open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat status {};
  // The checks use fstat on the opened descriptor, so the object read is the one that passed them.
  if (in.get() < 0 || fstat(in.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0 ||
      static_cast<std::size_t>(status.st_size) > kMaxStoreFileBytes) {
    return false;
  }
  // The stamp comes from the opened file, so it describes these bytes even if the path is replaced
  // afterwards.
  if (stamp != nullptr) *stamp = stampOf(status);
  data.resize(static_cast<std::size_t>(status.st_size));
  std::size_t read = 0;
  while (read < data.size()) {
    const ssize_t count = ::read(in.get(), data.data() + read, data.size() - read);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) break;  // the file shrank while it was read
    read += static_cast<std::size_t>(count);
  }
  // Trims to the bytes actually read when the file shrank.
  data.resize(read);
  return true;
}
