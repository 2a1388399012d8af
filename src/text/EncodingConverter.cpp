/*
 * Runs a text through the stages of a conversion: optional transfer decoding, a change of
 * encoding, one kind of line end, and an optional byte-order mark. ConversionResult carries the
 * text between stages and collects the first failure; once ErrMsg is set, later stages see empty
 * Data. Convert fixes the order: PreProcess, then ConvertSub, then PostProcess, and finally the
 * result is tagged with the target. ConvertSub picks a direct Unicode-to-Unicode route or a route
 * through UTF-8 that allows line-end processing. Name and SetName write and read the converter's
 * settings as one comma-separated string.
 */
#include "text/EncodingConverter.h"

#include "platform/runtime/FileRef.h"
#include "platform/runtime/TextConverter.h"
#include "platform/runtime/TextFilters.h"
#include "platform/bytes/Tessel.h"
#include "text/EncodingServices.h"
#include "text/EncodingCatalog.h"
#include "text/EncodingSupport.h"
#include "text/TextEncodeByScript.h"

namespace {

const char* const kToUTF8Failed = "Conversion to UTF-8 failed";
const char* const kFromUTF8Failed = "Conversion from UTF-8 failed";

// Each array is indexed by the stage's type value, and index 0 stands for "none".
const char* const kPreNames[] = {"", "Quoted Printable", "Base 64", "Default Bytes"};
const char* const kLineNames[] = {"", "CR (Mac)", "LF (Unix)", "CR LF (Windows)"};
const char* const kPostNames[] = {"", "Prepend UTF BOM", "NFD (Decompose)", "NFC (Compose)", "XML Entities"};

template <std::size_t N>
String NameIn(const char* const (&names)[N], Integer kind) {
  // A kind out of range gives an empty name; for example, PostProcessName(5) gives "".
  return kind >= 0 && static_cast<std::size_t>(kind) < N ? String(names[kind]) : String();
}

// The kind whose name equals part (letter case ignored), tried from the highest down; 0 for none.
template <std::size_t N>
Integer KindNamed(const char* const (&names)[N], const String& part) {
  // Stops at 1, so the empty "none" name is never matched. For example, KindNamed(kLineNames, "lf
  // (unix)") gives 2.
  for (Integer kind = static_cast<Integer>(N) - 1; kind >= 1; --kind)
    if (EncodingSupport::EqualsIgnoringCase(part, names[kind])) return kind;
  return 0;
}

// Records a failed stage: the message, where it failed and the character that failed.
void Fail(const Ref<ConversionResult>& result, const char* message, Integer pos, Integer character) {
  result->SetErr(message);
  result->ErrPos = pos;
  result->ErrChar = character;
}

Ref<Encoding> RegistryUTF8() {
  Ref<Encoding> utf8 = EncodingCatalog::UTF8();
  return utf8 ? utf8 : New<Encoding>();
}

// The bytes of s cut at every occurrence of separator.
Array<String> Split(const String& s, const String& separator) {
  // An empty s gives no parts rather than one empty part. For example, "a, b" split at ", " gives
  // "a" and "b", while "a, " gives "a" and "".
  Array<String> parts;
  if (s.empty()) return parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t found = s.find(separator, start);
    parts.Append(s.substr(start, found == String::npos ? String::npos : found - start));
    if (found == String::npos) return parts;
    start = found + separator.size();
  }
}

}  // namespace

// ---- ConversionResult ---------------------------------------------------------------------

void ConversionResult::SetErr(const String& message) {
  ErrMsg = message;
  Data.clear();
}

Ref<ConversionResult> ConversionResult::ToUTF8() const {
  Ref<ConversionResult> copy = Clone();
  // Converts the copy to a fresh UTF-8 descriptor rather than the catalog's entry.
  New<EncodingConverter>(CatalogEncoding, New<Encoding>(8, true))->Convert(copy);
  return copy;
}

Ref<ConversionResult> ConversionResult::Clone() const {
  Ref<ConversionResult> copy = New<ConversionResult>();
  copy->Data = Data;
  copy->DataEnc = DataEnc;
  copy->CatalogEncoding = CatalogEncoding;
  return copy;
}

void ConversionResult::SetDataAndEncoding(const String& text, const Ref<TextEncoding>& mark) {
  Data = text;
  DataEnc = mark;
  CatalogEncoding = mark ? EncodingCatalog::Get(mark) : nullptr;
}

Ref<FileRef> ConversionResult::File() const { return TryCast<FileRef>(SourceData); }

void ConversionResult::ForceEncoding() {
  if (!CatalogEncoding) return;
  // Asking without little-endian means UTF-16-LE and UTF-32 get no platform encoding, and Data is
  // left as it is.
  Ref<TextEncoding> e = CatalogEncoding->PlatformEncoding(false);
  if (!e || (DataEnc && DataEnc->Equals(e))) return;
  Data = DefineEncoding(Data, e);
  DataEnc = e;
}

// ---- EncodingConverter ----------------------------------------------------------------------

