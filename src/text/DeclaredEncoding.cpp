#include "text/DeclaredEncoding.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/runtime/TextConverter.h"
#include "platform/runtime/TextEncoding.h"
#include "platform/bytes/ByteFlags.h"
#include "text/EncodingCatalog.h"
#include "text/EncodingConverter.h"
#include "text/EncodingServices.h"
#include "xml/Verdict.h"
#include "xml/XMLCharClass.h"
#include "xml/XMLDeclarationSyntax.h"

namespace DeclaredEncoding {

bool OpensWithDeclaration(std::string_view text) {
  return text.size() > 5 && text.substr(0, 5) == "<?xml" && IsXMLWhite(text[5]);
}

namespace {

// A declaration is looked for in this many first bytes...
constexpr std::size_t kHeadLength = 256;
// ...and read to its end, however far its white space takes it, within this many.
constexpr std::size_t kLongestDeclaration = std::size_t{1} << 20;

// The first bytes of a text as far as they can hold its declaration: to the declaration's
// end where the text opens with one.
std::string_view HeadOf(std::string_view bytes) {
  if (!OpensWithDeclaration(bytes)) return bytes.substr(0, kHeadLength);
  const std::size_t end = bytes.substr(0, kLongestDeclaration).find("?>");
  return bytes.substr(0, end == std::string_view::npos ? kHeadLength : end + 2);
}

// How a break is worded: for a document, "Badly-Formed: " what and its place; for an
// external DTD or entity, what alone (the reader names the file and the place).
enum class Wording { kDocument, kExternal };

// A break of the text against the encoding its declaration names, at byte offset (from 0),
// with the line and column of the text before it.
Ref<Verdict> Break(const String& what, Integer offset, std::string_view before,
                   Wording wording = Wording::kDocument) {
  Integer line = 0, column = 0;
  Verdict::LineAndColumnOf(before, static_cast<Integer>(before.size()), line, column);
  Ref<Verdict> error = New<Verdict>(
      offset, wording == Wording::kExternal
                  ? what
                  : "Badly-Formed: " + what + " At byte " + std::to_string(offset) + ", line " +
                        std::to_string(line) + ", column " + std::to_string(column) + ".");
  error->Line = line;
  error->Column = column;
  return error;
}

String HexByte(unsigned char byte) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", byte);
  return hex;
}

// The head of bytes as the declaration is looked for in it: the bytes themselves, or for a
// text that opens with "<?xml" in EBCDIC (4C 6F A7 94 93) those bytes read in code page 037,
// which every EBCDIC code page agrees with on the characters of a declaration.
String DeclarationHead(std::string_view bytes) {
  bytes = HeadOf(bytes);
  if (bytes.substr(0, 5) != "\x4C\x6F\xA7\x94\x93") return String(bytes);
  const Ref<TextEncoding> ebcdic = GetTextEncodingNamed("IBM037");
  return ebcdic ? DecodeDroppingBadBytes(Tessel(String(bytes)), ebcdic) : String(bytes);
}

String Quoted(const Declaration& declared) { return "'" + declared.name + "' named in the <?xml?> tag"; }

Ref<Verdict> UnknownBreak(const Declaration& declared, std::string_view text, Wording wording = Wording::kDocument) {
  return Break("The encoding " + Quoted(declared) + " is not known.", declared.offset,
               text.substr(0, static_cast<std::size_t>(declared.offset)), wording);
}

// The encoding to convert with for a declared name that is not a Unicode form; nil when none.
Ref<TextEncoding> Platform(const Ref<Encoding>& named) {
  return named && !named->IsUTF() ? named->InternalEnc() : nullptr;
}

}  // namespace

