/*
 * Turns entity map text into pairs of XMLEntities maps and keeps a named set of them. Each line is
 * parsed into a native text, one or two reference names and a direction flag, and its pairs go to
 * an encoding map (native to reference), a decoding map (reference to native), or both. EntityConv
 * keeps Convs and ConvNames parallel, with the nil conversion at index 0, appends one map per
 * accepted file or text, and looks names up from the newest entry back.
 */
#include "text/EntityConv.h"

#include <strings.h>

#include "text/Files.h"
#include "xml/ByteRoutines.h"
#include "xml/Verdict.h"
#include "xml/XmlText.h"

namespace {
constexpr const char* kMagic = "VMKO ISO";

bool SameTextIgnoringCase(const String& a, const String& b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The suffix of a file name: the bytes after its last ".", "" when it has none.
String Suffix(const String& name) {
  // 'a.b.asc' gives 'asc'; 'notes' gives ''.
  std::size_t dot = name.rfind('.');
  return dot == String::npos ? String() : name.substr(dot + 1);
}

// CR LF, LF and CR line ends all become one CR: every LF turns into CR, then each pair of
// CRs into one, in one pass (three CRs in a row leave two).
String NormaliseLineEnds(const String& text) {
  // LF LF also becomes one CR, so an empty line in an LF text disappears; empty lines are skipped
  // anyway.
  return Tessel(text).ReplaceAll('\n', '\r').ReplaceAll("\r\r", "\r").ToString();
}

struct Pairs {
  Array<Tessel> names;
  Array<Tessel> natives;
  void Add(const Tessel& name, const Tessel& native) {
    names.Append(name);
    natives.Append(native);
  }
};

// Cuts one line into its pairs; false for a line that does not follow the grammar.
bool ParseLine(const Tessel& line, bool& toEntity, bool& toNative, Tessel& native, Tessel& name1,
               Tessel& name2) {
  const Integer length = line.Length();
  toEntity = toNative = true;
  Integer lastSpace = line.InRevByte(1, kToEnd, ' ');
  // A flag exists only when the line ends in a space and one byte. Tracing 'c &cent; &c2; e':
  // length 15, last space at 14, flag 'e', so toNative is false.
  if (lastSpace > 0 && lastSpace == length - 1) {
    Integer flag = line.ByteValue(length);
    if (flag == 'e' || flag == 'E') toNative = false;
    if (flag == 'n' || flag == 'N') toEntity = false;
  }
  Integer firstSpace = line.InByte(1, kToEnd, ' ');
  Integer amp = firstSpace > 0 ? line.InByte(firstSpace + 1, kToEnd, '&') : 0;
  Integer semi = amp > 0 ? line.InByte(amp + 1, kToEnd, ';') : 0;
  if (semi == 0 || amp < 2) return false;
  // In the trace amp is 3 and semi 8: native is Left(1), 'c', because the byte before '&' is
  // dropped as the separator; name1 is 'cent' and the second reference gives name2 'c2'.
  native = line.Left(amp - 2);
  name1 = line.Range(amp + 1, semi);
  if (native.Length() == 0 || name1.Length() == 0) return false;
  Integer amp2 = line.InByte(semi + 1, kToEnd, '&');
  Integer semi2 = line.InByte(semi + 1, kToEnd, ';');
  // A line with one reference has no alias.
  name2 = amp2 > 0 && semi2 > amp2 ? line.Range(amp2 + 1, semi2) : name1;
  return true;
}

Ref<XMLEntities> NewMap() {
  auto map = New<XMLEntities>();
  map->ClearMapTo_AmpLtGt();
  return map;
}
}  // namespace

// ---- EntConvSub -------------------------------------------------------------------------

EntConvSub::EntConvSub() {
  ConvNativeToEntity = NewMap();
  // The decoding map is built here rather than taken from the XMLEntities constructor, so
  // that it holds exactly amp, lt, gt, apos and quot and decodes numeric references.
  ConvEntityToNative = NewMap();
  ConvEntityToNative->SetIsParameter(false);
  ConvEntityToNative->AddEntityToMap(Tessel("apos"), Tessel("'"));
  ConvEntityToNative->AddEntityToMap(Tessel("quot"), Tessel("\""));
}

String EntConvSub::NativeToEntity(const String& text) {
  if (!ConvNativeToEntity) return XmlText::EscapeXMLString(Tessel(text)).ToString();
  return ConvNativeToEntity->NativeToEntity(Tessel(text)).ToString();
}

String EntConvSub::EntityToNative(const String& text) {
  if (!ConvEntityToNative) return XmlText::UnEscapeXMLString(Tessel(text)).ToString();
  return ConvEntityToNative->EntityToNative(Tessel(text)).ToString();
}

String EntConvSub::RecipEntityToNative(const String& text) {
  if (!ConvNativeToEntity) return XmlText::UnEscapeXMLString(Tessel(text)).ToString();
  // Decodes only the names loaded for the native -> entity direction, plus amp, lt and gt.
  return ConvNativeToEntity->EntityToNative(Tessel(text)).ToString();
}

void EntConvSub::LoadString(const String& text) {
  ConvNativeToEntity = nullptr;
  ConvEntityToNative = nullptr;
  Pairs toEntityPairs, toNativePairs;
  const String lines = NormaliseLineEnds(text);
  std::size_t start = 0;
  while (start < lines.size()) {
    std::size_t end = lines.find('\r', start);
    if (end == String::npos) end = lines.size();
    Tessel line(lines.substr(start, end - start));
    start = end + 1;
    bool toEntity, toNative;
    Tessel native, name1, name2;
    if (!::Exists(line) || !ParseLine(line, toEntity, toNative, native, name1, name2)) continue;
    // A line without an alias has name2 equal to name1, so only one pair is added.
    const bool same = ByteRoutines::StrEqualsB(name1, name2);
    // A line with no flag serves both directions; 'e' keeps it out of the decoding pairs, 'n'
    // keeps it out of the encoding pairs.
    for (auto [serves, pairs] : {std::pair{toNative, &toNativePairs}, std::pair{toEntity, &toEntityPairs}}) {
      if (!serves) continue;
      pairs->Add(name1, native);
      if (!same) pairs->Add(name2, native);
    }
  }
  // The encoding map starts from amp, lt and gt and adds the loaded pairs; the decoding map is
  // built afresh from its own pairs.
  ConvNativeToEntity = NewMap();
  for (Integer i = 0; i < toEntityPairs.names.Count(); ++i)
    ConvNativeToEntity->AddEntityToMap(toEntityPairs.names[i], toEntityPairs.natives[i]);
  ConvEntityToNative = New<XMLEntities>();
  ConvEntityToNative->BuildEntityMap(toNativePairs.names, toNativePairs.natives);
  EntityMapBuilt = true;
}

// ---- EntityConv -------------------------------------------------------------------------

void EntityConv::ClearData() {
  // Keeps the arrays parallel, with the nil conversion at index 0 under the empty name.
  Convs.Clear();
  ConvNames.Clear();
  ConvNames.Append(String());
  Convs.Append(New<EntConvSub>());
}

void EntityConv::LoadFol(const Ref<FileRef>& folder) {
  ClearData();
  if (!folder) return;
  const Integer count = folder->Count();
  for (Integer i = 1; i <= count; ++i) {
    Ref<FileRef> item = folder->Item(i);
    if (!item || !item->Exists() || item->Directory() || !SameTextIgnoringCase(Suffix(item->Name()), "asc"))
      continue;
    Ref<Verdict> error;
    String text = Files::ReadFileUTF8(item, error);
    // The magic is compared case-insensitively; the map text starts after its 8 bytes.
    if (text.size() >= 8 && SameTextIgnoringCase(text.substr(0, 8), kMagic))
      LoadString(text.substr(8), Files::TrimSuffix(item->Name()));
  }
}

void EntityConv::LoadString(const String& text, const String& name) {
  auto map = New<EntConvSub>();
  map->LoadString(text);
  if (!map->EntityMapBuilt) return;
  Convs.Append(map);
  ConvNames.Append(name);
}

Ref<EntConvSub> EntityConv::GetConv(const String& name) {
  // Searches from the last index down, so a later map of the same name wins, and the empty name
  // finds the nil conversion at 0.
  for (Integer i = ConvNames.Ubound(); i >= 0; --i)
    if (SameTextIgnoringCase(ConvNames[i], name)) return Convs[i];
  return GetNilConv();
}

Ref<EntConvSub> EntityConv::GetNilConv() {
  if (Convs.Empty()) ClearData();
  return Convs[0];
}

Integer EntityConv::GetNumOfConv(const Ref<EntConvSub>& conv) {
  // Stops at 1, so the nil conversion answers -1; maps are matched as objects, not by content.
  for (Integer i = ConvNames.Ubound(); i >= 1; --i)
    if (Convs[i] == conv) return i;
  return -1;
}