EncodingConverter::EncodingConverter(const Ref<Encoding>& from, const Ref<Encoding>& to)
    : pFrom(from), pTo(to) {}

void EncodingConverter::Convert(const Ref<ConversionResult>& result) {
  // Conversion is skipped after a failed pre-stage. PostProcess still runs, so a byte-order mark
  // can end up in front of emptied Data.
  PreProcess(result);
  if (!result->HasError()) ConvertSub(result);
  PostProcess(result);
  result->CatalogEncoding = pTo;
  // The mark allows little-endian UTF-16. It is nil after a failure, since Data is then empty.
  result->DataEnc = result->HasError() ? nullptr : pTo->PlatformEncoding(true);
}

void EncodingConverter::PreProcess(const Ref<ConversionResult>& result) {
  switch (PreProcessType) {
    case 1:
      result->Data = DecodeQuotedPrintable(result->Data);
      break;
    case 2:
      result->Data = DecodeBase64(result->Data);
      break;
    // Re-encodes into the system default and marks Data with it; a failure reports the platform's
    // position and character.
    case 3: {
      TextConversionError error;
      Ref<TextEncoding> target = Encodings::SystemDefault();
      String out = ConvertEncoding(result->Data, target, result->DataEnc, &error);
      if (error.Failed()) {
        Fail(result, kToUTF8Failed, error.position, error.character);
        return;
      }
      result->Data = out;
      result->DataEnc = target;
      break;
    }
    default:
      break;
  }
}

void EncodingConverter::ConvertSub(const Ref<ConversionResult>& result) {
  // Runs before the IsUTF checks, so an automatic source is tested as the form it has just
  // guessed.
  pFrom->AdjustEncodingFor(result);
  // The direct route needs no line stage and a post type of 0 or 1. Post types 2 to 4 only force
  // the trip through UTF-8. For example, UTF-16-LE to UTF-16 with LF line ends takes the longer
  // route.
  if (PostProcessType <= 1 && LineProcessType <= 0 && pFrom->IsUTF() && pTo->IsUTF()) {
    UTFConv(result, pFrom, pTo);
    return;
  }
  bool ok;
  if (pFrom->IsUTF())
    ok = UTFConv(result, pFrom, RegistryUTF8());
  else if (pFrom->IsCustom())
    ok = (CustomToUTF8(result, pFrom), true);
  else
    ok = TEConv(result, pFrom->InternalEnc(), Encodings::UTF8());
  // A failed first leg stops here, with no line processing and no encoding of the target.
  if (!ok) return;
  LineProcess(result);
  if (pTo->IsCustom()) {
    UTF8ToCustom(result, pTo);
  } else if (pTo->IsUTF()) {
    UTFConv(result, RegistryUTF8(), pTo);
  } else {
    TEConv(result, Encodings::UTF8(), pTo->InternalEnc());
  }
}

bool EncodingConverter::UTFConv(const Ref<ConversionResult>& result, const Ref<Encoding>& from,
                              const Ref<Encoding>& to) {
  // The same descriptor object on both sides leaves Data untouched, mark included.
  if (from.Get() == to.Get()) return true;
  Tessel text(result->Data);
  Integer mark = text.EncodingReadBOM();
  // Drops the byte-order mark. mark is added back to the failure position so that it counts in the
  // text as it was given.
  text = text.Mid(mark + 1);
  // The form declared by from overrides any form the mark announced.
  text.SetUTF(from->UTF);
  text.SetBigEndian(from->BE);
  // Every Unicode form holds every character, so only bad source bytes can fail.
  if (Integer bad = text.Verify(); bad > 0) {
    // The message is chosen by the source width: a UTF-8 source reads as failing from UTF-8.
    Fail(result, from->UTF == 8 ? kFromUTF8Failed : kToUTF8Failed, bad + mark, -1);
    return false;
  }
  // Writes no byte-order mark; PostProcess adds one when asked.
  result->Data = text.ConvertTo(to->UTF, to->BE).ToString();
  return true;
}

bool EncodingConverter::TEConv(const Ref<ConversionResult>& result, const Ref<TextEncoding>& fromEnc,
                             const Ref<TextEncoding>& toEnc) {
  bool toUTF8 = toEnc && toEnc->Equals(Encodings::UTF8());
  const char* message = toUTF8 ? kToUTF8Failed : kFromUTF8Failed;
  // Both ends nil, or equal platform encodings, need no converter.
  if ((!fromEnc && !toEnc) || (fromEnc && fromEnc->Equals(toEnc))) return true;
  Ref<TextConverter> conv = GetTextConverter(fromEnc, toEnc);
  if (!conv) {
    // No converter is available, so the position is 0 (unknown).
    Fail(result, message, 0, -1);
    return false;
  }
  String out = conv->ConvertAll(result->Data);
  if (conv->HasError()) {
    Fail(result, message, conv->Error().position, conv->Error().character);
    return false;
  }
  result->Data = out;
  return true;
}

