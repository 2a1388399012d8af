// ByteFlags: one flag per byte value, the table every byte scan of the program looks its
// bytes up in (the byte strings' searches, the markup parse, the declaration syntax, the DTD
// parse, the character classes). A constant one is made at compile time; a lookup is one
// load, inline.
#pragma once

#include <cstddef>
#include <string_view>

class ByteFlags {
 public:
  constexpr ByteFlags() noexcept = default;
  // The bytes of members (a string_view, so that a NUL byte can be one).
  constexpr explicit ByteFlags(std::string_view members) noexcept {
    for (const char c : members) Set(c);
  }
  // The bytes for which member(byte) holds.
  template <typename Predicate>
  static constexpr ByteFlags Where(Predicate member) noexcept {
    ByteFlags flags;
    for (unsigned b = 0; b < 256; ++b) flags.in_[b] = member(static_cast<unsigned char>(b));
    return flags;
  }

  constexpr void Set(unsigned char b, bool on = true) noexcept { in_[b] = on; }
  constexpr void Set(char c, bool on = true) noexcept { in_[static_cast<unsigned char>(c)] = on; }

  constexpr bool Has(unsigned char b) const noexcept { return in_[b]; }
  constexpr bool Has(char c) const noexcept { return in_[static_cast<unsigned char>(c)]; }
  constexpr bool operator[](unsigned char b) const noexcept { return in_[b]; }

  // The bytes flagged in either.
  friend constexpr ByteFlags operator|(ByteFlags a, const ByteFlags& b) noexcept {
    for (unsigned i = 0; i < 256; ++i) a.in_[i] = a.in_[i] || b.in_[i];
    return a;
  }

  // The number of bytes flagged.
  constexpr int Count() const noexcept {
    int n = 0;
    for (const bool on : in_) n += on;
    return n;
  }

 private:
  bool in_[256] = {};
};

// XML white space (production 3, S): space, TAB, CR and LF. The one definition of it: the
// byte strings' white-space searches, the markup parse, the declaration syntax and the DTD
// engine all ask this.
constexpr bool IsXMLWhite(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The same as a table, for the scans that take one.
inline constexpr ByteFlags kXMLWhite =
    ByteFlags::Where([](unsigned char b) { return IsXMLWhite(static_cast<char>(b)); });
