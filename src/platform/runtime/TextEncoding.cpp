/*
 * Gives one shared TextEncoding object per packed (base, variant, format) code. Objects are built
 * from a fixed table of known encodings, but only when iconv accepts the row's iconv name. Names
 * outside the table are admitted by GetTextEncodingNamed when iconv knows them, and are kept in a
 * second map under a lock of their own. The Encodings functions are shortcuts into GetTextEncoding
 * with variant 0.
 */
#include "platform/runtime/TextEncoding.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <utility>

namespace {

struct KnownEncoding {
  Integer base;
  Integer variant;
  Integer format;
  const char* internetName;
  const char* iconvName;
};

namespace B = TextEncodingBase;
namespace F = UnicodeFormat;

// Rows are matched on exact base, variant and format. Rows that share an iconv name, such as
// UTF-16 and UTF-16BE, remain distinct encodings with distinct codes.
const KnownEncoding kKnown[] = {
    {B::kUnicode, 0, F::kUTF8, "UTF-8", "UTF-8"},
    {B::kUnicode, 0, F::kUTF16, "UTF-16", "UTF-16BE"},
    {B::kUnicode, 0, F::kUTF32, "UTF-32", "UTF-32BE"},
    {B::kUnicode, 0, F::kUTF16BE, "UTF-16BE", "UTF-16BE"},
    {B::kUnicode, 0, F::kUTF16LE, "UTF-16LE", "UTF-16LE"},
    {B::kUnicode, 0, F::kUTF32BE, "UTF-32BE", "UTF-32BE"},
    {B::kUnicode, 0, F::kUTF32LE, "UTF-32LE", "UTF-32LE"},
    {B::kMacRoman, 0, 0, "macintosh", "MACINTOSH"},
    // iconv has no Mac Japanese nor Mac Chinese Traditional: their nearest families.
    {B::kMacJapanese, 0, 0, "x-mac-japanese", "SHIFT_JIS"},
    {B::kMacChineseTrad, 0, 0, "x-mac-chinesetrad", "BIG5"},
    {B::kMacCyrillic, 0, 0, "x-mac-cyrillic", "MAC-CYRILLIC"},
    {B::kMacCentralEurRoman, 0, 0, "x-mac-ce", "MAC-CENTRALEUROPE"},
    {B::kISOLatin1, 0, 0, "ISO-8859-1", "ISO-8859-1"},
    {B::kISOLatin2, 0, 0, "ISO-8859-2", "ISO-8859-2"},
    {B::kISOLatinCyrillic, 0, 0, "ISO-8859-5", "ISO-8859-5"},
    {B::kISOLatin9, 0, 0, "ISO-8859-15", "ISO-8859-15"},
    {B::kDOSLatin1, 0, 0, "IBM850", "IBM850"},
    {B::kWindowsLatin1, 0, 0, "windows-1252", "CP1252"},
    {B::kWindowsLatin2, 0, 0, "windows-1250", "CP1250"},
    {B::kWindowsCyrillic, 0, 0, "windows-1251", "CP1251"},
    {B::kASCII, 0, 0, "US-ASCII", "ASCII"},
    {B::kGB_2312_80, 0, 0, "GB2312", "GB2312"},
    {B::kGBK_95, 0, 0, "GBK", "GBK"},
    {B::kISO_2022_JP, 0, 0, "ISO-2022-JP", "ISO-2022-JP"},
    {B::kEUC_JP, 0, 0, "EUC-JP", "EUC-JP"},
    {B::kEUC_KR, 0, 0, "EUC-KR", "EUC-KR"},
    {B::kShiftJIS, 0, 0, "Shift_JIS", "SHIFT_JIS"},
    {B::kKOI8_R, 0, 0, "KOI8-R", "KOI8-R"},
    {B::kBig5, 0, 0, "Big5", "BIG5"},
};

// Puts base in the low 16 bits, variant in the next 10 and format in the top 6; bits beyond those
// widths are dropped. For example, base 0x105, variant 3 and format 2 give 0x105 | 0x30000 |
// 0x8000000 = 0x08030105.
Integer Pack(Integer base, Integer variant, Integer format) {
  return static_cast<Integer>((static_cast<UInt32>(base) & 0xFFFFu) |
                              ((static_cast<UInt32>(variant) & 0x3FFu) << 16) |
                              ((static_cast<UInt32>(format) & 0x3Fu) << 26));
}

bool IconvKnows(const char* name) {
  // Probes a name by opening a converter to UTF-8 and closing it at once.
  iconv_t cd = iconv_open("UTF-8", name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

// Made on first use and kept: one object per encoding, so that handles compare by identity too.
// Jobs on other threads ask for encodings as they read their documents: every look and every
// addition is made under MadeLock.
std::map<Integer, Ref<TextEncoding>>& Made() {
  static std::map<Integer, Ref<TextEncoding>> made;
  return made;
}
std::mutex& MadeLock() {
  static std::mutex lock;
  return lock;
}

Ref<TextEncoding> Known(Integer base, Integer format = 0) { return GetTextEncoding(base, 0, format); }

}  // namespace

TextEncoding::TextEncoding(Integer base, Integer variant, Integer format, String internetName,
                           String iconvName)
    : base_(base),
      variant_(variant),
      format_(format),
      internetName_(std::move(internetName)),
      iconvName_(std::move(iconvName)) {}

// The code is recomputed from the fields on each call.
Integer TextEncoding::code() const noexcept { return Pack(base_, variant_, format_); }

Boolean TextEncoding::Equals(const Ref<TextEncoding>& other) const noexcept {
  // Equality goes by code, not identity. Nil is never equal.
  return other && other->code() == code();
}

Ref<TextEncoding> GetTextEncoding(Integer base, Integer variant, Integer format) {
  Integer code = Pack(base, variant, format);
  // The lock covers both the lookup and the insertion, so two threads asking for the same code get
  // the same object.
  const std::lock_guard<std::mutex> hold(MadeLock());
  auto found = Made().find(code);
  if (found != Made().end()) return found->second;
  for (const KnownEncoding& k : kKnown) {
    if (k.base != base || k.variant != variant || k.format != format) continue;
    // A matching row whose name iconv rejects gives nil and is not cached, so a later call probes
    // again.
    if (!IconvKnows(k.iconvName)) return nullptr;
    Ref<TextEncoding> enc = New<TextEncoding>(base, variant, format, k.internetName, k.iconvName);
    Made()[code] = enc;
    return enc;
  }
  return nullptr;
}

Ref<TextEncoding> GetTextEncodingNamed(const String& name) {
  if (name.empty()) return nullptr;
  // The name is upper-cased, and any character other than a letter, digit, '.', '_' or '-' rejects
  // it whole.
  String upper = name;
  for (char& c : upper) {
    const auto byte = static_cast<unsigned char>(c);
    // Also keeps iconv's own suffixes ("//TRANSLIT") out of the name.
    if (!std::isalnum(byte) && c != '.' && c != '_' && c != '-') return nullptr;
    c = static_cast<char>(std::toupper(byte));
  }
  // Compares a table name with the upper-cased name without regard to case.
  auto sameName = [&](const char* known) {
    String k = known;
    for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return k == upper;
  };
  // Internet names first: two of the encodings are converted under another one's iconv name.
  for (const KnownEncoding& k : kKnown)
    if (sameName(k.internetName)) return GetTextEncoding(k.base, k.variant, k.format);
  for (const KnownEncoding& k : kKnown)
    if (sameName(k.iconvName)) return GetTextEncoding(k.base, k.variant, k.format);

  // Encodings made here are kept only in this map, not in Made(), under a lock separate from
  // MadeLock.
  static std::mutex lock;
  static std::map<String, Ref<TextEncoding>> named;
  const std::lock_guard<std::mutex> hold(lock);
  if (const auto found = named.find(upper); found != named.end()) return found->second;
  // Names iconv does not know are not stored, so each such call probes again.
  if (!IconvKnows(upper.c_str())) return nullptr;
  // Only names iconv knows are kept, so the map stays small. The variant field has 10 bits:
  // names past that many share the last variant (their codes compare equal).
  const Integer variant = static_cast<Integer>(std::min<std::size_t>(named.size() + 1, 0x3FF));
  // The internet name keeps the caller's spelling, while the iconv name is the upper-cased form.
  Ref<TextEncoding> enc = New<TextEncoding>(B::kNamedOnly, variant, 0, name, upper);
  named.emplace(upper, enc);
  return enc;
}

namespace Encodings {
Ref<TextEncoding> UTF8() { return Known(B::kUnicode, F::kUTF8); }
Ref<TextEncoding> UTF16() { return Known(B::kUnicode, F::kUTF16); }
Ref<TextEncoding> UTF16BE() { return Known(B::kUnicode, F::kUTF16BE); }
Ref<TextEncoding> UTF16LE() { return Known(B::kUnicode, F::kUTF16LE); }
Ref<TextEncoding> UCS4() { return Known(B::kUnicode, F::kUTF32); }
Ref<TextEncoding> UTF32BE() { return Known(B::kUnicode, F::kUTF32BE); }
Ref<TextEncoding> UTF32LE() { return Known(B::kUnicode, F::kUTF32LE); }
Ref<TextEncoding> ASCII() { return Known(B::kASCII); }
Ref<TextEncoding> MacRoman() { return Known(B::kMacRoman); }
Ref<TextEncoding> MacJapanese() { return Known(B::kMacJapanese); }
Ref<TextEncoding> MacChineseTrad() { return Known(B::kMacChineseTrad); }
Ref<TextEncoding> DOSLatin1() { return Known(B::kDOSLatin1); }
Ref<TextEncoding> ISOLatin1() { return Known(B::kISOLatin1); }
// WindowsANSI and WindowsLatin1 give the same object.
Ref<TextEncoding> WindowsANSI() { return Known(B::kWindowsLatin1); }
Ref<TextEncoding> WindowsLatin1() { return Known(B::kWindowsLatin1); }
Ref<TextEncoding> KOI8_R() { return Known(B::kKOI8_R); }
Ref<TextEncoding> ShiftJIS() { return Known(B::kShiftJIS); }
Ref<TextEncoding> SystemDefault() { return UTF8(); }
}  // namespace Encodings

String DefineEncoding(const String& s, const Ref<TextEncoding>& enc) {
  (void)enc;
  return s;
}
