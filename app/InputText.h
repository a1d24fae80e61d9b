#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What a person typed on the command line or in a script: numbers read strictly, and text shown back
// safely in messages.
//
// Numbers as the command line and the automation script write them: plain decimal (`12`, `-0.5`,
// `2.5e3`, an optional leading `+`), read over the whole token, so "1x", " 1" or "1" followed by a
// NUL byte are not numbers. No hexadecimal, no NaN, no infinity.
enum class NumberFault {
  None,
  NotANumber,
  OutOfRange,  // a number, but outside the allowed range (or past what a double holds)
  TooSmall,    // non-zero but closer to 0 than a float holds as a normal value
};

NumberFault parseWhole(std::string_view text, int64_t min, int64_t max, int64_t& out);
NumberFault parseWhole(std::string_view text, uint64_t& out);  // the whole uint64_t range
NumberFault parseDecimal(std::string_view text, double min, double max, double& out);

// "from 0 to 86400" for messages: the bounds in plain decimal.
std::string rangeText(double min, double max);
std::string rangeText(int64_t min, int64_t max);
// A word for a refused token after "not '...'": empty, or " (too close to 0; write 0)".
std::string faultNote(NumberFault fault);

// Text as it is shown in a message: control and non-UTF-8 bytes as \xNN, and cut after about
// `limit` bytes with an ellipsis and the full length.
std::string echoText(std::string_view text, size_t limit = 200);
