/*
 * Keeps a date as seconds from local midnight of 1904-01-01 in total_ and keeps the calendar
 * fields in step with it. Every setter goes through Set, which turns the fields into a second
 * count, and FromTotal splits that count back into fields, so overflowing fields carry.
 * DaysFromCivil and CivilFromDays count days from 1970-01-01, and kEpoch1904 shifts between the
 * two origins. Unix time and formatting go through std::tm in the local zone.
 */
#include "platform/runtime/Date.h"

#include <locale.h>

#include <cstdio>

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date, and back.
Int64 DaysFromCivil(Int64 y, Int64 m, Int64 d) {
  // Years are counted from March, so the leap day ends the year. Check with 1970-01-01: y 1969,
  // era 4, yoe 369, doy 306, doe 135080, and 4 × 146097 + 135080 − 719468 = 0.
  y -= m <= 2;
  const Int64 era = (y >= 0 ? y : y - 399) / 400;
  const Int64 yoe = y - era * 400;
  const Int64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const Int64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(Int64 z, Int64& y, Int64& m, Int64& d) {
  z += 719468;
  const Int64 era = (z >= 0 ? z : z - 146096) / 146097;
  const Int64 doe = z - era * 146097;
  const Int64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = yoe + era * 400;
  const Int64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const Int64 mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  y += m <= 2;
}

// Rounds toward negative infinity: FloorDiv(-1, 12) is -1, where -1 / 12 is 0.
Int64 FloorDiv(Int64 a, Int64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The day number of 1904-01-01, which is -24107 days from 1970.
const Int64 kEpoch1904 = DaysFromCivil(1904, 1, 1);
constexpr Int64 kDay = 86400;

}  // namespace

Date::Date() : Date(FromUnixTime(std::time(nullptr))) {}

Date::Date(Integer year, Integer month, Integer day, Integer hour, Integer minute, Integer second) {
  Set(year, month, day, hour, minute, second);
}

Date Date::FromUnixTime(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return Date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::tm Date::ToTm() const {
  std::tm tm{};
  tm.tm_year = year_ - 1900;
  tm.tm_mon = month_ - 1;
  tm.tm_mday = day_;
  tm.tm_hour = hour_;
  tm.tm_min = minute_;
  tm.tm_sec = second_;
  tm.tm_wday = DayOfWeek() - 1;
  tm.tm_yday = DayOfYear() - 1;
  // Leaves daylight saving to mktime, which decides it for the local zone.
  tm.tm_isdst = -1;
  return tm;
}

std::time_t Date::ToUnixTime() const {
  std::tm tm = ToTm();
  return std::mktime(&tm);
}

void Date::SetTotalSeconds(Double seconds) { FromTotal(static_cast<Int64>(seconds)); }

void Date::Set(Int64 year, Int64 month, Int64 day, Int64 hour, Int64 minute, Int64 second) {
  // Carry months into years first, then everything else through the day count.
  Int64 m0 = month - 1;
  // Month 13 of 2020 gives m0 12, so the year becomes 2021 and m0 becomes 0 (January). Month 0
  // gives 2019 and m0 11 (December). Day 32 of January then adds 31 days to 1 January and lands on
  // 1 February.
  year += FloorDiv(m0, 12);
  m0 -= FloorDiv(m0, 12) * 12;
  Int64 days = DaysFromCivil(year, m0 + 1, 1) + (day - 1) - kEpoch1904;
  FromTotal(days * kDay + hour * 3600 + minute * 60 + second);
}

void Date::FromTotal(Int64 total) {
  total_ = total;
  // Floor division keeps rest in 0..86399 before 1904: total -1 is day -1 at 23:59:59, which is 31
  // December 1903.
  Int64 days = FloorDiv(total, kDay);
  Int64 rest = total - days * kDay;
  Int64 y, m, d;
  CivilFromDays(days + kEpoch1904, y, m, d);
  year_ = static_cast<Integer>(y);
  month_ = static_cast<Integer>(m);
  day_ = static_cast<Integer>(d);
  hour_ = static_cast<Integer>(rest / 3600);
  minute_ = static_cast<Integer>(rest / 60 % 60);
  second_ = static_cast<Integer>(rest % 60);
}

Integer Date::DayOfWeek() const {
  // 1970-01-01 was a Thursday (5 when Sunday is 1).
  Int64 days = DaysFromCivil(year_, month_, day_);
  // The double modulo keeps the result in 1..7 for days before 1970.
  return static_cast<Integer>(((days + 4) % 7 + 7) % 7 + 1);
}

Integer Date::DayOfYear() const {
  return static_cast<Integer>(DaysFromCivil(year_, month_, day_) - DaysFromCivil(year_, 1, 1) + 1);
}

Integer Date::WeekOfYear() const {
  Integer firstWeekday = Date(year_, 1, 1).DayOfWeek();
  // When 1 January falls on a Saturday (7), 1 January gives (0 + 6) / 7 + 1 = 1 and Sunday 2
  // January gives 2.
  return (DayOfYear() - 1 + firstWeekday - 1) / 7 + 1;
}

String Date::SQLDate() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year_, month_, day_);
  return buf;
}

String Date::SQLDateTime() const {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s %02d:%02d:%02d", SQLDate().c_str(), hour_, minute_, second_);
  return buf;
}

String Date::Format(const char* pattern) const {
  std::tm tm = ToTm();
  // The user's time locale, without changing the process's own.
  locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (!loc) loc = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
  char buf[256];
  // strftime_l answers 0 when the result does not fit in 256 bytes, which gives an empty string.
  size_t n = strftime_l(buf, sizeof buf, pattern, &tm, loc);
  if (loc) freelocale(loc);
  return String(buf, n);
}

String Date::ShortDate() const { return Format("%x"); }
String Date::LongDate() const { return Format("%A, %B %-d, %Y"); }
String Date::ShortTime() const { return Format("%H:%M"); }
String Date::LongTime() const { return Format("%X"); }