Declaration Of(std::string_view head) {
  head = HeadOf(head);
  if (!OpensWithDeclaration(head)) return {};
  const std::size_t end = head.find("?>");
  if (end == std::string_view::npos) return {};
  const std::string_view decl = head.substr(0, end);
  for (std::size_t at = decl.find("encoding"); at != std::string_view::npos;
       at = decl.find("encoding", at + 1)) {
    if (!IsXMLWhite(decl[at - 1])) continue;
    std::size_t p = at + 8;
    while (p < decl.size() && IsXMLWhite(decl[p])) ++p;
    if (p >= decl.size() || decl[p] != '=') continue;
    ++p;
    while (p < decl.size() && IsXMLWhite(decl[p])) ++p;
    if (p >= decl.size() || (decl[p] != '"' && decl[p] != '\'')) continue;
    const std::size_t close = decl.find(decl[p], p + 1);
    if (close == std::string_view::npos) return {};
    return {String(decl.substr(p + 1, close - p - 1)), static_cast<Integer>(p + 1)};
  }
  return {};
}

bool IsEncName(const String& name) {
  if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
  });
}

bool NamesUnicode(const String& name) {
  String key;
  for (char c : name)
    if (c != '-' && c != '_') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key.rfind("utf", 0) == 0 || key.rfind("ucs", 0) == 0 || key.rfind("iso10646", 0) == 0;
}

Ref<Encoding> Named(const String& name) {
  if (Ref<Encoding> entry = EncodingCatalog::GetNetName(name)) return entry;
  const Ref<TextEncoding> platform = GetTextEncodingNamed(name);
  if (!platform || !GetTextConverter(platform, Encodings::UTF8()) || !GetTextConverter(Encodings::UTF8(), platform))
    return nullptr;
  return New<Encoding>(platform, name);
}

String DecodeDroppingBadBytes(const Tessel& bytes, const Ref<TextEncoding>& source) {
  const Ref<TextConverter> converter = GetTextConverter(source, Encodings::UTF8());
  if (!converter) return String();
  const std::string_view all = bytes.View();
  String text;
  text.reserve(all.size());
  // Fed in pieces that start small after each bad byte and grow while the bytes are good, so
  // that a text with many bad bytes costs no more than a few copies of itself.
  std::size_t from = 0;  // where the converter started, after the last bad byte
  std::size_t fed = 0;   // how far it has been fed
  std::size_t piece = 256;
  converter->Reset();
  while (fed < all.size()) {
    const std::size_t length = std::min(piece, all.size() - fed);
    text += converter->convert(String(all.substr(fed, length)));
    if (converter->HasError()) {
      from += static_cast<std::size_t>(converter->Error().position);  // past the bad byte
      fed = from;
      piece = 256;
      converter->Reset();
      continue;
    }
    fed += length;
    piece = std::min<std::size_t>(piece * 2, 1 << 20);
  }
  text += converter->Finish();  // an unfinished character at the end is left out with its bytes
  return text;
}

namespace {

Outcome DecodeWorded(const Tessel& bytes, Tessel& text, Ref<Encoding>& encoding, Ref<Verdict>& error,
                     Wording wording) {
  const String head = DeclarationHead(bytes.View());
  const Declaration declared = Of(head);
  // A name XML doesn't allow is the parser's to report.
  if (!IsEncName(declared.name) || NamesUnicode(declared.name)) return Outcome::kNotDeclared;
  const Ref<Encoding> named = Named(declared.name);
  const Ref<TextEncoding> platform = Platform(named);
  if (named && !platform) return Outcome::kNotDeclared;
  const Ref<TextConverter> converter = platform ? GetTextConverter(platform, Encodings::UTF8()) : nullptr;
  if (!converter) {
    error = UnknownBreak(declared, head, wording);
    encoding = nullptr;
    text = Tessel();
    return Outcome::kUnknown;
  }
  encoding = named;
  String decoded = converter->convert(bytes.ToString());
  String what;
  if (converter->HasError()) {
    const auto at = static_cast<std::size_t>(converter->Error().position - 1);
    what = "The byte " + HexByte(static_cast<unsigned char>(bytes.View()[at])) + " is not in the encoding " +
           Quoted(declared) + ".";
  } else {
    decoded += converter->Finish();
    if (converter->HasError()) what = "The text ends inside a character of the encoding " + Quoted(declared) + ".";
  }
  if (!what.empty()) {
    error = Break(what, converter->Error().position - 1, decoded, wording);
    text = Tessel(DecodeDroppingBadBytes(bytes, platform));
    return Outcome::kBroken;
  }
  text = Tessel(decoded);
  return Outcome::kDecoded;
}

}  // namespace

