/*
 * Builds and queries the descriptors of text encodings. Each constructor settles one kind: Unicode
 * forms through MakeUnicode, platform encodings in RBEnc under a nickname, script-defined mappings
 * in CustomEnc, or the automatic kind around a guesser. The kind then drives naming, equality,
 * byte-order marks and the platform encoding handed out. Conversion goes through
 * EncodingConverter, which calls AdjustEncodingFor on its source so an automatic descriptor adopts
 * its guessed form before the text is read.
 */
#include "text/Encoding.h"

#include "platform/runtime/TextConverter.h"
#include "platform/bytes/Tessel.h"
#include "text/EncodingServices.h"
#include "text/EncodingConverter.h"
#include "text/EncodingCatalog.h"
#include "text/EncodingSupport.h"
#include "text/TextEncodeByScript.h"
#include "text/UTFGuesser.h"
#include "xml/BusyCursorOff.h"

Encoding::Encoding() { MakeUnicode(8, true); }

Encoding::Encoding(Integer utf, Boolean bigEndian) { MakeUnicode(utf, bigEndian); }

Encoding::Encoding(const Ref<TextEncoding>& enc, const String& nickName) {
  // The platform's Unicode encodings become Unicode forms; the first that matches decides.
  struct UnicodeMatch {
    Ref<TextEncoding> (*enc)();
    Integer utf;
    Boolean bigEndian;
  };
  // Checked in order and stopped at the first match. Plain UTF16 and UCS4 count as big-endian. For
  // example, Encodings::UTF16LE gives UTF 16 with BE false, which Name renders as "UTF-16-LE".
  static const UnicodeMatch kUnicode[] = {{Encodings::UTF8, 8, true},      {Encodings::UTF16, 16, true},
                                          {Encodings::UCS4, 32, true},     {Encodings::UTF16BE, 16, true},
                                          {Encodings::UTF16LE, 16, false}, {Encodings::UTF32BE, 32, true},
                                          {Encodings::UTF32LE, 32, false}};
  for (const UnicodeMatch& u : kUnicode) {
    if (enc->Equals(u.enc())) {
      MakeUnicode(u.utf, u.bigEndian);
      return;
    }
  }
  // For example, a nickname "Western" whose internet name is "iso-x" becomes "Western (ISO-X)".
  // When the internet name is empty, or equals the nickname ignoring case, the nickname stands
  // alone.
  RBEnc = enc;
  const String& internet = enc->internetName();
  if (!internet.empty() && !EncodingSupport::EqualsIgnoringCase(internet, nickName))
    NickName = nickName + " (" + EncodingSupport::Uppercase(internet) + ")";
  else
    NickName = nickName;
  // Runs after NickName is set, because Name returns NickName when UTF is 0.
  SanityCheck();
}

Encoding::Encoding(const Ref<TextEncodeByScript>& custom) : CustomEnc(custom) {
  NickName = custom->name;
  SanityCheck();
}

// UTF stays 0 until AdjustEncodingFor copies in a guess. Name keeps answering "(Automatic)" even
// after that.
Encoding::Encoding(const Ref<UTFGuesser>& guesser)
    : NickName("(Automatic)"), AutoAdjuster(guesser) {}

Encoding::~Encoding() = default;

void Encoding::MakeUnicode(Integer utf, Boolean bigEndian) {
  UTF = utf;
  BE = bigEndian;
  SanityCheck();
}

Boolean Encoding::Equals(const Ref<Encoding>& other) const {
  if (!other) return false;
  // Two automatic descriptors are equal whatever each has guessed. An automatic descriptor never
  // equals a non-automatic one.
  if (AutoAdjuster && other->AutoAdjuster) return true;
  if (AutoAdjuster.Get() != other->AutoAdjuster.Get()) return false;
  // The platform encoding is tested before UTF, so a platform descriptor is compared only by its
  // platform encoding.
  if (RBEnc) return other->RBEnc && RBEnc->Equals(other->RBEnc);
  if (IsUTF()) return other->UTF == UTF && other->BE == BE;
  if (CustomEnc) return other->CustomEnc.Get() == CustomEnc.Get();
  return false;
}

String Encoding::Name() const {
  if (AutoAdjuster) return NickName;
  return UTF == 0 ? NickName : UTFName();
}

void Encoding::SanityCheck() const {
  Diagnostics::Assert(!Name().empty(), "BetterEncoding has an empty name!");
}

String Encoding::NetName() const {
  if (AutoAdjuster) return String();
  if (RBEnc) return RBEnc->internetName();
  if (IsUTF()) return UTFStartName();
  return String();
}

// Falls back to UTFName only while NickName is empty, which is the case for Unicode forms.
String Encoding::ShortName() const { return NickName.empty() ? UTFName() : NickName; }

String Encoding::GetBOM() const {
  if (!IsUTF()) return String();
  return Tessel::BOM(UTF, BE).ToString();
}

Boolean Encoding::BaseEquals(Integer base) const { return RBEnc && RBEnc->base() == base; }

Boolean Encoding::CanConvert() const {
  // A descriptor with no platform encoding (Unicode, script-defined or automatic) always counts as
  // convertible. Otherwise converters are needed in both directions through UTF-8.
  if (!RBEnc || RBEnc->Equals(Encodings::UTF8())) return true;
  return GetTextConverter(RBEnc, Encodings::UTF8()) && GetTextConverter(Encodings::UTF8(), RBEnc);
}

Ref<TextEncoding> Encoding::PlatformEncoding(Boolean allowLE) const {
  if (RBEnc) return RBEnc;
  if (UTF == 8) return Encodings::UTF8();
  // Little-endian UTF-16 gets the same UTF16 platform encoding, and only when allowLE is true.
  if (UTF == 16 && (BE || allowLE)) return Encodings::UTF16();
  return nullptr;
}

String Encoding::UTFStartName() const {
  BusyCursorOff quiet;
  if (UTF < 1) return "(Unknown encoding)";
  return "UTF-" + std::to_string(UTF);
}

String Encoding::ConvertToUTF8(const String& data, Ref<ConversionResult>& failure) {
  BusyCursorOff quiet;
  failure = nullptr;
  // UTF-8 data is returned as given, neither verified nor stripped of its mark.
  if (UTF == 8) return data;
  Ref<ConversionResult> result = New<ConversionResult>();
  result->Data = data;
  Ref<Encoding> utf8 = EncodingCatalog::UTF8();
  if (!utf8) utf8 = New<Encoding>();
  // Wraps this in a new handle for the converter, which is why descriptors must live in handles
  // made by New.
  Ref<EncodingConverter> conv = New<EncodingConverter>(Ref<Encoding>(this), utf8);
  conv->Convert(result);
  // On failure SetErr has already emptied Data, so the empty string comes back.
  if (result->HasError()) failure = result;
  return result->Data;
}

void Encoding::AdjustEncodingFor(const Ref<ConversionResult>& result) {
  if (!AutoAdjuster) return;
  // The guesser must be reset to this result's data before Guess, or it would answer for earlier
  // text.
  AutoAdjuster->Reset(Tessel(result->Data));
  AutoAdjuster->Guess();
  Ref<Encoding> answer = AutoAdjuster->GuessedEncoding();
  if (!answer) {
    // With no guess the descriptor falls back to UTF-8 big-endian and clears the other kinds.
    // NickName and AutoAdjuster are kept.
    BE = true;
    UTF = 8;
    RBEnc = nullptr;
    CustomEnc = nullptr;
    return;
  }
  BE = answer->BE;
  CustomEnc = answer->CustomEnc;
  RBEnc = answer->RBEnc;
  UTF = answer->UTF;
}
