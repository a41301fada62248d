/*
 * Encodes bytes as base64 in lines of 64 characters, optionally framed by the PEM certificate
 * lines, and decodes the body that follows a PEM certificate header. base64EncodedLength gives the
 * exact size that base64Encode writes, so base64EncodeToString can size its string in advance.
 * encodeBody and copyText write one after another into a single caller-supplied buffer.
 * base64Decode finds the header and turns each alphabet character into six bits through
 * kDigitValue. It skips other characters, such as line feeds, until '-', '=' or the terminating
 * zero ends the body.
 */
#include "encoding/base64_codec.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kBytesPerLine = 48;  // 64 characters
constexpr std::string_view kCertificateHeader = "-----BEGIN CERTIFICATE-----\n";
constexpr std::string_view kCertificateTrailer = "\n-----END CERTIFICATE-----\n";
constexpr std::string_view kDecoderHeader = "-----BEGIN CERTIFICATE-----";
constexpr signed char kNotADigit = -1;

constexpr std::array<signed char, 256> makeDigitTable() {
  std::array<signed char, 256> table{};
  // Every character outside the alphabet, '=' and '\n' included, maps to kNotADigit. The decoder
  // either skips such a character or ends on it.
  for (auto& entry : table) entry = kNotADigit;
  for (int value = 0; value < 64; ++value) {
    table[static_cast<unsigned char>(kAlphabet[value])] = static_cast<signed char>(value);
  }
  return table;
}
constexpr std::array<signed char, 256> kDigitValue = makeDigitTable();

struct Frame {
  std::string_view header;
  std::string_view trailer;
};

bool frameFor(int kind, Frame& frame) {
  switch (kind) {
    case PEM_CERTIFICATE:
      frame = {kCertificateHeader, kCertificateTrailer};
      return true;
    case PEM_NONE:
      frame = {};
      return true;
    default:
      return false;
  }
}

char* encodeBody(const unsigned char* in, std::size_t length, char* out) {
  std::size_t offset = 0;
  for (; offset + 3 <= length; offset += 3) {
    // A line feed goes before each run of 48 input bytes after the first, that is every 64 output
    // characters. For 100 bytes, breaks fall before offsets 48 and 96.
    if (offset % kBytesPerLine == 0 && offset != 0) *out++ = '\n';
    const unsigned b0 = in[offset], b1 = in[offset + 1], b2 = in[offset + 2];
    *out++ = kAlphabet[b0 >> 2];
    *out++ = kAlphabet[(b0 & 0x03) << 4 | b1 >> 4];
    *out++ = kAlphabet[(b1 & 0x0F) << 2 | b2 >> 6];
    *out++ = kAlphabet[b2 & 0x3F];
  }
  const std::size_t rest = length - offset;
  if (rest == 0) return out;
  // The partial last group also starts a new line when due. With 49 bytes, the last byte's
  // characters stand alone on a second line.
  if (offset % kBytesPerLine == 0 && offset != 0) *out++ = '\n';
  const unsigned b0 = in[offset];
  const unsigned b1 = rest == 2 ? in[offset + 1] : 0;
  *out++ = kAlphabet[b0 >> 2];
  *out++ = kAlphabet[(b0 & 0x03) << 4 | b1 >> 4];
  *out++ = rest == 2 ? kAlphabet[(b1 & 0x0F) << 2] : '=';
  *out++ = '=';
  return out;
}

char* copyText(std::string_view piece, char* out) {
  if (piece.empty()) return out;
  std::memcpy(out, piece.data(), piece.size());
  return out + piece.size();
}

// First position of the header among 0 .. textLength - header - 1.
const char* findHeader(const char* text, std::size_t textLength) {
  // base64Decode has already checked that textLength is at least the header's length, so this
  // subtraction does not wrap.
  const std::size_t last = textLength - kDecoderHeader.size();
  for (std::size_t position = 0; position < last; ++position) {
    if (std::memcmp(text + position, kDecoderHeader.data(), kDecoderHeader.size()) == 0) {
      return text + position;
    }
  }
  return nullptr;
}

}  // namespace

std::size_t base64EncodedLength(std::size_t length, int kind) {
  constexpr std::size_t kUnrepresentable = std::numeric_limits<std::size_t>::max();
  Frame frame;
  if (!frameFor(kind, frame)) return kUnrepresentable;
  // Each started group of three bytes becomes four characters. For 100 bytes that is 34 groups, so
  // 136 characters plus 2 line feeds and the frame.
  const std::size_t groups = length / 3 + (length % 3 != 0);
  // Keeping groups at most (SIZE_MAX - 64) / 5 leaves room for four characters per group, the line
  // feeds and the frame without the sum wrapping.
  if (groups > (kUnrepresentable - 64) / 5) return kUnrepresentable;
  const std::size_t lineFeeds = length == 0 ? 0 : (length - 1) / kBytesPerLine;
  return frame.header.size() + 4 * groups + lineFeeds + frame.trailer.size();
}

