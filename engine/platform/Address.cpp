/*
 * Judges by text alone whether an address may be opened; nothing is fetched or launched here.
 * isOpenableAddress checks length, then characters, then the scheme prefix, and last takes the id
 * through queryValue and tests it with isPackageName. The first check that fails ends the call and
 * supplies the reason.
 */
#include "engine/platform/Address.h"

namespace tx {

namespace {

constexpr size_t kMaxPackageName = 255;
constexpr size_t kMaxAddress = 2048;

bool packageChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
}

// Unreserved and reserved address characters plus '%'; no spaces, quotes, angle brackets,
// backslashes or control characters.
bool addressChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '-': case '.': case '_': case '~': case ':': case '/': case '?': case '#': case '[': case ']':
    case '@': case '!': case '$': case '&': case '(': case ')': case '*': case '+': case ',': case ';':
    case '=': case '%':
      return true;
    default:
      return false;
  }
}

// Returns false every time, so a check can end with return refuse(...); a null why just drops the
// text.
bool refuse(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

}  // namespace

bool isPackageName(std::string_view name) {
  if (name.empty() || name.size() > kMaxPackageName) return false;
  for (char c : name)
    if (!packageChar(c)) return false;
  return true;
}

// Compares keys byte for byte and returns the first match undecoded: id=a%2Eb yields a%2Eb, which
// isPackageName then refuses for its percent sign.
std::optional<std::string> queryValue(std::string_view url, std::string_view key) {
  size_t q = url.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  std::string_view query = url.substr(q + 1);
  if (size_t hash = query.find('#'); hash != std::string_view::npos) query = query.substr(0, hash);
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    size_t eq = pair.find('=');
    // A key without '=' yields an empty string, while an absent key yields nullopt. Only the first
    // '=' splits, so id=a=b gives a=b.
    if (pair.substr(0, eq) == key) return std::string(eq == std::string_view::npos ? "" : pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

bool isOpenableAddress(std::string_view url, std::string* why) {
  if (url.empty()) return refuse(why, "empty address");
  if (url.size() > kMaxAddress) return refuse(why, "address longer than " + std::to_string(kMaxAddress) + " bytes");
  for (char c : url)
    if (!addressChar(c)) return refuse(why, "address holds a character that is not allowed");
  std::string_view scheme;
  if (url.starts_with("https://")) scheme = "https";
  else if (url.starts_with("http://")) scheme = "http";
  else if (url.starts_with("market://")) scheme = "market";
  else return refuse(why, "only http, https and market addresses are opened");

  std::optional<std::string> id = queryValue(url, "id");
  if (!id) return refuse(why, std::string(scheme) + " address without a package name (query key id)");
  if (!isPackageName(*id)) return refuse(why, "package name '" + *id + "' is not allowed");
  return true;
}

}  // namespace tx
