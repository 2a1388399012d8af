// DTDWhite: the white space of DTD text (space, tab, CR, LF: the bytes the byte strings'
// white-space searches take) and byte searches over plain byte views, for the parse's hot
// paths that read a declaration's text without making strings of its pieces.
#pragma once

#include <cstddef>
#include <string_view>

namespace DTDWhite {

inline constexpr bool IsWhite(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline bool HasNonWhite(std::string_view v) noexcept {
  for (const char c : v)
    if (!IsWhite(c)) return true;
  return false;
}

inline bool HasWhite(std::string_view v) noexcept {
  for (const char c : v)
    if (IsWhite(c)) return true;
  return false;
}

// v from its first byte that is not white.
inline std::string_view TrimStart(std::string_view v) noexcept {
  std::size_t b = 0;
  while (b < v.size() && IsWhite(v[b])) ++b;
  return v.substr(b);
}

// v without the white space at either end.
inline std::string_view Trim(std::string_view v) noexcept {
  std::size_t b = 0, e = v.size();
  while (b < e && IsWhite(v[b])) ++b;
  while (e > b && IsWhite(v[e - 1])) --e;
  return v.substr(b, e - b);
}

// The first byte of v from from on that is one of the bytes of set; npos when none. (The
// standard find_first_of looks each byte up in set with a call of its own.)
inline std::size_t FindAny(std::string_view v, std::string_view set, std::size_t from = 0) noexcept {
  for (std::size_t i = from; i < v.size(); ++i)
    for (const char c : set)
      if (v[i] == c) return i;
  return std::string_view::npos;
}

// The last byte of v that is one of the bytes of set; npos when none.
inline std::size_t FindLastAny(std::string_view v, std::string_view set) noexcept {
  for (std::size_t i = v.size(); i-- > 0;)
    for (const char c : set)
      if (v[i] == c) return i;
  return std::string_view::npos;
}

}  // namespace DTDWhite
