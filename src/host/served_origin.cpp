/*
 * Checks an origin by hand: the scheme prefix, then the host and an optional port, where https
 * needs a host name made of dot-separated labels and http accepts only the two local hosts.
 */
#include "host/served_origin.h"

namespace {

constexpr std::string_view kHttps = "https://";
constexpr std::string_view kHttp = "http://";
constexpr std::size_t kMaxHostLength = 253;
constexpr std::size_t kMaxLabelLength = 63;

bool isLabelCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

bool isHostName(std::string_view host) {
  if (host.empty() || host.size() > kMaxHostLength) return false;
  std::size_t labelStart = 0;
  // The loop runs one past the end, so the last label is measured as if a dot followed it; an
  // empty label, from a leading, trailing or doubled dot, fails.
  for (std::size_t i = 0; i <= host.size(); ++i) {
    if (i < host.size() && host[i] != '.') {
      if (!isLabelCharacter(host[i])) return false;
      continue;
    }
    const std::size_t length = i - labelStart;
    if (length == 0 || length > kMaxLabelLength) return false;
    labelStart = i + 1;
  }
  return true;
}

// Digits without a leading zero, 1 to 65535; a browser leaves the scheme's default port out.
bool isPort(std::string_view port, std::string_view defaultPort) {
  // At most five digits keeps value from overflowing: 99999 passes the length test and fails the
  // 65535 bound; "443" on https fails as the default port.
  if (port.empty() || port.size() > 5 || port[0] == '0' || port == defaultPort) return false;
  unsigned long value = 0;
  for (const char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned long>(c - '0');
  }
  return value <= 65535;
}

bool isHostAndPort(std::string_view rest, std::string_view defaultPort, bool developmentOnly) {
  // Without a colon, npos makes host the whole rest; a second colon falls into the port and fails
  // its digit test, and a slash fails either part.
  const std::size_t colon = rest.find(':');
  const std::string_view host = rest.substr(0, colon);
  if (colon != std::string_view::npos && !isPort(rest.substr(colon + 1), defaultPort)) return false;
  if (developmentOnly) return host == "localhost" || host == "127.0.0.1";
  return isHostName(host);
}

}  // namespace

bool isServedOrigin(std::string_view origin) {
  if (origin.substr(0, kHttps.size()) == kHttps) return isHostAndPort(origin.substr(kHttps.size()), "443", false);
  if (origin.substr(0, kHttp.size()) == kHttp) return isHostAndPort(origin.substr(kHttp.size()), "80", true);
  return false;
}
