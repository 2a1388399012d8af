#include "text/UTFGuesser.h"

#include <utility>

#include "text/DeclaredEncoding.h"
#include "text/EncodingCatalog.h"
#include "text/EncodingSupport.h"
#include "xml/BusyCursorOff.h"

UTFGuesser::UTFGuesser(const Tessel& data, Boolean xml, Boolean isWhole) : XML(xml), IsWhole(isWhole) {
  Reset(data);
}

void UTFGuesser::Reset(const Tessel& data) {
  e = data.ObjectCopy();
  BestName.clear();
  BestPos = 0;
  Result = nullptr;
}

Integer UTFGuesser::FindZeroPos() const {
  BusyCursorOff quiet;
  Integer odd = 0;
  Integer even = 0;
  std::string_view bytes = e.View();
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    if (bytes[i] == 0) ++odd;
    if (i + 1 < bytes.size() && bytes[i + 1] == 0) ++even;
  }
  if (odd == 0 && even == 0) return 0;
  if (odd == even) return 3;
  return odd < even ? 2 : 1;
}

String UTFGuesser::XMLExtractEncodingDecl(const Tessel& data, Boolean& isUTF) {
  DeclaredEncoding::Declaration declared = DeclaredEncoding::Of(data.View());
  if (!declared.name.empty()) isUTF = declared.name.compare(0, 4, "UTF-") == 0;
  return std::move(declared.name);
}

Boolean UTFGuesser::EncodingFromName(const String& name) {
  Result = EncodingCatalog::GetNetName(name);
  return static_cast<bool>(Result);
}

void UTFGuesser::TakeDeclaredEncoding() {
  Boolean isUTF = false;
  String decl = XMLExtractEncodingDecl(e, isUTF);
  if (decl.empty()) return;
  Ref<Encoding> named = EncodingCatalog::GetNetName(decl);
  if (named && !named->IsUTF()) Result = named;
}

String UTFGuesser::GuessSub() {
  BusyCursorOff quiet;
  e.SetUTF(0);
  Integer mark = e.EncodingReadBOM();
  e = e.Mid(mark + 1);
  if (e.UTF() != 0) return "The BOM says this is: " + EncodingCatalog::EncodingName(e);
  Integer z = FindZeroPos();
  if (z == 0 && e.IsASCII()) {
    e.SetUTF(8);
    // ASCII bytes are also text in the encoding the data declares: a file whose
    // declaration names Latin-1 must not be read as UTF-8 when its high bytes come
    // after the sample.
    TakeDeclaredEncoding();
    return "The text is ASCII.";
  }
  Boolean isUTF = false;
  String decl = XMLExtractEncodingDecl(e, isUTF);
  if (XML || !decl.empty()) {
    e.EncodingXMLGuess();
    // A Unicode form is told by the layout of the bytes, never by a name in ASCII bytes.
    const bool takesName =
        !DeclaredEncoding::NamesUnicode(decl) || (z == 0 && DeclaredEncoding::NamesTheForm(decl, 8));
    if (!decl.empty() && takesName && EncodingFromName(decl)) return String();
    if (e.UTF() == 32) return String();
    if (e.UTF() == 16 && z != 3) return String();
    // An XML declaration in ASCII bytes without a byte-order mark: zero bytes further on
    // are characters (for the parser to judge), not halves of 16-bit units.
    if (e.UTF() == 8 && (z == 0 || e.View().substr(0, 5) == "<?xml")) return String();
    e.SetUTF(0);
  }
  if (z == 0) {
    e.SetUTF(8);
  } else if (z == 1 || z == 2) {
    e.SetUTF(16);
    e.SetBigEndian(z == 1);
  }
  return String();
}

String UTFGuesser::Guess() {
  BusyCursorOff quiet;
  String report = GuessSub();
  if (!report.empty()) return report;
  if (Result && !Result->IsUTF()) return String();
  if (e.UTF() == 0) return String();
  Tessel sample = e;
  if (!IsWhole) {
    Integer cut = e.UTF() == 8 ? e.Scan_BadUTF8AtEnd() : e.Length() % (e.UTF() / 8);
    sample = e.RevMid(cut + 1);
  }
  // Verified in the declared byte order itself: converting first would turn bad units into U+FFFD.
  if (sample.Verify() == 0) return "The text looks like: " + EncodingCatalog::EncodingName(e);
  e.SetUTF(0);
  return String();
}

Ref<Encoding> UTFGuesser::GuessedEncoding() {
  if (Result) return Result;
  if (e.UTF() == 0)
    Result = EncodingCatalog::Get(Encodings::ISOLatin1());
  else
    Result = EncodingCatalog::EncodingOf(e);
  return Result;
}
