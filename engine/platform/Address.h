#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tx {

// An application identifier that may go into a store address: [A-Za-z0-9._]+, at most 255 bytes.
bool isPackageName(std::string_view name);

// The value of a query key in an address ("id" in "market://details?id=a.b"), if present.
std::optional<std::string> queryValue(std::string_view url, std::string_view key);

// Whether the system opener may be given this address: an http, https or market address made of
// plain address characters, whose query key "id" holds a package name (the game only opens store
// pages). On refusal `why` says what is wrong.
bool isOpenableAddress(std::string_view url, std::string* why = nullptr);

}  // namespace tx
