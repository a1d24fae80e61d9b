/*
 * Tells the game the date and time, and converts dates to and from seconds and text. The current
 * time comes either from the device's local clock or from a moment that was set, moved on by the
 * engine's real time. That choice lives in one static record shared by the WallClock methods. Date
 * arithmetic goes through a day count relative to 1970-01-01, with the two civil-date helpers as
 * inverses of each other.
 */
#include "engine/platform/WallClock.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/core/Clock.h"

namespace tx {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leapYear(y) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (H. Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last. For 1970-01-01 this gives y 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 +
  // 135080 - 719468 is day 0.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down; that keeps
  // yoe within 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365, so that the last day of a leap year does not
  // spill into the next year.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts from March: 0 is March, 9 is December, 10 is January. The last two months move the
  // year on by one below.
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Exactly `count` digits from `pos`, as a number.
bool digits(std::string_view text, size_t pos, size_t count, int& out) {
  if (pos + count > text.size()) return false;
  int v = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  out = v;
  return true;
}

DateTime deviceNow() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&t, &local)) return {};
  // tm_sec can be 60 in a leap second, which isValid would refuse.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     std::min(local.tm_sec, 59)};
}

struct SetMoment {
  bool on = false;
  int64_t seconds = 0;    // the moment given, on the calendar
  double realAnchor = 0;  // the engine's real time when it was given
};
SetMoment& setMoment() {
  static SetMoment m;
  return m;
}

}  // namespace

bool isValid(const DateTime& t) {
  // The month is checked before daysInMonth runs, because that indexes its table with m - 1.
  return t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
         t.day <= daysInMonth(t.year, t.month) && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 &&
         t.minute <= 59 && t.second >= 0 && t.second <= 59;
}

int64_t toSeconds(const DateTime& t) {
  return daysFromCivil(t.year, t.month, t.day) * kSecondsPerDay + t.hour * 3600 + t.minute * 60 + t.second;
}

DateTime fromSeconds(int64_t seconds) {
  int64_t days = seconds / kSecondsPerDay;
  int64_t rest = seconds % kSecondsPerDay;
  // Brings a time before 1970 back into its day: -1 gives days 0 and rest -1, which become day -1
  // and 86399, that is 1969-12-31T23:59:59.
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  DateTime t;
  civilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

std::optional<DateTime> parseDateTime(std::string_view text) {
  DateTime t;
  // The three accepted lengths are date, date with minutes, and date with seconds. Checking them
  // first keeps the fixed positions read below inside the text.
  if (text.size() != 10 && text.size() != 16 && text.size() != 19) return std::nullopt;
  if (!digits(text, 0, 4, t.year) || text[4] != '-' || !digits(text, 5, 2, t.month) || text[7] != '-' ||
      !digits(text, 8, 2, t.day))
    return std::nullopt;
  if (text.size() > 10) {
    if (text[10] != 'T' || !digits(text, 11, 2, t.hour) || text[13] != ':' || !digits(text, 14, 2, t.minute))
      return std::nullopt;
    if (text.size() == 19 && (text[16] != ':' || !digits(text, 17, 2, t.second))) return std::nullopt;
  }
  if (!isValid(t)) return std::nullopt;
  return t;
}

std::string formatDateTime(const DateTime& t) {
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", t.year, t.month, t.day, t.hour, t.minute,
                     t.second);
}

DateTime WallClock::now() {
  SetMoment& m = setMoment();
  if (!m.on) return deviceNow();
  const double real = clock().realtimeSinceStartup;
  // A fresh engine starts its real time again: the moment goes on from there.
  if (real < m.realAnchor) m.realAnchor = real;
  // Only whole seconds count: set at real time 12.4 and read at 15.1, the clock shows the moment
  // plus 2.
  return fromSeconds(m.seconds + static_cast<int64_t>(std::floor(real - m.realAnchor)));
}

void WallClock::set(const DateTime& moment) {
  SetMoment& m = setMoment();
  m.on = true;
  m.seconds = toSeconds(moment);
  m.realAnchor = clock().realtimeSinceStartup;
}

void WallClock::useDevice() { setMoment() = {}; }

bool WallClock::isSet() { return setMoment().on; }

}  // namespace tx
