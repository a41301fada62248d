// Documents between files and the hex text a page exchanges with the plugin, converted piece
// by piece with the product's own codecs into buffers kept for a whole batch: a document is
// read once and written once, and never held whole as bytes beside its hex text.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class DocumentFiles {
 public:
  // The file's bytes as upper-case hex text with a terminating zero, valid until the next
  // read; null when the file cannot be read.
  const char* readAsHex(const std::string& path);

  enum class Written { Whole, NotHex, CannotWrite };
  // Writes the bytes `hex` stands for into `path`: the file is either the whole document or
  // untouched.
  Written writeFromHex(const std::string& path, std::string_view hex);

 private:
  // Bytes read or written at a time: enough to keep the calls few, small enough not to add a
  // resident mebibyte to a large signing's peak.
  static constexpr std::size_t kPieceBytes = std::size_t{64} << 10;

  std::unique_ptr<char[]> hexText;
  std::size_t hexCapacity = 0;
  std::unique_ptr<unsigned char[]> piece{new unsigned char[kPieceBytes]};
};
