/*
 * Implements the shell services the encoding layer calls. Messages for the errors window go to the
 * installed hook or, until one exists, collect in a process-wide string that installing a hook
 * leaves as it is. Both guess wrappers run a fresh UTFGuesser over the text and answer its guess.
 * Reading settings come from the calling thread's fixed pointer when one is set, else from the
 * global preference variables, and the UTF-8 check makes the same choice. The default registry is
 * the Unicode forms followed by separated groups of platform encodings.
 */
#include "text/EncodingServices.h"

#include <algorithm>
#include <utility>

#include "platform/runtime/TextEncoding.h"
#include "text/EncodingCatalog.h"
#include "text/EncodingSupport.h"
#include "text/Files.h"
#include "text/LineTypeDetector.h"
#include "text/UTFGuesser.h"
#include "xml/BusyCursorOff.h"
#include "xml/Verdict.h"

namespace EncodingServices {
namespace {

// A function-local static is built on first call, so logging works even when called during other
// static initialisation.
LogErrWinHook& Hook() {
  static LogErrWinHook hook;
  return hook;
}

String& Collected() {
  static String text;
  return text;
}

Ref<Encoding> RunGuess(const String& text, Boolean xml, Boolean isWhole) {
  Ref<UTFGuesser> guesser = New<UTFGuesser>(Tessel(text), xml, isWhole);
  guesser->Guess();
  return guesser->GuessedEncoding();
}

}  // namespace

Integer lPrefSaveLines = 1;
Boolean SkipUTF8Validation = false;

void SetLogErrWinHook(LogErrWinHook hook) { Hook() = std::move(hook); }

void LogErrWin(const String& message) {
  if (Hook()) {
    Hook()(message);
    return;
  }
  String& text = Collected();
  // Joins with two CRs: 'a' then 'b' gives 'a', CR, CR, 'b', with no separator before the first
  // message.
  text = text.empty() ? message : text + "\r\r" + message;
}

const String& CollectedErrWinText() { return Collected(); }

void ClearCollectedErrWinText() { Collected().clear(); }

String PrefSaveLinesText() { return LineEndText(PrefSaveLines()); }

String LineEndText(Integer kind) {
  switch (kind) {
    case 0:
      return "\r";
    case 2:
      return "\r\n";
    default:
      return "\n";
  }
}

Integer PrefSaveLines() {
  // Stored back clamped: 5 becomes 2 and -1 becomes 0, for later readers of lPrefSaveLines too.
  lPrefSaveLines = std::clamp<Integer>(lPrefSaveLines, 0, 2);
  return lPrefSaveLines;
}

Ref<Encoding> UTFXMLEncodingGuess(const String& text, Boolean isWhole) {
  BusyCursorOff quiet;
  return RunGuess(text, true, isWhole);
}

Ref<Encoding> UTFMultiGuess(const String& text) { return RunGuess(text, false, true); }

namespace {
thread_local const ReadingSettings* tFixedReading = nullptr;
}  // namespace

ReadingSettings PreferredReadingSettings() { return {EncodingStuff::AssumedUTFIn, SkipUTF8Validation}; }

ReadingSettings CurrentReadingSettings() {
  return tFixedReading ? *tFixedReading : PreferredReadingSettings();
}

const ReadingSettings* FixReadingSettings(const ReadingSettings* settings) {
  // Answers the previous pointer; passing it back restores it, so fixes can nest.
  return std::exchange(tFixedReading, settings);
}

Ref<Verdict> ValidateUTF8ByPrefs(const Tessel& text) {
  const Boolean skip = tFixedReading ? tFixedReading->skipUTF8Check : SkipUTF8Validation;
  if (skip || text.IsNil()) return nullptr;
  // A handle of its own, so that the caller's value keeps its declared form.
  Tessel t = text.ObjectCopy();
  // Forces the UTF-8 test on the copy whatever form text declares.
  t.SetUTF(8);
  Integer bad = t.Verify();
  if (bad <= 0) return nullptr;
  return New<Verdict>(bad, "Invalid UTF-8 at the bytepos: " + std::to_string(bad));
}

Integer DetectLineType(const Tessel& text) {
  // The application's one detector, made on first use.
  static Ref<LineTypeDetector> LineDetector;
  if (!LineDetector) LineDetector = New<LineTypeDetector>();
  return LineDetector->Detect(text);
}

void NewSep() { EncodingCatalog::AddSep(); }

void BuildDefaultEncodings() {
  BuildUnicodeEncodings();
  BuildOtherEncodings();
}

void BuildUnicodeEncodings() {
  using EncodingCatalog::Add;
  // The same form and byte-order pairs, in the same order, that UTFGuesser::Verify tries with ges.
  Add(8, true);
  Add(16, true);
  Add(16, false);
  Add(32, true);
  Add(32, false);
}

void BuildOtherEncodings() {
  using EncodingCatalog::Add;
  NewSep();
  Add(Encodings::MacRoman(), "Mac Roman");
  Add(Encodings::DOSLatin1(), "DOS Latin1");
  Add(Encodings::MacJapanese(), "Japanese");
  Add(Encodings::MacChineseTrad(), "Chinese Traditional");
  NewSep();
  Add(Encodings::ISOLatin1(), "ISO Latin1");
  Add(Encodings::WindowsANSI(), "Windows ANSI");
  Add(Encodings::WindowsLatin1(), "Windows Latin1");
  NewSep();
  Add(Encodings::KOI8_R(), "KOI8_R");
  Add("GB 2312 80", TextEncodingBase::kGB_2312_80);
  Add("GBK 95", TextEncodingBase::kGBK_95);
  Add("ISO 2022 JP", TextEncodingBase::kISO_2022_JP);
  Add("EUC JP", TextEncodingBase::kEUC_JP);
  Add("ShiftJIS", TextEncodingBase::kShiftJIS);
}

}  // namespace EncodingServices
