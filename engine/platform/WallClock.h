#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tx {

// A date and time of day on the device's calendar: its local time, with no zone and no leap seconds.
struct DateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const DateTime&) const = default;
};

// Whether the parts name a real moment: year 1..9999, month 1..12, a day its month has (leap years
// included), hour 0..23, minute and second 0..59.
bool isValid(const DateTime& t);
// Seconds since 1970-01-01T00:00:00 on the same calendar (negative before it), and back.
int64_t toSeconds(const DateTime& t);
DateTime fromSeconds(int64_t seconds);
// "2027-01-05" (its midnight), "2027-01-05T23:59" or "2027-01-05T23:59:00", read over the whole
// text; none for anything else, a date the calendar lacks (2027-02-29) included.
std::optional<DateTime> parseDateTime(std::string_view text);
// "2027-01-05T23:59:00".
std::string formatDateTime(const DateTime& t);

// The device's calendar clock, the one place the game reads the date from. It shows the local date
// and time, unless a run has set a moment (`--now`): from then on it shows that moment moved on by
// the engine's real time since it was set, whole seconds, so a scripted run sees midnight pass.
class WallClock {
 public:
  static DateTime now();
  static void set(const DateTime& moment);
  // Back to the device's own clock.
  static void useDevice();
  static bool isSet();
};

}  // namespace tx
