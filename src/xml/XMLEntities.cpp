/*
 * Keeps an entity map as two multi-string replacers, one from references to replacement texts and
 * one back. AddEntityToMap fills both, building each reference from the map's opening byte, the
 * name and ';'. Conversions to replacement text go through TryEntityToNative. It first estimates
 * the growth from the reference dictionary and refuses when the running ExpandedBytes would pass
 * ExpansionLimit. TryContentToNative converts only the parts of a text outside its verbatim
 * sections, copying those sections as written.
 */
#include "xml/XMLEntities.h"

#include <cstring>
#include <string>

#include "platform/bytes/FastString.h"
#include "xml/Dtd.h"
#include "xml/XMLEntityExpansion.h"
#include "xml/XmlText.h"

namespace {
// Byte values of '&', '%' and ';', the reference delimiters.
constexpr Integer kAmpersand = 38;
constexpr Integer kPercent = 37;
constexpr Integer kSemicolon = 59;
}  // namespace

XMLEntities::XMLEntities() : MarkupNode(Class::kEntities) { Constructor(); }

void XMLEntities::Constructor() {
  ClearMap();
  // "&", "<" and ">" are written as references, but a new map does not decode "&amp;",
  // "&lt;" and "&gt;": the DTD engine relies on them passing through entity values and
  // attribute defaults as written.
  MungeN2E->Add("&", "&amp;");
  MungeN2E->Add("<", "&lt;");
  MungeN2E->Add(">", "&gt;");
  Count += 3;
  // Must follow ClearMap, since it configures the newly made MungeE2N. It must also come before
  // AddStrToMap, which builds "&apos;" and "&quot;" from the opening byte set here.
  SetIsParameter(false);
  AddStrToMap("apos", "'");
  AddStrToMap("quot", "\"");
}

void XMLEntities::SetExpansionLimitForSource(Int64 sourceBytes) {
  ExpansionLimit = EntityExpansionLimitFor(sourceBytes);
}

Int64 XMLEntities::PredictedGrowth(const Tessel& text) const {
  const std::string_view v = text.View();
  const Ref<ByteKeyTable> table = MungeE2N->Dictionary();
  Int64 growth = 0;
  std::size_t i = 0;
  while (i < v.size()) {
    const char c = v[i];
    if (c != '&' && c != '%') {
      ++i;
      continue;
    }
    const std::size_t semi = v.find(';', i + 1);
    // A reference runs from '&' or '%' to the next ';'; with no ';' left no further reference can
    // end, so the scan stops.
    if (semi == std::string_view::npos) break;
    const std::string_view reference = v.substr(i, semi - i + 1);
    // The whole reference, e.g. "&apos;", is the key; an unknown one moves on by a single byte.
    const Tessel replacement = Tessel::FromObject(table->Value(reference));
    if (replacement.IsNil()) {
      ++i;
      continue;
    }
    // "&apos;" (6 bytes) to "'" adds -5, so shrinking references offset growing ones in the sum.
    growth += static_cast<Int64>(replacement.Length()) - static_cast<Int64>(reference.size());
    i = semi + 1;
  }
  return growth;
}

Boolean XMLEntities::TryEntityToNative(const Tessel& text, Tessel& result) {
  if (!text.IsNil()) {
    const Int64 predicted = PredictedGrowth(text);
    // Only a net gain is checked. With 10 bytes left under the limit, a predicted gain of 20 is
    // refused before anything is replaced.
    if (predicted > 0 && ExpandedBytes + predicted > ExpansionLimit) {
      ExpansionRefused = true;
      Dtd::MakeNewVirtualException(EntityExpansionMessage(ExpansionLimit));
      return false;
    }
  }
  result = MungeE2N->ReplaceAll(text);
  // Only a real gain is counted; a conversion that shrinks the text leaves the total as it was.
  if (!text.IsNil() && result.Length() > text.Length()) ExpandedBytes += result.Length() - text.Length();
  return true;
}

