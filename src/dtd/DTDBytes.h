// DTDBytes: byte searches over plain byte views for the DTD parse's hot paths, which read a
// declaration's text without making strings of its pieces. A class of bytes is a ByteFlags
// table, so that a search looks each byte up once; white space is XML's.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/bytes/ByteFlags.h"

namespace DTDBytes {

// The first byte of v from from on that is in (or, with in false, not in) the class; npos
// when none.
inline std::size_t Find(std::string_view v, const ByteFlags& set, std::size_t from = 0,
                        bool in = true) noexcept {
  for (std::size_t i = from; i < v.size(); ++i)
    if (set.Has(v[i]) == in) return i;
  return std::string_view::npos;
}

// The last byte of v in the class; npos when none.
inline std::size_t FindLast(std::string_view v, const ByteFlags& set) noexcept {
  for (std::size_t i = v.size(); i-- > 0;)
    if (set.Has(v[i])) return i;
  return std::string_view::npos;
}

inline bool HasNonWhite(std::string_view v) noexcept {
  return Find(v, kXMLWhite, 0, false) != std::string_view::npos;
}

inline bool HasWhite(std::string_view v) noexcept { return Find(v, kXMLWhite) != std::string_view::npos; }

// v from its first byte that is not white.
inline std::string_view TrimStart(std::string_view v) noexcept {
  const std::size_t b = Find(v, kXMLWhite, 0, false);
  return b == std::string_view::npos ? std::string_view() : v.substr(b);
}

// v without the white space at either end.
inline std::string_view Trim(std::string_view v) noexcept {
  v = TrimStart(v);
  std::size_t e = v.size();
  while (e > 0 && IsXMLWhite(v[e - 1])) --e;
  return v.substr(0, e);
}

}  // namespace DTDBytes
