/*
 * Turns parsed JSON values into the typed fields of a table row and words the errors for values
 * that do not fit. Failures travel as returned text: an empty string means the value was stored,
 * anything else is the reason. The header's `readTable` first gets the row array from `rowArray`,
 * then picks a `read` overload by the column's field type, and wraps a reason with `located` to
 * name the row and column. Only unknown members and columns go to the log; they do not stop the
 * read.
 */
#include "engine/assets/TableReader.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace tx {

const char* columnTypeText(ColumnType type) {
  switch (type) {
    case ColumnType::Int: return "an int";
    case ColumnType::Float: return "a float";
    case ColumnType::String: return "a string";
    case ColumnType::Bool: return "a bool";
    case ColumnType::IntArray: return "an int array";
    case ColumnType::FloatArray: return "a float array";
  }
  // Reached only by a value outside the enum. The switch has no default, so compilers that check
  // switches can point out an enumerator added without its text.
  return "a value";
}

namespace table_detail {

using nlohmann::json;

// Signed and unsigned integers share one text, because the parser's choice between them depends
// only on the sign of the number. The default covers the library's binary and discarded kinds.
std::string describe(const json& value) {
  switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a bool";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an int";
    case json::value_t::number_float: return "a float";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "an unreadable value";
  }
}

namespace {
std::string expected(ColumnType type, const json& value) {
  return std::string("expected ") + columnTypeText(type) + ", found " + describe(value);
}

// A limit left at the end of the int range counts as not set and is kept out of the text. With min
// 1 and max unset, 0 gives "0 is out of range (at least 1)".
std::string outOfRange(int v, const ColumnOptions& o) {
  if (v >= o.min && v <= o.max) return {};
  if (o.max == std::numeric_limits<int>::max()) return fmt::format("{} is out of range (at least {})", v, o.min);
  if (o.min == std::numeric_limits<int>::min()) return fmt::format("{} is out of range (at most {})", v, o.max);
  return fmt::format("{} is out of range ({} to {})", v, o.min, o.max);
}

// A wrong kind or size leaves `out` untouched, but a bad element leaves it partly filled: [1, "a"]
// fails with "element 1: expected an int, found a string" while `out` holds 1. Callers must drop
// the value when a reason comes back.
template <class T>
std::string readArray(const json& value, std::vector<T>& out, ColumnType arrayType, const ColumnOptions& o) {
  if (!value.is_array()) return expected(arrayType, value);
  if (value.size() < o.minSize)
    return fmt::format("expected at least {} elements, found {}", o.minSize, value.size());
  if (value.size() > o.maxSize)
    return fmt::format("expected at most {} elements, found {}", o.maxSize, value.size());
  out.clear();
  out.reserve(value.size());
  // Each element takes the column's value range; the sizes are the array's own.
  ColumnOptions element;
  element.min = o.min;
  element.max = o.max;
  for (size_t i = 0; i < value.size(); ++i) {
    T e{};
    std::string reason = read(value[i], e, element);
    if (!reason.empty()) return "element " + std::to_string(i) + ": " + reason;
    out.push_back(e);
  }
  return {};
}
}  // namespace

// The unsigned test must come first, since `is_number_integer` is also true for unsigned values.
// Read as int64, 18446744073709551615 would turn into -1 and pass as an int.
std::string read(const json& value, int& out, const ColumnOptions& o) {
  if (value.is_number_unsigned()) {
    auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
      return fmt::format("expected an int, found {} (out of range)", v);
    out = static_cast<int>(v);
    // `out` is already written when the range check fails, so the returned reason decides, not the
    // field.
    return outOfRange(out, o);
  }
  if (value.is_number_integer()) {
    auto v = value.get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
      return fmt::format("expected an int, found {} (out of range)", v);
    out = static_cast<int>(v);
    return outOfRange(out, o);
  }
  return expected(ColumnType::Int, value);
}

// Integers are accepted too, so 3 reads as 3.0f, while an int column refuses 3.0. The column's min
// and max are not applied here.
std::string read(const json& value, float& out, const ColumnOptions&) {
  if (!value.is_number()) return expected(ColumnType::Float, value);
  double v = value.get<double>();
  // Checked as a double before narrowing, because converting a value beyond float's range, such as
  // 1e39, is undefined.
  if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
    return fmt::format("expected a float, found {} (out of range)", v);
  out = static_cast<float>(v);
  return {};
}

std::string read(const json& value, std::string& out, const ColumnOptions&) {
  if (!value.is_string()) return expected(ColumnType::String, value);
  out = value.get<std::string>();
  return {};
}

std::string read(const json& value, bool& out, const ColumnOptions&) {
  if (!value.is_boolean()) return expected(ColumnType::Bool, value);
  out = value.get<bool>();
  return {};
}

std::string read(const json& value, std::vector<int>& out, const ColumnOptions& options) {
  return readArray<int>(value, out, ColumnType::IntArray, options);
}

std::string read(const json& value, std::vector<float>& out, const ColumnOptions& options) {
  return readArray<float>(value, out, ColumnType::FloatArray, options);
}

// The result points into `root`, which must outlive it and stay unchanged. An empty array is a
// valid table without rows.
const json* rowArray(const json& root, std::string_view label, std::string_view arrayField, std::string& error) {
  if (!root.is_object()) {
    error = fmt::format("{}: expected an object holding the array \"{}\", found {}", label, arrayField, describe(root));
    return nullptr;
  }
  auto it = root.find(arrayField);
  if (it == root.end()) {
    error = fmt::format("{}: the array \"{}\" is missing", label, arrayField);
    return nullptr;
  }
  if (!it->is_array()) {
    error = fmt::format("{}: \"{}\": expected an array of rows, found {}", label, arrayField, describe(*it));
    return nullptr;
  }
  for (const auto& [key, value] : root.items()) {
    if (key != arrayField) Log::warning(fmt::format("{}: unknown member \"{}\" ignored", label, key));
  }
  return &*it;
}

std::string located(std::string_view label, size_t row, std::string_view column, std::string_view reason) {
  return fmt::format("{}: row {}, column \"{}\": {}", label, row, column, reason);
}

// Logs on every call; `readTable` remembers the names already warned about, so `row` is the first
// row with that column.
void warnUnknownColumn(std::string_view label, size_t row, std::string_view column) {
  Log::warning(located(label, row, column, "unknown column, ignored"));
}

}  // namespace table_detail
}  // namespace tx
