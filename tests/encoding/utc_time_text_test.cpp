// UTC times as the product writes them, and xsd:dateTime texts as signatures carry them.
#include "encoding/utc_time_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Each time is written with utcTimeText and read back with xmlDateTimeSeconds to the same second
// count, including zero and a negative time. One text is also compared literally.
TEST(UtcTimeText, WrittenToTheSecondAndReadBack) {
  for (const long long seconds : {0LL, 951782400LL /* 2000-02-29 */, 1797120000LL, -86400LL}) {
    const std::string text = utcTimeText(std::chrono::system_clock::time_point(std::chrono::seconds(seconds)));
    EXPECT_EQ(xmlDateTimeSeconds(text), seconds) << text;
  }
  EXPECT_EQ(utcTimeText(std::chrono::system_clock::time_point(std::chrono::seconds(951782400))), "2000-02-29T00:00:00Z");
}

// A text and the seconds it should read as, or nullopt where it must be refused.
struct DateTimeCase {
  const char* text;
  std::optional<long long> seconds;
};

void PrintTo(const DateTimeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class XmlDateTimes : public testing::TestWithParam<DateTimeCase> {};

TEST_P(XmlDateTimes, ReadAsSecondsInUtc) { EXPECT_EQ(xmlDateTimeSeconds(GetParam().text), GetParam().seconds); }

constexpr long long kNoonOf20261213 = 1797163200;  // 2026-12-13T12:00:00Z

// An offset is subtracted, so 13:30:00+01:30 and 07:00:00-05:00 both read as the same noon. A
// missing zone reads as UTC, and fractions are dropped. Refused are a space for T, month 13,
// missing seconds, a dot with no digits, a one-digit offset hour, a trailing space and empty text.
INSTANTIATE_TEST_SUITE_P(
    Table, XmlDateTimes,
    testing::Values(DateTimeCase{"2026-12-13T12:00:00Z", kNoonOf20261213},
                    DateTimeCase{"2026-12-13T12:00:00", kNoonOf20261213},
                    DateTimeCase{"2026-12-13T12:00:00.250Z", kNoonOf20261213},
                    DateTimeCase{"2026-12-13T13:30:00+01:30", kNoonOf20261213},
                    DateTimeCase{"2026-12-13T07:00:00-05:00", kNoonOf20261213},
                    DateTimeCase{"2026-12-13 12:00:00Z", std::nullopt}, DateTimeCase{"2026-13-13T12:00:00Z", std::nullopt},
                    DateTimeCase{"2026-12-13T12:00Z", std::nullopt}, DateTimeCase{"2026-12-13T12:00:00.Z", std::nullopt},
                    DateTimeCase{"2026-12-13T12:00:00+1:00", std::nullopt},
                    DateTimeCase{"2026-12-13T12:00:00Z ", std::nullopt}, DateTimeCase{"", std::nullopt}));

}  // namespace
