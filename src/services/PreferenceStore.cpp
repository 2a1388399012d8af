/*
 * Holds the program's preferences as one in-memory markup tree, prefsXML, loaded from and saved to
 * a file in the preferences folder. InitXMLPrefs must run first: it picks the file, replaces the
 * tree and parses the file into it, offering a desktop copy when the file is damaged.
 * WritePrefFile renders the tree inside one root element back to that file. Keys become element
 * names and values become text children; both are escaped so that any key and any byte sequence,
 * even one that is not UTF-8, comes back as it went in. The typed getters and setters go through
 * GetPrefXML, which creates a missing key's element, so reading a key adds it to the tree.
 */
#include "services/PreferenceStore.h"

#include <algorithm>
#include <cstdio>

#include "services/Numbers.h"
#include "services/AppShellHost.h"
#include "platform/runtime/StandardFolders.h"
#include "platform/bytes/FastString.h"
#include "text/Files.h"
#include "text/PreferenceFile.h"
#include "xml/XmlText.h"

namespace PreferenceStore {

MarkupNodeRef prefsXML = New<MarkupNode>();
Ref<FileRef> prefFile;
Boolean PrefsIsNew = false;

const char* const kCorruptPrefsQuestion =
    "The preference file is corrupt. Would you like to have this file copied to the Desktop, so that you can "
    "email it to the author so he can fix this corruption problem?";
const char* const kCorruptPrefsCopyName = "Arbolet prefs (corrupt)";
const char* const kCantWritePrefs =
    "Can't write the preference file. Please unlock the system disk and remove the preference file named: ";

namespace {

// Given as the file type on every write, both of the preference file and of its rescued copy.
constexpr const char* kFileType = "pref";
// A byte b of text that is not UTF-8 is written as the reference to 0xDC00 + b: a lone
// surrogate, which no UTF-8 text can hold, so the form cannot be confused with a character.
constexpr Integer kStrayByteBase = 0xDC00;

void AppendHexRef(FastString& out, const char* prefix, Integer codePoint) {
  out.AppendData(prefix);
  char digits[12];
  // Upper-case hex followed by ";": code point 0xDCE9 with prefix "&#x" gives "&#xDCE9;".
  std::snprintf(digits, sizeof digits, "%X;", static_cast<unsigned>(codePoint));
  out.AppendData(digits);
}

bool IsNameByte(unsigned char c, bool first) {
  // Letters, '_' and ':' may start a name, while digits, '-' and '.' may only follow, so a key
  // beginning with a digit has that digit escaped.
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':') return true;
  return !first && ((c >= '0' && c <= '9') || c == '-' || c == '.');
}

Integer HexDigit(Integer c) {
  if (c >= '0' && c <= '9') return c - '0';
  c |= 0x20;
  // c | 0x20 folds letters to lower case; any other byte answers -1, which ends a digit run.
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// One to six hex digits at pos followed by ";": value gets their value and the answer is
// the position after ";"; 0 when the form is not there.
Integer ReadHexRef(const Tessel& t, Integer pos, Integer& value) {
  value = 0;
  Integer i = pos;
  // At most six digits are read, enough for every code point up to 0x10FFFF; a seventh digit then
  // fails the ';' test and the form is rejected.
  for (; i <= t.Length() && i - pos < 6 && HexDigit(t.ByteValue(i)) >= 0; ++i)
    value = value * 16 + HexDigit(t.ByteValue(i));
  if (i == pos || t.ByteValue(i) != ';') return 0;
  return i + 1;
}

// Appends the character of a decoded reference: a stray byte restored, else the code
// point as UTF-8.
void AppendDecoded(FastString& out, Integer codePoint) {
  // Only 0xDC80 to 0xDCFF are stray bytes, as the escapers write them for bytes 0x80 and above:
  // "&amp;#xDCE9;" restores byte 0xE9, while "&amp;#x20;" gives a space as UTF-8.
  if (codePoint >= kStrayByteBase + 0x80 && codePoint <= kStrayByteBase + 0xFF)
    out.AppendByte(codePoint - kStrayByteBase);
  else
    out.AppendUTF8(codePoint);
}

// The first free name on the desktop for a copy of a damaged file.
Ref<FileRef> FreeDesktopName() {
  Ref<FileRef> desktop = SpecialFolder::Desktop();
  if (!desktop) return nullptr;
  // Tries "Arbolet prefs (corrupt)", then the same name with " 2" up to " 1000"; nil when all are
  // taken.
  for (Integer n = 1; n <= 1000; ++n) {
    String name = kCorruptPrefsCopyName;
    if (n > 1) name += " " + Numbers::IntStr(n);
    Ref<FileRef> item = desktop->Child(name);
    if (item && !item->Exists()) return item;
  }
  return nullptr;
}

// Copies the damaged file to the desktop; the file itself stays in place.
void RescueToDesktop(const Ref<FileRef>& file) {
  Ref<FileRef> copy = FreeDesktopName();
  // Nothing is copied when no free name is found or there is no desktop folder.
  if (copy) Files::WriteFile(copy, Files::ReadFileBytes(file, -1), kFileType);
}

// An empty document in place of the old one, which is torn down (its nodes link both ways).
void NewDocument() {
  if (prefsXML) prefsXML->Dispose();
  prefsXML = New<MarkupNode>();
}

}  // namespace

String CorruptPrefsQuestion() {
  const Ref<FileRef> desktop = SpecialFolder::Desktop();
  const Ref<FileRef> home = SpecialFolder::Home();
  // Without a desktop folder the copy goes to the home folder: the question says so.
  if (!desktop || !home || desktop->NativePath() != home->NativePath()) return kCorruptPrefsQuestion;
  return "The preference file is corrupt. Would you like to have this file copied to your home folder (" +
         home->NativePath() +
         "), so that you can email it to the author so he can fix this corruption problem?";
}

// ---- The file -------------------------------------------------------------------------

void InitXMLPrefs(const String& name) {
  // PrefsIsNew ends true when there is no folder or file, the read gives empty text, or reading or
  // parsing fails; it stays false when the parse succeeded, even if UnwrapRoot refused the tree.
  PrefsIsNew = false;
  Ref<FileRef> folder = SpecialFolder::Preferences();
  prefFile = folder ? folder->Child(name) : nullptr;
  // The tree is replaced before any return, so a second call never keeps keys from the previous
  // file.
  NewDocument();
  if (!prefFile || !prefFile->Exists()) {
    PrefsIsNew = true;
    return;
  }
  Ref<Verdict> error;
  const String text = Files::ReadFileUTF8(prefFile, error);
  if (text.empty()) {
    PrefsIsNew = true;
    return;
  }
  // A read error skips the parse and leads to the same rescue offer as a parse error.
  if (!error) prefsXML->ParseWhiteLoose(Tessel(text), error);
  if (!error) {
    if (PreferenceFile::UnwrapRoot(prefsXML)) return;
    // The first root's keys are read and the rest is not: the file is offered for rescue as
    // a damaged one is, since the next write holds only the keys read.
    if (CurrentAppShellHost().BeepYesNo(CorruptPrefsQuestion())) RescueToDesktop(prefFile);
    return;
  }
  // Whatever the parse took in before it failed is dropped: the settings start afresh.
  NewDocument();
  // The copy, when accepted, is of the file as it is on disk, since nothing has been written over
  // it yet.
  if (CurrentAppShellHost().BeepYesNo(CorruptPrefsQuestion())) RescueToDesktop(prefFile);
  PrefsIsNew = true;
}

void WritePrefFile() {
  // Nil after InitXMLPrefs found no preferences folder or after an earlier write failed, and then
  // nothing is written.
  if (!prefFile) return;
  // One root element around the keys, which stand one level in; LF line ends.
  FastString out;
  out.AppendData("<");
  out.AppendData(PreferenceFile::kRootName);
  out.AppendData(">");
  // A failed render returns before anything is written, leaving the file on disk as it was.
  if (!prefsXML->Render(3, 1, 32, Tessel("\n"), true, 0, nullptr, nullptr, out)) return;
  out.AppendData("\n</");
  out.AppendData(PreferenceFile::kRootName);
  out.AppendData(">\n");
  if (Files::WriteFile(prefFile, out.GetResult().ToString(), kFileType)) return;
  // The file is then forgotten, so later calls return at once instead of showing the box again.
  Files::BeepBox(kCantWritePrefs + prefFile->Name());
  prefFile = nullptr;
}

// ---- Escaping -------------------------------------------------------------------------

String PrefEscapeXMLName(const String& key) {
  const Tessel t(key);
  FastString out(0);
  // Tessel positions start at 1.
  for (Integer i = 1; i <= t.Length();) {
    const Integer c = t.ByteValue(i);
    // A valid UTF-8 sequence is copied as it is; each byte that does not start one is written
    // alone as a reference to 0xDC00 + byte, so 0xE9 gives "&amp;#xDCE9;".
    if (c >= 0x80) {
      if (t.UTF8Value(i) >= 0) {
        const Integer length = t.UTF8CharLength(i);
        out.AppendSection(t, i, length);
        i += length;
      } else {
        AppendHexRef(out, "&amp;#x", kStrayByteBase + c);
        ++i;
      }
      continue;
    }
    // Other ASCII bytes that cannot stand in a name become references to their own value: "my key"
    // gives "my&amp;#x20;key", and "1a" gives "&amp;#x31;a" since a digit is escaped only in first
    // place.
    if (c == '&')
      out.AppendData("&amp;");
    else if (c == '<')
      out.AppendData("&lt;");
    else if (c == '>')
      out.AppendData("&gt;");
    else if (IsNameByte(static_cast<unsigned char>(c), i == 1))
      out.AppendByte(c);
    else
      AppendHexRef(out, "&amp;#x", c);
    ++i;
  }
  return out.GetResult().ToString();
}

String PrefUnEscapeXMLName(const String& name) {
  const Tessel t(name);
  FastString out(0);
  for (Integer i = 1; i <= t.Length();) {
    Integer value = 0;
    Integer next = 0;
    // The longer form is tested before plain "&amp;", so a reference is decoded rather than read
    // as an ampersand followed by "#x"; a malformed one falls through to the "&amp;" case.
    if (t.MidEquals(i, 7, "&amp;#x") && (next = ReadHexRef(t, i + 7, value)) > 0) {
      AppendDecoded(out, value);
      i = next;
    } else if (t.MidEquals(i, 5, "&amp;")) {
      out.AppendByte('&');
      i += 5;
    } else if (t.MidEquals(i, 4, "&lt;") || t.MidEquals(i, 4, "&gt;")) {
      // The second byte tells the two apart: 'l' for "&lt;", anything else for "&gt;".
      out.AppendByte(t.ByteValue(i + 1) == 'l' ? '<' : '>');
      i += 4;
    } else {
      out.AppendByte(t.ByteValue(i));
      ++i;
    }
  }
  return out.GetResult().ToString();
}

String PrefEscapeValue(const String& value) {
  const Tessel t(value);
  t.SetUTF(8);
  // When Verify answers 0 the whole text takes the plain XML escape; only otherwise is it walked
  // character by character.
  if (t.Verify() == 0) return XmlText::EscapeXMLString(t).ToString();
  FastString out(0);
  Integer run = 1;
  for (Integer i = 1; i <= t.Length();) {
    if (t.UTF8Value(i) >= 0) {
      i += t.UTF8CharLength(i);
      continue;
    }
    // Each run of valid text is escaped in one piece, and each byte that does not start a valid
    // sequence becomes a reference to 0xDC00 + byte: 'a', 0xFF, 'b' give "a&#xDCFF;b".
    if (i > run) out.AppendData(XmlText::EscapeXMLString(t.Mid(run, i - run)));
    AppendHexRef(out, "&#x", kStrayByteBase + t.ByteValue(i));
    run = ++i;
  }
  if (run <= t.Length()) out.AppendData(XmlText::EscapeXMLString(t.Mid(run)));
  return out.GetResult().ToString();
}

String PrefUnEscapeValue(const Tessel& stored) {
  if (!Exists(stored)) return String();
  // Without any "&#xDC" the stored text can hold no stray byte, so it takes the plain unescape.
  if (stored.InStr(1, kToEnd, "&#xDC", true) == 0) return XmlText::UnEscapeXMLString(stored).ToString();
  FastString out(0);
  Integer run = 1;
  for (Integer at = stored.InStr(1, kToEnd, "&#xDC", true); at > 0;) {
    Integer value = 0;
    const Integer next = ReadHexRef(stored, at + 3, value);
    // Only references from 0xDC80 to 0xDCFF are restored as bytes; any other match stays in the
    // pending run and is left to UnEscapeXMLString.
    if (next > 0 && value >= kStrayByteBase + 0x80 && value <= kStrayByteBase + 0xFF) {
      if (at > run) out.AppendData(XmlText::UnEscapeXMLString(stored.Mid(run, at - run)));
      out.AppendByte(value - kStrayByteBase);
      run = next;
    }
    // The search goes on after a decoded reference, else one byte further on, so each match is
    // looked at once.
    at = stored.InStr(next > 0 ? next : at + 1, kToEnd, "&#xDC", true);
  }
  if (run <= stored.Length()) out.AppendData(XmlText::UnEscapeXMLString(stored.Mid(run)));
  return out.GetResult().ToString();
}

// ---- Keys -----------------------------------------------------------------------------

MarkupNodeRef GetChildOrMake(const MarkupNodeRef& parent, const String& key) {
  const String name = PrefEscapeXMLName(key);
  // Lookup and creation use the same escaped name, so a key written once is found again by every
  // later read.
  MarkupNodeRef found = parent->ElementGet(name);
  return found ? found : parent->NewElementChild(name);
}

// Reading a missing key creates its empty element, which WritePrefFile then saves.
MarkupNodeRef GetPrefXML(const String& key) { return GetChildOrMake(prefsXML, key); }

Boolean PrefExists(const String& key) {
  // Unlike GetPrefXML, this creates nothing.
  return static_cast<bool>(prefsXML->ElementGet(PrefEscapeXMLName(key)));
}

String GetPrefXMLVal(const MarkupNodeRef& element) { return PrefUnEscapeValue(element->FirstText()); }

void SetPrefXMLValTo(const MarkupNodeRef& element, const String& value) {
  // All children are removed first, so after each set the element holds just this one text.
  element->DeleteProgeny();
  element->AddText(Tessel(PrefEscapeValue(value)));
}

String GetPrefString(const String& key) { return GetPrefXMLVal(GetPrefXML(key)); }

void SetPrefString(const String& key, const String& value) { SetPrefXMLValTo(GetPrefXML(key), value); }

Integer GetPrefInteger(const String& key) { return Numbers::ValInteger(GetPrefString(key)); }

void SetPrefInteger(const String& key, Integer value) { SetPrefString(key, Numbers::IntStr(value)); }

Boolean GetPrefBoolean(const String& key) {
  // Only "true", in any case, counts as true; "1" or "yes" read as false.
  return Tessel(GetPrefString(key)).CompareIgnoringCase("true") == 0;
}

Boolean GetPrefBoolean(const String& key, Boolean absent) {
  const String value = GetPrefString(key);
  // An empty value, whether the key is missing or stored empty, gives absent.
  return value.empty() ? absent : Tessel(value).CompareIgnoringCase("true") == 0;
}

void SetPrefBoolean(const String& key, Boolean value) { SetPrefString(key, value ? "true" : "false"); }

MarkupNodeRef GetChildPrefXML(const String& key, const String& child) {
  return GetChildOrMake(GetPrefXML(key), child);
}

String GetChildPrefString(const String& key, const String& child) {
  return GetPrefXMLVal(GetChildPrefXML(key, child));
}

void SetChildPrefString(const String& key, const String& child, const String& value) {
  SetPrefXMLValTo(GetChildPrefXML(key, child), value);
}

Integer GetChildPrefInteger(const String& key, const String& child) {
  return Numbers::ValInteger(GetChildPrefString(key, child));
}

void SetChildPrefInteger(const String& key, const String& child, Integer value) {
  SetChildPrefString(key, child, Numbers::IntStr(value));
}

Color GetPrefCol(const String& key) { return GetPrefCol(key, Color()); }

Color GetPrefCol(const String& key, Color defaultColor) {
  // Checked before the channels are read, since those reads create the key's elements; a missing
  // channel reads as 0.
  if (!PrefExists(key)) return defaultColor;
  const Integer red = GetChildPrefInteger(key, "red");
  const Integer green = GetChildPrefInteger(key, "green");
  const Integer blue = GetChildPrefInteger(key, "blue");
  return RGB(red, green, blue);
}

void SetPrefCol(const String& key, Color color) {
  SetChildPrefInteger(key, "red", color.Red());
  SetChildPrefInteger(key, "green", color.Green());
  SetChildPrefInteger(key, "blue", color.Blue());
}

Integer GetPrefAsInteger(const MarkupNodeRef& element, const String& name) {
  if (!element) return 0;
  // A nil element gives 0 without any lookup; the name is escaped as the key helpers do.
  return XmlText::ChildTextGet(element, Tessel(PrefEscapeXMLName(name))).TextInteger();
}

void SetPrefAsInteger(const MarkupNodeRef& element, const String& name, Integer value) {
  XmlText::ChildTextSet(element, Tessel(PrefEscapeXMLName(name)), Tessel(Numbers::IntStr(value)));
}

// The value goes only to EncodingServices; nothing is written to the preference tree.
void SetPrefSaveLines(Integer value) { EncodingServices::lPrefSaveLines = value; }

}  // namespace PreferenceStore
