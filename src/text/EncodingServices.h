// The application shell's services that the encoding layer calls (besides
// Assert, which the XML layer provides): the errors-window log (through a hook the application installs
// once its message window exists), the guess wrappers, the UTF-8 check of read
// text, line-ending detection and the default encoding list. The settings they
// read are plain variables here, holding the preferences' defaults until the
// preference store sets them.
#pragma once

#include <functional>

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"
#include "text/Encoding.h"
#include "xml/Diagnostics.h"

class Verdict;

namespace EncodingServices {

// Adds message to the errors window. Until a hook is installed the messages are
// collected (joined by two CR, as the window's field joins them).
using LogErrWinHook = std::function<void(const String& message)>;
void SetLogErrWinHook(LogErrWinHook hook);
void LogErrWin(const String& message);
// The text collected while no hook was installed; ClearCollectedErrWinText empties it.
const String& CollectedErrWinText();
void ClearCollectedErrWinText();

// The save-lines preference ("Lines"): 0 CR, 1 LF, 2 CR LF; LF until the preferences are read.
extern Integer lPrefSaveLines;
// lPrefSaveLines clamped to 0..2 (and stored back clamped).
Integer PrefSaveLines();
// The line end of a save-lines code (0 CR, 1 LF, 2 CR LF; LF for any other).
String LineEndText(Integer kind);
// The line end of the save-lines preference. Files the program writes for the person
// (reports, holder files) use it.
String PrefSaveLinesText();

// The encoding of a file's first bytes (XML text; isWhole false for a sample): a
// registry entry, or nil when the registry lacks the entry.
Ref<Encoding> UTFXMLEncodingGuess(const String& text, Boolean isWhole);
// The encoding of a whole text that is not read as an XML document.
Ref<Encoding> UTFMultiGuess(const String& text);

// The application object's share (EditorApp forwards to these):

// The preference "SkipUTF8Val": true switches the UTF-8 check of text read from files off.
extern Boolean SkipUTF8Validation;
// nil when text is valid UTF-8 (or the check is off); else an error at the first bad byte:
// "Invalid UTF-8 at the bytepos: " and its 1-based position.
Ref<Verdict> ValidateUTF8ByPrefs(const Tessel& text);

// What reading a text takes from the preferences: the encoding assumed where nothing else
// settles it (EncodingStuff::AssumedUTFIn; nil: UTF-8) and whether the UTF-8 check is off.
// The main thread writes the preferences; a thread that reads meanwhile (a job's worker)
// reads a copy fixed for it, taken on the main thread.
struct ReadingSettings {
  Ref<Encoding> assumedEncoding;
  Boolean skipUTF8Check = false;
};
// The preferences' settings as they are now.
ReadingSettings PreferredReadingSettings();
// The settings the calling thread reads with: those fixed for it, else the preferences'.
ReadingSettings CurrentReadingSettings();
// Fixes the settings the calling thread reads with (nullptr: the preferences' again) and
// answers those it replaces; settings must outlive their use.
const ReadingSettings* FixReadingSettings(const ReadingSettings* settings);

// The line-ending code of text (0 CR, 1 LF, 2 CR LF, -1 mixed; PrefSaveLines when it has
// none), from one detector kept for the whole process.
Integer DetectLineType(const Tessel& text);
// Fills the encoding registry with the program's list (21 entries with separators).
void BuildDefaultEncodings();
// Its two parts, in that order: the Unicode forms, then the separators and the platform
// encodings (each of which loads a converter to be admitted).
void BuildUnicodeEncodings();
void BuildOtherEncodings();
// Adds a separator to the registry.
void NewSep();

}  // namespace EncodingServices
