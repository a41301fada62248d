#include "document_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "encoding/hex_codec.h"

namespace {

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, CloseFile>;

}  // namespace

bool replaceFile(const std::string& from, const std::string& to) {
  std::error_code error;
  std::filesystem::rename(std::filesystem::u8path(from), std::filesystem::u8path(to), error);
  return !error;
}

const char* DocumentFiles::readAsHex(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  const FilePtr in(error ? nullptr : std::fopen(path.c_str(), "rb"));
  if (!in) return nullptr;
  if (2 * size + 1 > hexCapacity) {
    hexText.reset(new char[2 * size + 1]);
    hexCapacity = 2 * size + 1;
  }
  std::size_t done = 0;
  for (std::size_t count; done < size && (count = std::fread(piece.get(), 1, kPieceBytes, in.get())) > 0;) {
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
  const std::string temporary = path + ".partial";
  Written outcome = Written::Whole;
  FilePtr out(std::fopen(temporary.c_str(), "wb"));
  if (!out) return Written::CannotWrite;
  for (std::size_t at = 0; at < hex.size() && outcome == Written::Whole; at += 2 * kPieceBytes) {
    const std::string_view digits = hex.substr(at, 2 * kPieceBytes);
    if (!hexDecodeStrict(digits.data(), digits.size(), piece.get())) {
      outcome = Written::NotHex;
    } else if (std::fwrite(piece.get(), 1, digits.size() / 2, out.get()) != digits.size() / 2) {
      outcome = Written::CannotWrite;
    }
  }
  if (std::fclose(out.release()) != 0 && outcome == Written::Whole) outcome = Written::CannotWrite;
  if (outcome == Written::Whole && !replaceFile(temporary, path)) outcome = Written::CannotWrite;
  if (outcome != Written::Whole) std::remove(temporary.c_str());
  return outcome;
}
