// The framework's date object: a local calendar date and time held to the
// second. TotalSeconds counts local wall-clock seconds from 1 January 1904
// 00:00. Setting a field past its range carries into the next field, as
// setting Day to 32 of January gives 1 February.
#pragma once

#include <ctime>

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class Date : public RefObject {
 public:
  // The current local date and time.
  Date();
  // The given local date and time (fields may overflow; they are carried).
  Date(Integer year, Integer month, Integer day, Integer hour = 0, Integer minute = 0, Integer second = 0);
  // The local date and time of a POSIX time stamp.
  static Date FromUnixTime(std::time_t t);
  std::time_t ToUnixTime() const;

  Double TotalSeconds() const { return static_cast<Double>(total_); }
  void SetTotalSeconds(Double seconds);

  Integer Year() const { return year_; }
  Integer Month() const { return month_; }
  Integer Day() const { return day_; }
  Integer Hour() const { return hour_; }
  Integer Minute() const { return minute_; }
  Integer Second() const { return second_; }
  void SetYear(Integer v) { Set(v, month_, day_, hour_, minute_, second_); }
  void SetMonth(Integer v) { Set(year_, v, day_, hour_, minute_, second_); }
  void SetDay(Integer v) { Set(year_, month_, v, hour_, minute_, second_); }
  void SetHour(Integer v) { Set(year_, month_, day_, v, minute_, second_); }
  void SetMinute(Integer v) { Set(year_, month_, day_, hour_, v, second_); }
  void SetSecond(Integer v) { Set(year_, month_, day_, hour_, minute_, v); }

  // 1 = Sunday .. 7 = Saturday.
  Integer DayOfWeek() const;
  // 1 = 1 January.
  Integer DayOfYear() const;
  // Weeks start on Sunday; week 1 is the week that holds 1 January, so the
  // days of January before the first Sunday are week 1 and the last days of
  // December may be week 53 (or 54 in a leap year starting on Saturday).
  Integer WeekOfYear() const;

  // "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS".
  String SQLDate() const;
  String SQLDateTime() const;
  // The user's locale's forms: the short numeric date, the long date with the
  // names of weekday and month, and the times with and without seconds.
  String ShortDate() const;
  String LongDate() const;
  String ShortTime() const;
  String LongTime() const;

  // -1, 0 or +1 as this date lies before, at or after the other.
  Integer Compare(const Date& other) const {
    return total_ < other.total_ ? -1 : total_ > other.total_ ? 1 : 0;
  }
  bool operator==(const Date& other) const { return total_ == other.total_; }

 private:
  void Set(Int64 year, Int64 month, Int64 day, Int64 hour, Int64 minute, Int64 second);
  void FromTotal(Int64 total);
  String Format(const char* pattern) const;
  std::tm ToTm() const;

  Int64 total_ = 0;
  Integer year_ = 1904, month_ = 1, day_ = 1, hour_ = 0, minute_ = 0, second_ = 0;
};
