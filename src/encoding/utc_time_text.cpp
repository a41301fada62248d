/*
 * Converts between moments and UTC text. utcTimeText splits seconds into days and a second of the
 * day, and civilFromDays turns the days into a date. xmlDateTimeSeconds reads the fields through
 * digitsAt and takes, each of which moves a shared cursor only on success. zoneOffset reads the
 * zone last and must reach the end of the text. utcSeconds builds the result through daysFromCivil
 * and subtracts the zone offset.
 */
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
  // Counts days from 0000-03-01 instead of 1970-01-01, so each era of 146097 days (400 years)
  // starts on a March 1.
  days += 719468;
  // Floor division: for negative days the subtraction makes the quotient round down instead of
  // toward zero.
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months are counted from March so that a leap day falls at the end of the year; dayOfYear 0
  // gives shiftedMonth 0, which becomes month 3.
  const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
  const unsigned day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  const unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  // January and February belong to the next calendar year of a March-based year, hence the + 1.
  return {static_cast<long long>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// The days from 1970-01-01 to a proleptic Gregorian date (the inverse of civilFromDays).
long long daysFromCivil(long long year, unsigned month, unsigned day) {
  // Moves January and February into the previous March-based year, as civilFromDays does.
  year -= month <= 2 ? 1 : 0;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

// The number of `digits` digits at `at`, moving past them; nothing when they are not all there.
std::optional<unsigned> digitsAt(std::string_view text, std::size_t& at, std::size_t digits) {
  // Fails without moving `at` when the text is too short or holds a non-digit.
  if (at + digits > text.size()) return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  at += digits;
  return value;
}

bool takes(std::string_view text, std::size_t& at, char expected) {
  if (at >= text.size() || text[at] != expected) return false;
  ++at;
  return true;
}

// The zone's offset east of UTC in seconds: "Z", "+hh:mm", "-hh:mm" or nothing (UTC).
std::optional<long long> zoneOffset(std::string_view text, std::size_t& at) {
  if (at == text.size()) return 0;
  // A 'Z' is accepted only as the last character of the text.
  if (takes(text, at, 'Z')) return at == text.size() ? std::optional<long long>(0) : std::nullopt;
  // Safe to index because the check above has already returned at the end of the text.
  const bool east = text[at] == '+';
  if (!takes(text, at, '+') && !takes(text, at, '-')) return std::nullopt;
  const auto hours = digitsAt(text, at, 2);
  const bool colon = takes(text, at, ':');
  const auto minutes = digitsAt(text, at, 2);
  // An offset fails when it lacks two-digit hours, a colon or two-digit minutes, has hours above
  // 14 or minutes above 59, or leaves text after it.
  if (!hours || !colon || !minutes || *hours > 14 || *minutes > 59 || at != text.size()) return std::nullopt;
  const long long offset = *hours * 3600LL + *minutes * 60LL;
  return east ? offset : -offset;
}

}  // namespace

std::string utcTimeText(std::chrono::system_clock::time_point when) {
  const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
  // Floor division again: seconds = -1 gives days = -1 and secondOfDay = 86399, which is
  // 1969-12-31T23:59:59Z.
  const long long days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
  const long long secondOfDay = seconds - days * 86400;
  const CivilDate date = civilFromDays(days);
  char text[40];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", date.year, date.month, date.day,
                secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
  return text;
}

long long utcSeconds(long long year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second) {
  return daysFromCivil(year, month, day) * 86400 + hour * 3600LL + minute * 60LL + second;
}

std::optional<long long> xmlDateTimeSeconds(std::string_view text) {
  std::size_t at = 0;
  const auto year = digitsAt(text, at, 4);
  const bool dash1 = takes(text, at, '-');
  const auto month = digitsAt(text, at, 2);
  const bool dash2 = takes(text, at, '-');
  const auto day = digitsAt(text, at, 2);
  const bool t = takes(text, at, 'T');
  const auto hour = digitsAt(text, at, 2);
  const bool colon1 = takes(text, at, ':');
  const auto minute = digitsAt(text, at, 2);
  const bool colon2 = takes(text, at, ':');
  const auto second = digitsAt(text, at, 2);
  // A field that is missing or out of range gives nothing. The day is only bounded by 1–31,
  // whatever the month, and a second of 60 is accepted.
  if (!year || !month || !day || !hour || !minute || !second || !dash1 || !dash2 || !t || !colon1 || !colon2 ||
      *month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60) {
    return std::nullopt;
  }
  // Fraction digits must number at least one; they are skipped and do not change the whole seconds
  // returned.
  if (takes(text, at, '.')) {
    const std::size_t fraction = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == fraction) return std::nullopt;
  }
  const std::optional<long long> offset = zoneOffset(text, at);
  if (!offset) return std::nullopt;
  // The offset is east of UTC, so it is subtracted: "2008-02-26T10:41:07+01:00" gives the same
  // seconds as 09:41:07Z.
  return utcSeconds(*year, *month, *day, *hour, *minute, *second) - *offset;
}
