#include "text/DeclaredEncoding.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/runtime/TextConverter.h"
#include "platform/runtime/TextEncoding.h"
#include "text/EncodingCatalog.h"
#include "xml/Verdict.h"
#include "xml/XMLDeclarationSyntax.h"

namespace DeclaredEncoding {
namespace {

// A declaration is looked for in this many first bytes.
constexpr std::size_t kHeadLength = 256;

// A break of the text against the encoding its declaration names, at byte offset (from 0),
// with the line and column of the text before it.
Ref<Verdict> Break(const String& what, Integer offset, std::string_view before) {
  Integer line = 0, column = 0;
  Verdict::LineAndColumnOf(before, static_cast<Integer>(before.size()), line, column);
  Ref<Verdict> error = New<Verdict>(
      offset, "Badly-Formed: " + what + " At byte " + std::to_string(offset) + ", line " +
                  std::to_string(line) + ", column " + std::to_string(column) + ".");
  error->Line = line;
  error->Column = column;
  return error;
}

String Quoted(const Declaration& declared) { return "'" + declared.name + "' named in the <?xml?> tag"; }

Ref<Verdict> UnknownBreak(const Declaration& declared, std::string_view text) {
  return Break("The encoding " + Quoted(declared) + " is not known.", declared.offset,
               text.substr(0, static_cast<std::size_t>(declared.offset)));
}

// The encoding to convert with for a declared name that is not a Unicode form; nil when none.
Ref<TextEncoding> Platform(const Ref<Encoding>& named) {
  return named && !named->IsUTF() ? named->InternalEnc() : nullptr;
}

}  // namespace

Declaration Of(std::string_view head) {
  head = head.substr(0, kHeadLength);
  auto white = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  if (head.substr(0, 5) != "<?xml" || head.size() < 6 || !white(head[5])) return {};
  const std::size_t end = head.find("?>");
  if (end == std::string_view::npos) return {};
  const std::string_view decl = head.substr(0, end);
  for (std::size_t at = decl.find("encoding"); at != std::string_view::npos;
       at = decl.find("encoding", at + 1)) {
    if (!white(decl[at - 1])) continue;
    std::size_t p = at + 8;
    while (p < decl.size() && white(decl[p])) ++p;
    if (p >= decl.size() || decl[p] != '=') continue;
    ++p;
    while (p < decl.size() && white(decl[p])) ++p;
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

Outcome Decode(const Tessel& bytes, Tessel& text, Ref<Encoding>& encoding, Ref<Verdict>& error) {
  const Declaration declared = Of(bytes.View());
  // A name XML doesn't allow is the parser's to report.
  if (!IsEncName(declared.name) || NamesUnicode(declared.name)) return Outcome::kNotDeclared;
  const Ref<Encoding> named = Named(declared.name);
  const Ref<TextEncoding> platform = Platform(named);
  if (named && !platform) return Outcome::kNotDeclared;
  const Ref<TextConverter> converter = platform ? GetTextConverter(platform, Encodings::UTF8()) : nullptr;
  if (!converter) {
    error = UnknownBreak(declared, bytes.View());
    encoding = nullptr;
    text = Tessel();
    return Outcome::kUnknown;
  }
  encoding = named;
  String decoded = converter->convert(bytes.ToString());
  String what;
  if (converter->HasError()) {
    char hex[8];
    const auto at = static_cast<std::size_t>(converter->Error().position - 1);
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(bytes.View()[at]));
    what = "The byte " + String(hex) + " is not in the encoding " + Quoted(declared) + ".";
  } else {
    decoded += converter->Finish();
    if (converter->HasError()) what = "The text ends inside a character of the encoding " + Quoted(declared) + ".";
  }
  if (!what.empty()) {
    error = Break(what, converter->Error().position - 1, decoded);
    text = Tessel(DecodeDroppingBadBytes(bytes, platform));
    return Outcome::kBroken;
  }
  text = Tessel(decoded);
  return Outcome::kDecoded;
}

Tessel WithoutTextDeclaration(const Tessel& text) {
  const std::string_view t = text.View();
  if (t.size() < 7 || t.substr(0, 5) != "<?xml" || (t[5] != ' ' && t[5] != '\t' && t[5] != '\r' && t[5] != '\n'))
    return text;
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