void EncodingConverter::CustomToUTF8(const Ref<ConversionResult>& result, const Ref<Encoding>& enc) {
  result->Data = enc->CustomEnc->CustomToUTF8(result->Data);
}

void EncodingConverter::UTF8ToCustom(const Ref<ConversionResult>& result, const Ref<Encoding>& enc) {
  Integer badPos = 0;
  Integer badChar = -1;
  String out = enc->CustomEnc->UTF8ToCustom(result->Data, badPos, badChar);
  // A positive badPos is the only failure signal; on success the mapped text replaces Data.
  if (badPos > 0)
    Fail(result, kFromUTF8Failed, badPos, badChar);
  else
    result->Data = out;
}

void EncodingConverter::LineProcess(const Ref<ConversionResult>& result) {
  // Indexed by LineProcessType; every line end in Data is replaced by the chosen one.
  static const char* const kEnds[] = {"", "\r", "\n", "\r\n"};
  if (LineProcessType >= 1 && LineProcessType <= 3)
    result->Data = ReplaceLineEndings(result->Data, kEnds[LineProcessType]);
}

void EncodingConverter::PostProcess(const Ref<ConversionResult>& result) {
  // Only type 1 has an effect, and only for a Unicode target; for example, a UTF-16-LE target gets
  // its own byte-order mark in front.
  if (PostProcessType != 1 || !pTo->IsUTF()) return;
  result->Data = pTo->GetBOM() + result->Data;
}

Boolean EncodingConverter::CanConvert() const {
  if (!pFrom || !pTo) return false;
  return pFrom->CanConvert() && pTo->CanConvert();
}

String EncodingConverter::PreProcessName(Integer kind) { return NameIn(kPreNames, kind); }
String EncodingConverter::LineProcessName(Integer kind) { return NameIn(kLineNames, kind); }
String EncodingConverter::PostProcessName(Integer kind) { return NameIn(kPostNames, kind); }

String EncodingConverter::PreProcessPrepend() const {
  return PreProcessType != 0 ? PreProcessName(PreProcessType) + ", " : String();
}

String EncodingConverter::MidNamePart() const {
  // The same descriptor object at both ends is named "No encoding conversion" instead of "X to X".
  if (pFrom.Get() == pTo.Get()) return "No encoding conversion";
  return pFrom->Name() + " to " + pTo->Name();
}

String EncodingConverter::LineProcessAppend() const {
  return LineProcessType > 0 ? ", " + LineProcessName(LineProcessType) : String();
}

String EncodingConverter::PostProcessAppend() const {
  return PostProcessType > 0 ? ", " + PostProcessName(PostProcessType) : String();
}

String EncodingConverter::Name() const {
  // For example: "Quoted Printable, Western to UTF-8, CR LF (Windows), Prepend UTF BOM".
  return PreProcessPrepend() + MidNamePart() + LineProcessAppend() + PostProcessAppend();
}

void EncodingConverter::SetName(const String& name) {
  // All stages are cleared first, so a part missing from name leaves that stage off.
  PreProcessType = 0;
  PostProcessType = 0;
  LineProcessType = 0;
  String joined = Tessel(name).ReplaceAll(", then ", ", ").ToString();
  Array<String> parts = Split(joined, ", ");
  Integer next = 0;
  Diagnostics::Assert(parts.Count() > next, "Bad s to .SetName");
  if (parts.Count() <= next) return;
  // The first part is a pre-stage only if it names one; otherwise it is read as the conversion
  // part.
  if (Integer kind = KindNamed(kPreNames, parts[next])) {
    PreProcessType = kind;
    ++next;
  }
  Diagnostics::Assert(parts.Count() > next, "Bad s(2) to .SetName");
  if (parts.Count() <= next) return;
  const String& conversion = parts[next++];
  String source = "UTF-8";
  String target = "UTF-8";
  // "No encoding conversion" sets both ends to the catalog's "UTF-8" entry.
  if (!EncodingSupport::EqualsIgnoringCase(conversion, "No encoding conversion")) {
    Array<String> names = Split(conversion, " to ");
    source = names.Count() > 0 ? names[0] : String();
    target = names.Count() > 1 ? names[1] : String();
  }
  // Names are looked up by Name, ignoring case. An unknown or missing name falls back to the
  // catalog's "UTF-8" entry, which can itself be nil.
  pFrom = EncodingCatalog::Get(source);
  if (!pFrom) pFrom = EncodingCatalog::Get("UTF-8");
  pTo = EncodingCatalog::Get(target);
  if (!pTo) pTo = EncodingCatalog::Get("UTF-8");
  if (parts.Count() > next) {
    // A post-stage name in this position does not match a line kind, so it is tried as a
    // post-stage next.
    if (Integer kind = KindNamed(kLineNames, parts[next])) {
      LineProcessType = kind;
      ++next;
    }
  }
  if (parts.Count() > next) {
    if (Integer kind = KindNamed(kPostNames, parts[next])) PostProcessType = kind;
  }
}
