#include "ui/registrable_domain.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "encoding/punycode.h"
#include "ui/public_suffix_rules.h"

namespace {

// A rule in the ASCII form hosts come in: each non-ASCII label as "xn--…".
std::string asciiRule(std::string_view rule) {
  std::string ascii;
  for (std::size_t start = 0; start <= rule.size();) {
    const std::size_t dot = std::min(rule.find('.', start), rule.size());
    const std::optional<std::string> label = asciiLabel(rule.substr(start, dot - start));
    if (!label) return {};
    if (!ascii.empty()) ascii += '.';
    ascii += *label;
    start = dot + 1;
  }
  return ascii;
}

// The rules as written ("com.pl", "*.ck", "!www.ck"), read once.
const std::unordered_set<std::string>& rules() {
  static const std::unordered_set<std::string> parsed = [] {
    std::unordered_set<std::string> set;
    const std::string_view text = kPublicSuffixRules;
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      if (end > start) set.insert(asciiRule(text.substr(start, end - start)));
      start = end + 1;
    }
    return set;
  }();
  return parsed;
}

bool isIpAddress(std::string_view host) {
  if (!host.empty() && host.front() == '[') return true;
  const std::size_t lastDot = host.rfind('.');
  const std::string_view last = lastDot == std::string_view::npos ? host : host.substr(lastDot + 1);
  // A last label of digits alone is no name: WHATWG URLs read such a host as an IPv4 address.
  return !last.empty() && std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Where the public suffix of `host` begins, by the prevailing rule (the default rule "*": the
// last label).
std::size_t publicSuffixStart(std::string_view host) {
  const auto& known = rules();
  for (std::size_t start = 0; start < host.size();) {
    const std::string_view candidate = host.substr(start);
    const std::size_t dot = candidate.find('.');
    const std::string_view parent = dot == std::string_view::npos ? std::string_view() : candidate.substr(dot + 1);
    if (known.count("!" + std::string(candidate)) > 0) return start + dot + 1;
    if (known.count(std::string(candidate)) > 0 || (!parent.empty() && known.count("*." + std::string(parent)) > 0)) {
      return start;
    }
    if (dot == std::string_view::npos) return start;
    start += dot + 1;
  }
  return host.size();
}

}  // namespace

std::optional<std::size_t> registrableDomainStart(std::string_view host) {
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  if (host.empty() || isIpAddress(host)) return std::nullopt;
  const std::size_t suffix = publicSuffixStart(host);
  if (suffix < 2) return std::nullopt;  // the host is its public suffix
  const std::size_t dot = host.rfind('.', suffix - 2);
  return dot == std::string_view::npos ? 0 : dot + 1;
}