int base64Encode(const unsigned char* bytes, std::size_t length, char* text, std::size_t* textLength, int kind) {
  Frame frame;
  if (!frameFor(kind, frame)) return kBase64BadArgument;
  const std::size_t needed = base64EncodedLength(length, kind);
  // Every check comes before the first write, so nothing is written on failure.
  if (text == nullptr || textLength == nullptr || *textLength < needed ||
      (bytes == nullptr && length != 0)) {
    return kBase64OutputTooSmall;
  }
  char* out = copyText(frame.header, text);
  out = encodeBody(bytes, length, out);
  out = copyText(frame.trailer, out);
  *textLength = static_cast<std::size_t>(out - text);
  return 0;
}

int base64Decode(const char* text, std::size_t textLength, unsigned char* bytes, std::size_t* length, int kind) {
  if (kind != PEM_CERTIFICATE) return kBase64KindNotDecodable;
  if (text == nullptr || textLength < kDecoderHeader.size()) return kBase64BadArgument;
  const char* header = findHeader(text, textLength);
  if (header == nullptr) return kBase64HeaderNotFound;

  // Without a buffer or a length pointer the capacity is 0, which the first pass of the loop
  // reports as too small.
  const std::size_t capacity = length == nullptr || bytes == nullptr ? 0 : *length;
  // The whole capacity is zeroed, so bytes past the decoded length read as zero.
  if (capacity > 0) std::memset(bytes, 0, capacity);
  std::size_t begun = 0;
  unsigned position = 0;
  for (const char* c = header + kDecoderHeader.size();; ++c) {
    // This runs before every character, so decoding fails once `begun` reaches capacity - 1, even
    // if the body would end there.
    if (capacity == 0 || begun == capacity - 1) {
      std::fputs("ERROR_TO_SMALL_OUTPUT_BUFFER\n", stdout);
      return kBase64OutputTooSmall;
    }
    const signed char value = kDigitValue[static_cast<unsigned char>(*c)];
    if (value != kNotADigit) {
      const auto v = static_cast<unsigned>(value);
      // Four digits carry 24 bits. The first digit fills the top six bits of a new byte, the next
      // two each finish one byte and start another, and the fourth finishes the third byte. For
      // example, "TWFu" gives 0x4D 0x61 0x6E.
      switch (position) {
        case 0:
          bytes[begun++] = static_cast<unsigned char>(v << 2);
          break;
        case 1:
          bytes[begun - 1] |= static_cast<unsigned char>(v >> 4);
          bytes[begun++] = static_cast<unsigned char>((v & 0x0F) << 4);
          break;
        case 2:
          bytes[begun - 1] |= static_cast<unsigned char>(v >> 2);
          bytes[begun++] = static_cast<unsigned char>((v & 0x03) << 6);
          break;
        default:
          bytes[begun - 1] |= static_cast<unsigned char>(v);
          break;
      }
      position = (position + 1) % 4;
    } else if (*c == '-' || *c == '=' || *c == '\0') {
      *length = *c == '=' && begun > 0 ? begun - 1 : begun;
      return 0;
    }
  }
}

std::string base64EncodeToString(const unsigned char* bytes, std::size_t length, int kind) {
  const std::size_t needed = base64EncodedLength(length, kind);
  // SIZE_MAX marks an unknown kind or a length that cannot be represented.
  if (needed == std::numeric_limits<std::size_t>::max()) return {};
  std::string text(needed, '\0');
  std::size_t written = text.size();
  if (base64Encode(bytes, length, text.data(), &written, kind) != 0) return {};
  text.resize(written);
  return text;
}

bool decodePemCertificate(const char* certificateText, std::vector<unsigned char>& der) {
  if (certificateText == nullptr) return false;
  const std::size_t textLength = std::strlen(certificateText);
  // DER is shorter than its base64 text, so textLength + 1 bytes always leave the spare byte that
  // the decoder's capacity check demands.
  der.assign(textLength + 1, 0);
  std::size_t length = der.size();
  if (base64Decode(certificateText, textLength, der.data(), &length, PEM_CERTIFICATE) != 0) return false;
  der.resize(length);
  return true;
}
