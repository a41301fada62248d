// How a requesting page is named in a window of fixed width: whatever the host, its scheme,
// its registrable domain and its port are shown whole, and nothing is cut at the right.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/origin_elision.h"
#include "ui/registrable_domain.h"

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// A line of `width` characters, "…" counting as one.
FitsOnLine charactersPerLine(std::size_t width) {
  return [width](std::string_view text) {
    std::size_t characters = 0;
    for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return characters <= width;
  };
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

std::string withoutBreaks(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
  return text;
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

const std::string kLongLabel = std::string(57, 'q') + "-label";  // 63 characters

struct Case {
  std::string origin;
  std::size_t width;
  std::string shownStart;  // what the shown text begins with
  std::string shownEnd;    // the host's registrable domain and the port, at least
  bool elided;
  bool oneLine;
};

TEST(OriginElision, KeepsTheSchemeTheRegistrableDomainAndThePortWhole) {
  const std::string attacker =
      "https://login.mybank.example.com.secure-session-verification-0123456789abcdefghijkl.attacker.test";
  const std::string manyLabels = "https://a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r.s.t.u.v.w.x.y.z.bank.example.pl:8443";
  const std::string longLabels = "https://" + kLongLabel + "." + kLongLabel + "." + kLongLabel + ".example.com";
  const std::string wide = "https://" + kLongLabel + "." + kLongLabel + ":8443";
  const std::vector<Case> cases = {
      {"https://urzad.example", 80, "https://urzad.example", "urzad.example", false, true},
      {"http://127.0.0.1:8080", 80, "http://127.0.0.1:8080", "0.1:8080", false, true},
      {attacker, 75, "https://lo", "secure-session-verification-0123456789abcdefghijkl.attacker.test", true, true},
      {attacker, 40, "https://login.mybank.examp", "attacker.test", true, true},
      {manyLabels, 50, "https://a", ".y.z.bank.example.pl:8443", true, true},
      {"https://xn--urzd-5qa.xn--verylongpunycodelabel-abc123.xn--p1ai:9443", 40, "https://",
       "xn--verylongpunycodelabel-abc123.xn--p1ai:9443", true, false},
      {longLabels, 75, "https://qqq", "example.com", true, true},
      {wide, 60, "https://qqq", "-label:8443", false, false},
  };
  for (const Case& c : cases) {
    const std::string shown = elideOrigin(c.origin, charactersPerLine(c.width));
    const std::string joined = withoutBreaks(shown);
    EXPECT_EQ(joined.rfind(c.shownStart, 0), 0u) << c.origin << " -> " << shown;
    EXPECT_TRUE(endsWith(joined, c.shownEnd)) << c.origin << " -> " << shown;
    EXPECT_EQ(joined.find(kEllipsis) != std::string::npos, c.elided) << c.origin << " -> " << shown;
    EXPECT_EQ(shown.find('\n') == std::string::npos, c.oneLine) << c.origin << " -> " << shown;
    for (const std::string& line : linesOf(shown)) EXPECT_TRUE(charactersPerLine(c.width)(line)) << line;
    if (!c.elided) {
      EXPECT_EQ(joined, c.origin);
    }
  }
}

// Look-alikes under public suffixes of two labels: what stays is the name its owner registered.
TEST(OriginElision, KeepsTheRegistrableNameUnderTwoLabelSuffixes) {
  const std::string front = "https://login.mybank.com.pl.secure-session-" + std::string(40, '0') + ".";
  const std::string owner = "mybank-login-secure-authorisation-portal-0000";
  for (const std::string suffix : {"com.pl", "co.uk", "net.pl", "org.pl", "gov.pl"}) {
    const std::string origin = front + owner + "." + suffix;
    const std::string shown = elideOrigin(origin, charactersPerLine(72));
    EXPECT_NE(shown.find(kEllipsis), std::string::npos) << shown;
    EXPECT_TRUE(endsWith(shown, "\xE2\x80\xA6" + owner + "." + suffix) ||
                endsWith(shown, "." + owner + "." + suffix)) << shown;
    EXPECT_EQ(shown.find('\n'), std::string::npos) << shown;
  }
}

// Hosts with no registrable domain have nothing that could be cut for them: shown whole.
TEST(OriginElision, ShowsAddressesLocalNamesAndPublicSuffixesWhole) {
  for (const std::string origin : {"https://192.168.100.200:8443", "https://[2001:db8::1234:5678]:8443",
                                   "http://localhost:8080", "https://github.io", "https://com.pl"}) {
    const std::string shown = elideOrigin(origin, charactersPerLine(12));
    EXPECT_EQ(withoutBreaks(shown), origin) << shown;
    EXPECT_EQ(shown.find(kEllipsis), std::string::npos) << shown;
  }
}

struct Registrable {
  const char* host;
  const char* domain;  // null: none
};

// The Public Suffix List's kinds of rule: plain, two labels, wildcard, exception, private
// registries, internationalized labels (in the ASCII form an origin has).
TEST(RegistrableDomain, FollowsThePublicSuffixList) {
  const Registrable cases[] = {
      {"www.example.com", "example.com"},
      {"example.com", "example.com"},
      {"a.b.mybank.com.pl", "mybank.com.pl"},
      {"secure.bank.co.uk", "bank.co.uk"},
      {"urzad.gov.pl", "urzad.gov.pl"},
      {"a.b.example.ck", "b.example.ck"},  // *.ck: every name under ck is a suffix
      {"a.www.ck", "www.ck"},              // !www.ck: but www.ck is not
      {"attacker.github.io", "attacker.github.io"},
      {"x.y.attacker.test", "attacker.test"},  // no rule: the last label is the suffix
      {"bank.xn--55qx5d.cn", "bank.xn--55qx5d.cn"},  // 公司.cn
      {"www.example.com.", "example.com."},
      {"com.pl", nullptr},
      {"github.io", nullptr},
      {"localhost", nullptr},
      {"10.0.0.1", nullptr},
      {"[::1]", nullptr},
  };
  for (const Registrable& c : cases) {
    const std::string_view host = c.host;
    const std::optional<std::size_t> start = registrableDomainStart(host);
    if (c.domain == nullptr) {
      EXPECT_FALSE(start.has_value()) << c.host;
    } else {
      ASSERT_TRUE(start.has_value()) << c.host;
      EXPECT_EQ(host.substr(*start), c.domain) << c.host;
    }
  }
}

// Whatever is left out is one run from the middle of the host: what is shown is the start of
// the origin and its end, in order.
TEST(OriginElision, LeavesOutOneRunFromTheMiddleOfTheHost) {
  const std::string origin = "https://sub.domain.login.mybank.example.com.secure-verification.attacker.test:444";
  for (std::size_t width = 30; width < origin.size(); width += 7) {
    const std::string shown = elideOrigin(origin, charactersPerLine(width));
    const std::size_t cut = shown.find(kEllipsis);
    ASSERT_NE(cut, std::string::npos) << width;
    const std::string head = shown.substr(0, cut);
    const std::string tail = shown.substr(cut + kEllipsis.size());
    EXPECT_EQ(origin.rfind(head, 0), 0u) << shown;
    EXPECT_TRUE(endsWith(origin, tail)) << shown;
    EXPECT_TRUE(endsWith(tail, "attacker.test:444")) << shown;
    EXPECT_GE(head.size(), std::string("https://").size()) << shown;
  }
}

}  // namespace
