#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// A moment to the second in UTC, "2008-02-26T09:41:07Z".
std::string utcTimeText(std::chrono::system_clock::time_point when);

// Seconds since 1970-01-01T00:00:00Z of a civil time in UTC (the proleptic Gregorian calendar).
long long utcSeconds(long long year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second);

// The moment an xsd:dateTime names ("2008-02-26T09:41:07Z", with fractions of a second or an
// offset such as "+01:00"; without a zone it is read as UTC), in seconds since 1970; nothing
// when the text is no such time.
std::optional<long long> xmlDateTimeSeconds(std::string_view text);
