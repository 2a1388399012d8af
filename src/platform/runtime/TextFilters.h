// Byte-level text filters of the framework: the MIME transfer decodings
// (RFC 2045 Base64 and quoted-printable) and line-end replacement.
#pragma once

#include "platform/runtime/TextEncoding.h"
#include "platform/runtime/Types.h"

// The framework's line ends.
namespace EndOfLine {
inline const String kMacintosh = "\r";
inline const String kUNIX = "\n";
inline const String kWindows = "\r\n";
}  // namespace EndOfLine

// The bytes that s encodes in Base64. Characters outside the Base64 alphabet
// (line breaks, blanks) are skipped; decoding stops at the first "=" pad. A last
// group of a single character carries no whole byte and is dropped. The
// encoding argument only states what the decoded bytes are (strings carry no tag here).
String DecodeBase64(const String& s, const Ref<TextEncoding>& enc = nullptr);

// The bytes that s encodes in quoted-printable: "=" and two hexadecimal digits
// (either case) give that byte, "=" at the end of a line (before CR LF, CR or
// LF, or at the end of s, after optional blanks) is a soft line break and goes away
// with the line end; any other "=" is kept as it is.
String DecodeQuotedPrintable(const String& s, const Ref<TextEncoding>& enc = nullptr);

// s with every line end (CR LF, a lone CR, a lone LF) replaced by lineEnding.
String ReplaceLineEndings(const String& s, const String& lineEnding);
