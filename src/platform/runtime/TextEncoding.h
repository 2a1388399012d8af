// The framework's text encodings: one shared TextEncoding object per encoding,
// identified by its base, variant and format (packed into code()), with the
// internet name used in XML declarations and MIME headers and the iconv name
// that TextConverter opens. Platform strings carry no encoding tag here: a
// String is UTF-8 unless a caller says otherwise, and callers that need to
// remember another encoding keep the TextEncoding beside the bytes.
#pragma once

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class TextEncoding : public RefObject {
 public:
  TextEncoding(Integer base, Integer variant, Integer format, String internetName, String iconvName);

  Integer base() const noexcept { return base_; }
  Integer variant() const noexcept { return variant_; }
  Integer format() const noexcept { return format_; }
  // base in bits 0-15, variant in bits 16-25, format in bits 26-31.
  Integer code() const noexcept;
  // The registered internet name ("ISO-8859-1", "Shift_JIS", "UTF-8"); may be empty.
  const String& internetName() const noexcept { return internetName_; }
  // The charset name handed to iconv. Unicode forms always name their byte order,
  // so iconv never writes or expects a byte-order mark of its own.
  const String& iconvName() const noexcept { return iconvName_; }
  // Same encoding: same code. Nil is equal to nothing.
  Boolean Equals(const Ref<TextEncoding>& other) const noexcept;

 private:
  Integer base_;
  Integer variant_;
  Integer format_;
  String internetName_;
  String iconvName_;
};

// Base values of the encodings known here.
namespace TextEncodingBase {
inline constexpr Integer kMacRoman = 0x0000;
inline constexpr Integer kMacJapanese = 0x0001;
inline constexpr Integer kMacChineseTrad = 0x0002;
inline constexpr Integer kMacCyrillic = 0x0007;
inline constexpr Integer kMacCentralEurRoman = 0x001D;
inline constexpr Integer kUnicode = 0x0100;
inline constexpr Integer kISOLatin1 = 0x0201;
inline constexpr Integer kISOLatin2 = 0x0202;
inline constexpr Integer kISOLatinCyrillic = 0x0205;
inline constexpr Integer kISOLatin9 = 0x020F;
inline constexpr Integer kDOSLatin1 = 0x0410;
inline constexpr Integer kWindowsLatin1 = 0x0500;
inline constexpr Integer kWindowsLatin2 = 0x0501;
inline constexpr Integer kWindowsCyrillic = 0x0502;
inline constexpr Integer kASCII = 0x0600;
inline constexpr Integer kGB_2312_80 = 0x0630;
inline constexpr Integer kGBK_95 = 0x0631;
inline constexpr Integer kISO_2022_JP = 0x0820;
inline constexpr Integer kEUC_JP = 0x0920;
inline constexpr Integer kEUC_KR = 0x0940;
inline constexpr Integer kShiftJIS = 0x0A01;
inline constexpr Integer kKOI8_R = 0x0A02;
inline constexpr Integer kBig5 = 0x0A03;
// An encoding known only by the name a text gave it (see GetTextEncodingNamed); the variant
// tells the names apart.
inline constexpr Integer kNamedOnly = 0x0FFF;
}  // namespace TextEncodingBase

// Formats of the Unicode base.
namespace UnicodeFormat {
inline constexpr Integer kUTF16 = 0;  // big-endian, no byte-order mark
inline constexpr Integer kUTF8 = 2;
inline constexpr Integer kUTF32 = 3;  // big-endian, no byte-order mark
inline constexpr Integer kUTF16BE = 4;
inline constexpr Integer kUTF16LE = 5;
inline constexpr Integer kUTF32BE = 6;
inline constexpr Integer kUTF32LE = 7;
}  // namespace UnicodeFormat

// The encoding with that base, variant and format, when iconv can handle it; nil otherwise.
// Each call for the same encoding answers the same object.
Ref<TextEncoding> GetTextEncoding(Integer base, Integer variant = 0, Integer format = 0);
// The encoding a text names for itself (an XML declaration, say): any name iconv knows, in
// any letter case and by any of its aliases ("US-ASCII", "latin1", "cp1252", "Big5", ...).
// A name of one of the encodings above (its internet or iconv name) answers that one; any
// other gets an encoding of its own, under that name, the same object for each call with
// the name in any letter case. Nil for a name iconv doesn't know and for one with a byte
// outside letters, digits, ".", "_" and "-".
Ref<TextEncoding> GetTextEncodingNamed(const String& name);

// The framework's named encodings. The two Mac encodings that iconv lacks answer
// their nearest family: MacJapanese is converted as Shift_JIS and MacChineseTrad
// as Big5, under their own codes and internet names.
namespace Encodings {
Ref<TextEncoding> UTF8();
Ref<TextEncoding> UTF16();
Ref<TextEncoding> UTF16BE();
Ref<TextEncoding> UTF16LE();
Ref<TextEncoding> UCS4();
Ref<TextEncoding> UTF32BE();
Ref<TextEncoding> UTF32LE();
Ref<TextEncoding> ASCII();
Ref<TextEncoding> MacRoman();
Ref<TextEncoding> MacJapanese();
Ref<TextEncoding> MacChineseTrad();
Ref<TextEncoding> DOSLatin1();
Ref<TextEncoding> ISOLatin1();
// WindowsANSI and WindowsLatin1 are the same encoding (code page 1252).
Ref<TextEncoding> WindowsANSI();
Ref<TextEncoding> WindowsLatin1();
Ref<TextEncoding> KOI8_R();
Ref<TextEncoding> ShiftJIS();
// The text default of this system: UTF-8.
Ref<TextEncoding> SystemDefault();
}  // namespace Encodings

// The bytes of s, to be read as being in enc. Strings carry no tag on this
// platform, so the bytes come back unchanged; the call stays for the places that
// state which encoding a text is in.
String DefineEncoding(const String& s, const Ref<TextEncoding>& enc);
