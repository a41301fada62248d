/*
 * Shortens an origin to one line of the caller's width by cutting the front of its host and
 * keeping the registrable domain, and breaks text into lines where it cannot be shortened enough.
 * splitOrigin divides the origin; registrableDomainStart gives the part to keep; joined builds
 * each candidate, which the caller's fits measures. The result depends on nothing but that
 * predicate.
 */
#include "ui/origin_elision.h"

#include <vector>

#include "ui/registrable_domain.h"

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

struct OriginParts {
  std::string_view scheme;  // with "://"
  std::string_view host;
  std::string_view port;  // with ':', or empty
};

OriginParts splitOrigin(std::string_view origin) {
  const std::size_t separator = origin.find("://");
  const std::size_t hostStart = separator == std::string_view::npos ? 0 : separator + 3;
  const std::size_t colon = origin.find(':', hostStart);
  const std::size_t hostEnd = colon == std::string_view::npos ? origin.size() : colon;
  return {origin.substr(0, hostStart), origin.substr(hostStart, hostEnd - hostStart), origin.substr(hostEnd)};
}

// Where the label before the one at `start` begins (0 when there is none).
std::size_t previousLabelStart(std::string_view host, std::size_t start) {
  // A label at `start` has its dot at start - 1, so the search for the previous dot begins at
  // start - 2. In "a.b.example.com", 4 gives 2, and 2 gives 0.
  if (start < 2) return 0;
  const std::size_t dot = host.rfind('.', start - 2);
  return dot == std::string_view::npos ? 0 : dot + 1;
}

std::string joined(const OriginParts& parts, std::string_view head, std::string_view tail) {
  std::string text(parts.scheme);
  text.append(head).append(kEllipsis).append(tail).append(parts.port);
  return text;
}

// The bytes of the UTF-8 character that `lead` begins.
std::size_t utf8Length(char lead) {
  const auto byte = static_cast<unsigned char>(lead);
  // Continuation bytes (below 0xC0) count as 1, so a misplaced one still moves the loop forward.
  return byte < 0xC0 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
}

// Greedy lines of `text`, broken after dots; a piece wider than a line is broken where it must.
std::string brokenIntoLines(std::string_view text, const FitsOnLine& fits) {
  std::vector<std::string_view> pieces;
  // Each piece keeps its trailing dot: "a.b.example.com" gives "a.", "b.", "example." and "com".
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t dot = text.find('.', start);
    const std::size_t end = dot == std::string_view::npos ? text.size() : dot + 1;
    pieces.push_back(text.substr(start, end - start));
    start = end;
  }
  std::string lines;
  std::string line;
  const auto endLine = [&] {
    if (!lines.empty()) lines += '\n';
    lines += line;
    line.clear();
  };
  for (std::string_view piece : pieces) {
    if (!line.empty() && !fits(line + std::string(piece))) endLine();
    for (std::size_t at = 0; at < piece.size();) {
      const std::string_view character = piece.substr(at, utf8Length(piece[at]));
      // The check needs a nonempty line, so even a character that fits on no line is placed and
      // each line holds at least one.
      if (!line.empty() && !fits(line + std::string(character))) endLine();
      line += character;
      at += character.size();
    }
  }
  if (!line.empty()) endLine();
  return lines;
}

}  // namespace

std::string elideOrigin(std::string_view origin, const FitsOnLine& fits) {
  if (fits(origin)) return std::string(origin);
  const OriginParts parts = splitOrigin(origin);
  const std::optional<std::size_t> registrable = registrableDomainStart(parts.host);
  // No registrable name to keep (an address, a public suffix), or no middle to leave out.
  if (!registrable || *registrable == 0) return brokenIntoLines(origin, fits);
  std::size_t tailStart = *registrable;
  const std::string shortest = joined(parts, {}, parts.host.substr(tailStart));
  if (!fits(shortest)) return brokenIntoLines(shortest, fits);
  // Widens the kept tail a label at a time while it still fits. In "a.b.example.com" it tries
  // "b.example.com" next, and it never reaches 0, which would leave nothing to cut.
  for (std::size_t wider = previousLabelStart(parts.host, tailStart);
       wider > 0 && fits(joined(parts, {}, parts.host.substr(wider)));
       wider = previousLabelStart(parts.host, wider)) {
    tailStart = wider;
  }
  const std::string_view tail = parts.host.substr(tailStart);
  std::size_t headLength = 0;
  while (headLength < tailStart && fits(joined(parts, parts.host.substr(0, headLength + 1), tail))) ++headLength;
  return joined(parts, parts.host.substr(0, headLength), tail);
}
