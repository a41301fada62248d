// The signing time's text, computed by the engine from the clock.
#include <gtest/gtest.h>

#include "encoding/utc_time_text.h"
#include "engine/signing_time.h"

namespace {

// The table covers the epoch, one second before it, the leap day of 2000 and the day after it, the
// last second of 1999, and dates past 2100 and 2200, where century leap rules matter.
TEST(SigningTime, CalendarEdges) {
  const struct {
    long long seconds;
    const char* text;
  } kMoments[] = {
      {0, "1970-01-01T00:00:00Z"},
      {-1, "1969-12-31T23:59:59Z"},
      {951782400, "2000-02-29T00:00:00Z"},
      {951868800, "2000-03-01T00:00:00Z"},
      {946684799, "1999-12-31T23:59:59Z"},
      {1709251199, "2024-02-29T23:59:59Z"},
      {1204018867, "2008-02-26T09:41:07Z"},
      {4107542400, "2100-03-01T00:00:00Z"},
      {7258118400, "2200-01-01T00:00:00Z"},
  };
  for (const auto& moment : kMoments) {
    EXPECT_EQ(utcTimeText(std::chrono::system_clock::time_point(std::chrono::seconds(moment.seconds))),
              moment.text);
  }
}

TEST(SigningTime, NowHasTheFormXadesWants) {
  const std::string now = signingTimeNow();
  // Twenty characters is YYYY-MM-DDTHH:MM:SSZ, so index 4 is the date's first dash and index 10
  // the T, with no fractional seconds or offset.
  ASSERT_EQ(now.size(), 20u);
  EXPECT_EQ(now[4], '-');
  EXPECT_EQ(now[10], 'T');
  EXPECT_EQ(now.back(), 'Z');
}

}  // namespace
