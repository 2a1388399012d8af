// Basic value types of the run time: the program's Integer is 32-bit signed,
// platform strings are byte strings (UTF-8 unless a caller says otherwise).
#pragma once

#include <cstdint>
#include <string>

using Integer = std::int32_t;
using UInt8 = std::uint8_t;
using UInt16 = std::uint16_t;
using UInt32 = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using Boolean = bool;
using Double = double;
using String = std::string;

// The "to the end" length or finish of byte-string searches.
inline constexpr Integer kToEnd = 2147483647;