Boolean XMLEntities::TryContentToNative(const Tessel& text, Tessel& result) {
  const std::string_view v = text.IsNil() ? std::string_view() : text.View();
  // Most texts hold none of them.
  if (v.find("<!") == std::string_view::npos && v.find("<?") == std::string_view::npos)
    return TryEntityToNative(text, result);
  std::string out;
  out.reserve(v.size());
  std::size_t from = 0;
  const auto content = [&](std::size_t to) {
    Tessel replaced;
    if (!TryEntityToNative(Tessel(v.substr(from, to - from)), replaced)) return false;
    if (!replaced.IsNil()) out.append(replaced.View());
    return true;
  };
  for (std::size_t lt = v.find('<'); lt != std::string_view::npos; lt = v.find('<', lt + 1)) {
    // A zero end passes over this '<'; npos keeps the rest of the text as written.
    std::size_t end = XMLEntityExpansion::VerbatimEnd(v, lt);
    if (end == 0) continue;
    if (end == std::string_view::npos) end = v.size();
    if (!content(lt)) return false;
    out.append(v.substr(lt, end - lt));
    from = end;
    if (end == v.size()) break;
    // Makes the next search start at end, the first byte after the section.
    lt = end - 1;
  }
  if (from < v.size() && !content(v.size())) return false;
  // result is set only once every part has converted, so a refusal leaves it untouched.
  result = Tessel(out);
  return true;
}

Tessel XMLEntities::EntitytoNative(const Tessel& text) {
  Tessel result;
  // A refusal shows only in ExpansionRefused; the caller gets the input back.
  if (!TryEntityToNative(text, result)) return text;
  return result;
}

Tessel XMLEntities::NativeToEntity(const Tessel& text) { return MungeN2E->ReplaceAll(text); }

void XMLEntities::BuildEntityMap(const Array<Tessel>& names, const Array<Tessel>& texts) {
  ClearMap();
  // Indexes run to Ubound inclusive; a name with no text at its index maps to Tessel::New().
  for (Integer i = 0; i <= names.Ubound(); ++i)
    AddEntityToMap(names[i], i <= texts.Ubound() ? texts[i] : Tessel::New());
}

void XMLEntities::BuildDelimEntityMap(const Tessel& names, const Tessel& texts,
                                      const Ref<ByteSet>& delimiters) {
  Array<Tessel> nameList;
  Array<Tessel> textList;
  XmlText::XMLStringToArray(names, delimiters, nameList);
  XmlText::XMLStringToArray(texts, delimiters, textList);
  // Mismatched counts leave the map as it was, without clearing it.
  if (nameList.Count() == textList.Count()) BuildEntityMap(nameList, textList);
}

void XMLEntities::SetIsParameter(Boolean isParameter) {
  IsParameter = isParameter;
  pEntityChar = isParameter ? kPercent : kAmpersand;
  MungeE2N->SetXMLEntity(true);
}

void XMLEntities::ClearMap() {
  // Fresh replacers drop every entry, the written-only three of Constructor too; Count is not
  // reset.
  MungeE2N = New<MultiReplace>();
  MungeN2E = New<MultiReplace>();
}

void XMLEntities::ClearMapTo_AmpLtGt() {
  ClearMap();
  AddStrToMap("amp", "&");
  AddStrToMap("lt", "<");
  AddStrToMap("gt", ">");
}

void XMLEntities::AddEntityToMap(const Tessel& name, const Tessel& text) {
  // In a general map the name "amp" becomes "&amp;".
  const Tessel reference = SurroundChar(pEntityChar, name, kSemicolon);
  MungeE2N->Add(reference, text);
  MungeN2E->Add(text, reference);
  ++Count;
}

void XMLEntities::AddStrToMap(const String& name, const String& text) {
  AddEntityToMap(Tessel(name), Tessel(text));
}

Tessel XMLEntities::SurroundChar(Integer before, const Tessel& middle, Integer after) {
  // Capacity is the middle plus the two added bytes; a nil middle reserves just those two.
  FastString out(middle.IsNil() ? 2 : middle.Length() + 2);
  out.AppendByte(before);
  out.AppendData(middle);
  out.AppendByte(after);
  return out.GetResult();
}

Boolean XMLEntities::HasEntity(const Tessel& reference) {
  return MungeE2N->Dictionary()->HasKey(reference, false);
}
