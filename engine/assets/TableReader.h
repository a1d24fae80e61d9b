#pragma once
#include <cstddef>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/DataAsset.h"

namespace tx {

// The column types a table row may hold.
enum class ColumnType { Int, Float, String, Bool, IntArray, FloatArray };

// "an int", "a float array", ... as used in error texts.
const char* columnTypeText(ColumnType type);

struct ColumnOptions {
  size_t minSize = 0;  // arrays: fewer elements than this is an error
  size_t maxSize = std::numeric_limits<size_t>::max();  // arrays: more elements than this is an error
  int min = std::numeric_limits<int>::min();  // ints and int-array elements: a value outside min..max
  int max = std::numeric_limits<int>::max();  // is an error
  bool unique = false;  // ints: two rows with the same value are an error
};

// The columns of one row type, in table order, each bound to the field it fills.
template <class Row>
class TableLayout {
 public:
  // Index order matches ColumnType.
  using Field = std::variant<int Row::*, float Row::*, std::string Row::*, bool Row::*, std::vector<int> Row::*,
                             std::vector<float> Row::*>;
  struct Column {
    std::string name;
    Field field;
    ColumnOptions options;
    ColumnType type() const { return static_cast<ColumnType>(field.index()); }
  };

  TableLayout& column(std::string name, int Row::*f, ColumnOptions o = {}) { return add(std::move(name), f, o); }
  TableLayout& column(std::string name, float Row::*f, ColumnOptions o = {}) { return add(std::move(name), f, o); }
  TableLayout& column(std::string name, std::string Row::*f, ColumnOptions o = {}) { return add(std::move(name), f, o); }
  TableLayout& column(std::string name, bool Row::*f, ColumnOptions o = {}) { return add(std::move(name), f, o); }
  TableLayout& column(std::string name, std::vector<int> Row::*f, ColumnOptions o = {}) {
    return add(std::move(name), f, o);
  }
  TableLayout& column(std::string name, std::vector<float> Row::*f, ColumnOptions o = {}) {
    return add(std::move(name), f, o);
  }

  // More rows than this is an error, found before any row is read.
  TableLayout& maxRows(size_t n) {
    maxRows_ = n;
    return *this;
  }
  size_t maxRows() const { return maxRows_; }

  const std::vector<Column>& columns() const { return columns_; }
  bool has(std::string_view name) const {
    for (const auto& c : columns_)
      if (c.name == name) return true;
    return false;
  }

 private:
  TableLayout& add(std::string name, Field f, ColumnOptions o) {
    columns_.push_back(Column{std::move(name), f, o});
    return *this;
  }
  std::vector<Column> columns_;
  size_t maxRows_ = std::numeric_limits<size_t>::max();
};

// The rows of a table, or the first error found (file, row and column named).
template <class Row>
struct TableResult {
  std::vector<Row> rows;
  std::string error;
  bool ok() const { return error.empty(); }
};

namespace table_detail {
// Each returns "" when the value fits, else the reason ("expected an int, found a string").
// The sizes apply to arrays, the value range to ints and int-array elements.
std::string read(const nlohmann::json& value, int& out, const ColumnOptions& options = {});
std::string read(const nlohmann::json& value, float& out, const ColumnOptions& options = {});
std::string read(const nlohmann::json& value, std::string& out, const ColumnOptions& options = {});
std::string read(const nlohmann::json& value, bool& out, const ColumnOptions& options = {});
std::string read(const nlohmann::json& value, std::vector<int>& out, const ColumnOptions& options = {});
std::string read(const nlohmann::json& value, std::vector<float>& out, const ColumnOptions& options = {});
// "a string", "an object", "null", ...
std::string describe(const nlohmann::json& value);
// The row array of the container, or null with `error` set.
const nlohmann::json* rowArray(const nlohmann::json& root, std::string_view label, std::string_view arrayField,
                               std::string& error);
std::string located(std::string_view label, size_t row, std::string_view column, std::string_view reason);
void warnUnknownColumn(std::string_view label, size_t row, std::string_view column);
}  // namespace table_detail

// Reads a table container `{"<arrayField>": [ {row}, ... ]}` checking every row against the layout:
// a missing column, a value of the wrong type, an array too short or too long, a value out of its
// range or a duplicate unique value stops the read with an error naming the file, the row index
// (from 0) and the column; more rows than the layout allows stops it before any row is read. A
// column the layout does not know is logged as a warning, once per column, and ignored.
template <class Row>
TableResult<Row> readTable(const nlohmann::json& root, std::string_view label, std::string_view arrayField,
                           const TableLayout<Row>& layout) {
  TableResult<Row> result;
  const nlohmann::json* rows = table_detail::rowArray(root, label, arrayField, result.error);
  if (!rows) return result;
  if (rows->size() > layout.maxRows()) {
    result.error = std::string(label) + ": row " + std::to_string(layout.maxRows()) + ": the table holds at most " +
                   std::to_string(layout.maxRows()) + " rows, found " + std::to_string(rows->size());
    return result;
  }

  std::set<std::string, std::less<>> warned;
  std::vector<std::map<int, size_t>> seen(layout.columns().size());
  result.rows.reserve(rows->size());
  for (size_t r = 0; r < rows->size(); ++r) {
    const nlohmann::json& cells = (*rows)[r];
    if (!cells.is_object()) {
      result.error = std::string(label) + ": row " + std::to_string(r) + ": expected an object, found " +
                     table_detail::describe(cells);
      result.rows.clear();
      return result;
    }
    Row row{};
    for (size_t c = 0; c < layout.columns().size(); ++c) {
      const auto& column = layout.columns()[c];
      auto cell = cells.find(column.name);
      std::string reason;
      if (cell == cells.end()) {
        reason = std::string("missing (expected ") + columnTypeText(column.type()) + ")";
      } else {
        reason = std::visit([&](auto field) { return table_detail::read(*cell, row.*field, column.options); },
                            column.field);
        if (reason.empty()) {
          if (auto* key = std::get_if<int Row::*>(&column.field); key && column.options.unique) {
            auto [it, fresh] = seen[c].emplace(row.**key, r);
            if (!fresh)
              reason = "duplicate value " + std::to_string(row.**key) + " (already in row " + std::to_string(it->second) +
                       ")";
          }
        }
      }
      if (!reason.empty()) {
        result.error = table_detail::located(label, r, column.name, reason);
        result.rows.clear();
        return result;
      }
    }
    for (const auto& [key, value] : cells.items()) {
      if (!layout.has(key) && warned.insert(key).second) table_detail::warnUnknownColumn(label, r, key);
    }
    result.rows.push_back(std::move(row));
  }
  return result;
}

template <class Row>
TableResult<Row> readTable(const DataAsset& asset, std::string_view arrayField, const TableLayout<Row>& layout) {
  return readTable(asset.json, asset.label(), arrayField, layout);
}

}  // namespace tx
