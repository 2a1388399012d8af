// Guess the encoding of arbitrary bytes, convert them to UTF-8, and convert the UTF-8
// back out to UTF-16 and to the guessed encoding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "text/EncodingServices.h"
#include "text/EncodingConverter.h"
#include "text/EncodingCatalog.h"
#include "text/UTFGuesser.h"
#include "xml/XML_Constants.h"

namespace {

// Puts the data into a fresh result and converts it in place. If either encoding is null, the
// result comes back holding the input unconverted.
Ref<ConversionResult> Convert(const Ref<Encoding>& from, const Ref<Encoding>& to,
                              const String& data) {
  Ref<ConversionResult> result = New<ConversionResult>();
  result->Data = data;
  if (!from || !to) return result;
  EncodingConverter conv(from, to);
  conv.Convert(result);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The static initialiser runs the lambda once per process. This builds the XML tables and a
  // fresh default encoding catalog before the first input.
  static const bool initialised = [] {
    XML_Constants::CreateTheXmlTables();
    EncodingCatalog::Clear();
    EncodingServices::BuildDefaultEncodings();
    return true;
  }();
  (void)initialised;
  const String bytes(reinterpret_cast<const char*>(data), size);
  // The low two bits of the first byte set the guesser's two flags, so every input also chooses
  // its options. For example, a first byte of 3 sets both, and an empty input sets neither.
  const bool xml = size > 0 && (data[0] & 1);
  const bool whole = size > 0 && (data[0] & 2);

  Ref<UTFGuesser> guesser = New<UTFGuesser>(Tessel(bytes), xml, whole);
  (void)guesser->Guess();
  Ref<Encoding> guessed = guesser->GuessedEncoding();
  Boolean isUTF = false;
  (void)UTFGuesser::XMLExtractEncodingDecl(Tessel(bytes), isUTF);
  // Without a guessed encoding there is nothing to convert.
  if (!guessed) return 0;

  // Only input that converted to UTF-8 without error goes on to the three conversions back out.
  // These use the two UTF-16 encodings the catalog gives for true and false, then the guessed
  // encoding.
  Ref<ConversionResult> utf8 = Convert(guessed, EncodingCatalog::UTF8(), bytes);
  if (utf8->HasError()) return 0;
  (void)Convert(EncodingCatalog::UTF8(), EncodingCatalog::Get(16, true), utf8->Data);
  (void)Convert(EncodingCatalog::UTF8(), EncodingCatalog::Get(16, false), utf8->Data);
  (void)Convert(EncodingCatalog::UTF8(), guessed, utf8->Data);
  return 0;
}
