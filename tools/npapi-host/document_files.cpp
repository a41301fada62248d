/*
 * Converts a file to hex and hex back to a file in pieces of kPieceBytes through the one piece
 * buffer, so no document sits whole as bytes; the hex buffer only grows and is reused by the next
 * read.
 */
#include "document_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "encoding/hex_codec.h"
#include "platform/whole_files.h"

namespace {

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, CloseFile>;

}  // namespace

const char* DocumentFiles::readAsHex(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  const FilePtr in(error ? nullptr : std::fopen(path.c_str(), "rb"));
  if (!in) return nullptr;
  // Two digits per byte plus the terminating zero: a 10-byte file needs 21 chars.
  if (2 * size + 1 > hexCapacity) {
    hexText.reset(new char[2 * size + 1]);
    hexCapacity = 2 * size + 1;
  }
  std::size_t done = 0;
  for (std::size_t count; done < size && (count = std::fread(piece.get(), 1, kPieceBytes, in.get())) > 0;) {
    // A file that grew after its size was taken is cut to that size, so the buffer cannot
    // overflow; one that shrank leaves done short and fails below.
    count = std::min<std::size_t>(count, size - done);
    hexEncodeInto(piece.get(), count, hexText.get() + 2 * done);
    done += count;
  }
  if (done != size || std::ferror(in.get())) return nullptr;
  hexText[2 * size] = '\0';
  return hexText.get();
}

DocumentFiles::Written DocumentFiles::writeFromHex(const std::string& path, std::string_view hex) {
  if (hex.size() % 2 != 0) return Written::NotHex;
  WholeFileWriter out(std::filesystem::u8path(path), WholeFileWriter::Mode::Replace, FileAccess::AsUsual);
  for (std::size_t at = 0; at < hex.size(); at += 2 * kPieceBytes) {
    const std::string_view digits = hex.substr(at, 2 * kPieceBytes);
    if (!hexDecodeStrict(digits.data(), digits.size(), piece.get())) return Written::NotHex;
    // Each step decodes up to 2 × kPieceBytes digits into the one piece; any early return leaves
    // the writer without commit.
    if (!out.write({reinterpret_cast<const char*>(piece.get()), digits.size() / 2})) return Written::CannotWrite;
  }
  return out.commit() == WholeFileWriter::Outcome::Written ? Written::Whole : Written::CannotWrite;
}