bool NamesTheForm(const String& name, Integer utf) {
  String key;
  for (char c : name)
    if (c != '-' && c != '_') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  switch (utf) {
    case 8:
      return key == "utf8";
    case 16:
      return key.rfind("utf16", 0) == 0 || key == "ucs2" || key == "iso10646ucs2";
    case 32:
      return key.rfind("utf32", 0) == 0 || key == "ucs4" || key == "iso10646ucs4";
    default:
      return false;
  }
}

Outcome Decode(const Tessel& bytes, Tessel& text, Ref<Encoding>& encoding, Ref<Verdict>& error) {
  return DecodeWorded(bytes, text, encoding, error, Wording::kDocument);
}

Ref<Encoding> UnmarkedUnicodeForm(std::string_view bytes, String& named) {
  named.clear();
  struct Layout {
    std::string_view lead;
    Integer utf;
    Boolean bigEndian;
    Ref<TextEncoding> (*platform)();
  };
  // "<?" in each form: the zero bytes no ASCII text has.
  static const Layout kLayouts[] = {
      {std::string_view("\x3C\x00\x3F\x00", 4), 16, false, Encodings::UTF16LE},
      {std::string_view("\x00\x3C\x00\x3F", 4), 16, true, Encodings::UTF16BE},
      {std::string_view("\x3C\x00\x00\x00\x3F\x00\x00\x00", 8), 32, false, Encodings::UTF32LE},
      {std::string_view("\x00\x00\x00\x3C\x00\x00\x00\x3F", 8), 32, true, Encodings::UTF32BE},
  };
  for (const Layout& layout : kLayouts) {
    if (bytes.substr(0, layout.lead.size()) != layout.lead) continue;
    const std::size_t unit = static_cast<std::size_t>(layout.utf / 8);
    const std::string_view head = bytes.substr(0, kHeadLength * unit);
    const String text =
        DecodeDroppingBadBytes(Tessel(String(head.substr(0, head.size() - head.size() % unit))), layout.platform());
    if (!OpensWithDeclaration(text)) return nullptr;
    named = Of(text).name;
    return EncodingCatalog::Get(layout.utf, layout.bigEndian);
  }
  return nullptr;
}

