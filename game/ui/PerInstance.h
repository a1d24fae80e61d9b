#pragma once
#include <utility>

// A value that belongs to one component instance: a copy (an instantiated template) starts from
// the default again instead of sharing or repeating the original's state.
template <class T>
struct PerInstance {
  T value{};
  PerInstance() = default;
  explicit PerInstance(T v) : value(std::move(v)) {}
  PerInstance(const PerInstance&) {}
  PerInstance& operator=(const PerInstance&) { return *this; }
};
