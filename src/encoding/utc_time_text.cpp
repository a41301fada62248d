#include "encoding/utc_time_text.h"

#include <cstdio>

namespace {

struct CivilDate {
  long long year;
  unsigned month, day;
};

// The proleptic Gregorian date `days` after 1970-01-01 (the standard days-to-civil
// computation over 400-year eras); written here because the C library's thread-safe UTC
// conversion has a different name on each platform.
CivilDate civilFromDays(long long days) {
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
  const unsigned day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  const unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  return {static_cast<long long>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

}  // namespace

std::string utcTimeText(std::chrono::system_clock::time_point when) {
  const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
  const long long days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
  const long long secondOfDay = seconds - days * 86400;
  const CivilDate date = civilFromDays(days);
  char text[40];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", date.year, date.month, date.day,
                secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
  return text;
}