namespace {

// The first character of text that XML doesn't allow, as a break, named by its code point;
// unmarked: the text is read as UTF-8 for want of a mark or a declaration, and a zero byte
// (the sign of UTF-16 or UTF-32 read so) is named as a byte. offset: where text starts in the
// file, -1 when its bytes aren't the file's.
Ref<Verdict> ForbiddenCharacter(std::string_view text, Integer offset, bool unmarked = false) {
  const std::size_t k = XMLCharClass::FirstNonChar(text);
  if (k == XMLCharClass::kNone) return nullptr;
  String what;
  if (text[k] == 0 && unmarked) {
    what = "The byte 0x00 is not a character XML allows; a file without a byte-order mark whose text "
           "declaration names no other encoding is read as UTF-8.";
  } else {
    std::size_t length = 1;
    what = XMLCharClass::NotACharMessage(XMLCharClass::Decode(text.data() + k, text.size() - k, &length));
  }
  Ref<Verdict> error =
      Break(what, offset < 0 ? 0 : offset + static_cast<Integer>(k), text.substr(0, k), Wording::kExternal);
  if (offset < 0) error->CharPos = -1;
  return error;
}

Tessel DecodeMarkedOrDeclared(const Tessel& bytes, Ref<Verdict>& error) {
  error = nullptr;
  const String head(bytes.View().substr(0, kHeadLength));
  Ref<Encoding> form = EncodingCatalog::ReadBOM(Tessel(head));
  const bool marked = static_cast<bool>(form);
  const Integer skipped = marked ? form->BOMLen() : 0;
  if (!marked) {
    Tessel text;
    Ref<Encoding> named;
    switch (DecodeWorded(bytes, text, named, error, Wording::kExternal)) {
      case Outcome::kDecoded:
        if ((error = ForbiddenCharacter(text.View(), -1))) return Tessel();
        return text;
      case Outcome::kBroken:
      case Outcome::kUnknown:
        return Tessel();
      case Outcome::kNotDeclared:
        break;
    }
    // No guess from the bytes' layout: only a declaration in that form that names it makes
    // the file UTF-16 or UTF-32.
    String name;
    form = UnmarkedUnicodeForm(bytes.View(), name);
    if (form && !NamesTheForm(name, form->UTF)) form = nullptr;
  }
  const Tessel content = skipped > 0 ? bytes.Mid(skipped + 1) : bytes;
  Tessel text = content;
  if (!form || form->UTF == 8) {
    if (const Ref<Verdict> bad = EncodingServices::ValidateUTF8ByPrefs(content)) {
      const Integer at = bad->CharPos - 1;
      error = Break("The byte " + HexByte(static_cast<unsigned char>(content.View()[static_cast<std::size_t>(at)])) +
                        " is not UTF-8, and the file names no other encoding.",
                    skipped + at, content.View().substr(0, static_cast<std::size_t>(at)), Wording::kExternal);
      return Tessel();
    }
    if ((error = ForbiddenCharacter(content.View(), skipped, !marked))) return Tessel();
  } else {
    Ref<ConversionResult> failure;
    const String converted = form->ConvertToUTF8(content.ToString(), failure);
    if (failure) {
      error = New<Verdict>("The file is not in " + form->Name() + ", the encoding its " +
                           (marked ? "byte-order mark names" : "first bytes show") + ": " + failure->ErrMsg);
      return Tessel();
    }
    text = Tessel(converted);
    if ((error = ForbiddenCharacter(text.View(), -1))) return Tessel();
  }
  // A declaration after a mark names the encoding the mark says.
  const Declaration declared = Of(text.View());
  if (marked && IsEncName(declared.name) && !NamesTheForm(declared.name, form->UTF)) {
    error = New<Verdict>("The encoding " + Quoted(declared) + " is not " + form->UTFStartName() +
                         ", the encoding the file's byte-order mark names.");
    return Tessel();
  }
  return text;
}

}  // namespace

Tessel DecodeExternal(const Tessel& bytes, Ref<Verdict>& error) {
  const Tessel text = DecodeMarkedOrDeclared(bytes, error);
  if (error) error->NotWellFormed = true;
  return text;
}

Tessel WithoutTextDeclaration(const Tessel& text) {
  const std::string_view t = text.View();
  if (t.size() < 7 || !OpensWithDeclaration(t)) return text;
  const std::size_t end = t.find("?>");
  if (end == std::string_view::npos || XMLDeclarationSyntax::TextDeclaration(t.substr(5, end - 5)).Found())
    return text;
  return text.Mid(static_cast<Integer>(end) + 3);
}

Ref<Verdict> CheckText(std::string_view text) {
  const Declaration declared = Of(text);
  if (!IsEncName(declared.name) || NamesUnicode(declared.name)) return nullptr;
  const Ref<Encoding> named = Named(declared.name);
  if (!named) return UnknownBreak(declared, text);
  const Ref<TextEncoding> platform = Platform(named);
  const Ref<TextConverter> converter = platform ? GetTextConverter(Encodings::UTF8(), platform) : nullptr;
  if (!converter) return nullptr;
  converter->ConvertAll(String(text));
  if (!converter->HasError() || converter->Error().character < 0) return nullptr;
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(converter->Error().character));
  const Integer offset = converter->Error().position - 1;
  return Break("The character " + String(code) + " is not in the encoding " + Quoted(declared) + ".", offset,
               text.substr(0, static_cast<std::size_t>(offset)));
}

}  // namespace DeclaredEncoding
