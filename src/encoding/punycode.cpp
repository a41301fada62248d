/*
 * Converts a UTF-8 label to its ASCII form. The label is split into code points and its ASCII ones
 * are copied in order. Every other code point is then added in rising order as a variable-length
 * delta. The digits of each delta depend on a bias that adapt recomputes after every insertion.
 * asciiLabel carries n, delta and bias from one round to the next.
 */
#include "encoding/punycode.h"

#include <algorithm>
#include <vector>

#include "encoding/utf8.h"

namespace {

constexpr char32_t kBase = 36;
constexpr char32_t kTMin = 1;
constexpr char32_t kTMax = 26;
constexpr char32_t kSkew = 38;
constexpr char32_t kDamp = 700;
constexpr char32_t kInitialBias = 72;
constexpr char32_t kInitialN = 0x80;

// Values 0–25 become 'a'–'z' and values 26–35 become '0'–'9'.
char digit(char32_t value) { return static_cast<char>(value < 26 ? 'a' + value : '0' + (value - 26)); }

char32_t adapt(char32_t delta, char32_t points, bool first) {
  delta = first ? delta / kDamp : delta / 2;
  delta += delta / points;
  char32_t k = 0;
  for (; delta > ((kBase - kTMin) * kTMax) / 2; k += kBase) delta /= kBase - kTMin;
  return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

// The variable-length integer of `q` for the current bias.
void appendNumber(std::string& out, char32_t q, char32_t bias) {
  for (char32_t k = kBase;; k += kBase) {
    // The threshold of this digit position is kTMin while k is at or below the bias, kTMax from
    // bias + kTMax upward, and k - bias in between; a value below it is the last digit.
    const char32_t t = k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
    if (q < t) break;
    out += digit(t + (q - t) % (kBase - t));
    q = (q - t) / (kBase - t);
  }
  out += digit(q);
}

std::optional<std::vector<char32_t>> codePoints(std::string_view text) {
  std::vector<char32_t> points;
  while (!text.empty()) {
    char32_t code = 0;
    const std::size_t length = decodeUtf8(text, code);
    if (length == 0) return std::nullopt;
    points.push_back(code);
    text.remove_prefix(length);
  }
  return points;
}

}  // namespace

std::optional<std::string> asciiLabel(std::string_view utf8Label) {
  if (std::all_of(utf8Label.begin(), utf8Label.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return std::string(utf8Label);
  }
  const std::optional<std::vector<char32_t>> input = codePoints(utf8Label);
  if (!input) return std::nullopt;
  std::string out;
  for (const char32_t point : *input) {
    if (point < 0x80) out += static_cast<char>(point);
  }
  const std::size_t basic = out.size();
  // The '-' separator is written only when at least one basic character was copied.
  if (basic > 0) out += '-';
  char32_t n = kInitialN;
  char32_t delta = 0;
  char32_t bias = kInitialBias;
  for (std::size_t handled = basic; handled < input->size();) {
    char32_t next = 0x10FFFF;
    for (const char32_t point : *input) {
      if (point >= n) next = std::min(next, point);
    }
    // Each step of n counts once for every code point already handled, hence the factor handled +
    // 1. For "bü": (0xFC - 0x80) * 2 = 248, and the 'b' below n then raises it to 249.
    delta += (next - n) * static_cast<char32_t>(handled + 1);
    n = next;
    for (const char32_t point : *input) {
      if (point < n) ++delta;
      if (point != n) continue;
      appendNumber(out, delta, bias);
      bias = adapt(delta, static_cast<char32_t>(handled + 1), handled == basic);
      delta = 0;
      ++handled;
    }
    ++delta;
    ++n;
  }
  return "xn--" + out;
}
