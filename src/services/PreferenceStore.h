// The preference store: every setting of the program in one XML document in memory,
// read once at start from the file "<name>" in the Preferences folder and written back
// (through a temporary sibling, never in place) when asked. Each key is one child
// element of the nameless document node. The file holds the keys inside one root element
// <arbolet-preferences>, indented three spaces a level, with LF line ends; a file of
// an older version, keys at the top level and CR line ends, reads the same. Typed
// accessors read and set text, Boolean,
// Integer, colour and child-key values (window frames are in WindowFrames.h). A key that is read but
// missing is appended as an empty element, so keys keep the order in which they first
// appeared.
#pragma once

#include "platform/gui/Color.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "text/EncodingServices.h"
#include "xml/MarkupNode.h"

namespace PreferenceStore {

// The preference document (a nameless element whose children are the keys).
extern MarkupNodeRef prefsXML;
// The preference file; nil after a failed write, so later writes are skipped quietly.
extern Ref<FileRef> prefFile;
// No usable preference file was read at start (none, empty or damaged).
extern Boolean PrefsIsNew;

// The question asked when the file at start is damaged, naming the Desktop.
extern const char* const kCorruptPrefsQuestion;
// The question as asked: kCorruptPrefsQuestion, or, where there is no desktop folder and
// the copy goes to the home folder, the same question naming that folder.
String CorruptPrefsQuestion();
// The name of the copy of a damaged file left on the desktop (a number is added when the
// name is taken).
extern const char* const kCorruptPrefsCopyName;
// The message of a failed write, followed by the file's name.
extern const char* const kCantWritePrefs;

// Finds the file, reads and parses it; a damaged file is offered for rescue (a copy on
// the desktop under a name not yet taken; the file itself stays where it is) and the
// store starts empty. A file that parses but holds more than one root's keys (a second
// root, a key after the root) is offered for rescue too, and the store keeps the first
// root's keys.
void InitXMLPrefs(const String& name);
// Renders the document and replaces the file's content; on failure tells the user and
// stops writing for the rest of the run.
void WritePrefFile();

// ---- Keys -------------------------------------------------------------------------------

// The element name of a key. Spaces, TAB, CR and LF become "&#x20;" and the like, and "&",
// "<" and ">" become "&amp;", "&lt;" and "&gt;", so a space ends up as "&amp;#x20;"; every
// other byte that cannot stand in an XML name ("#", quotes, "=", "/", ...), a digit, "-" or
// "." at the start and the bytes of text that is not UTF-8 are written the same way
// ("&amp;#x22;"; a stray byte b as "&amp;#x" followed by the hex of 0xDC00 + b). Letters,
// digits, "_", ":", "-", "." and UTF-8 characters above ASCII stay as they are. Distinct
// keys always give distinct names, and PrefUnEscapeXMLName gives the key back.
String PrefEscapeXMLName(const String& key);
String PrefUnEscapeXMLName(const String& name);

// A text value as stored in an element: "&", "<" and ">" escaped, and each byte of text
// that is not UTF-8 written as "&#xDC" followed by its hex, so the file stays UTF-8.
String PrefEscapeValue(const String& value);
// The stored form back to the value: the references decoded, the stray bytes restored.
String PrefUnEscapeValue(const Tessel& stored);

// The last child of parent named PrefEscapeXMLName(key), appended when there is none.
MarkupNodeRef GetChildOrMake(const MarkupNodeRef& parent, const String& key);
// The key's element, created empty when missing; never nil.
MarkupNodeRef GetPrefXML(const String& key);
// The document has the key (nothing is created).
Boolean PrefExists(const String& key);
// The first text in the element's subtree, unescaped; empty when there is none.
String GetPrefXMLVal(const MarkupNodeRef& element);
// Makes value the element's only content.
void SetPrefXMLValTo(const MarkupNodeRef& element, const String& value);

String GetPrefString(const String& key);
void SetPrefString(const String& key, const String& value);
// The numeric value of the text (Val); 0 for empty or missing.
Integer GetPrefInteger(const String& key);
void SetPrefInteger(const String& key, Integer value);
// The text equals "true" ignoring letter case.
Boolean GetPrefBoolean(const String& key);
// The same, answering absent when the preferences hold no value for key.
Boolean GetPrefBoolean(const String& key, Boolean absent);
void SetPrefBoolean(const String& key, Boolean value);

// The child key of a key; both levels are created when missing.
MarkupNodeRef GetChildPrefXML(const String& key, const String& child);
String GetChildPrefString(const String& key, const String& child);
void SetChildPrefString(const String& key, const String& child, const String& value);
Integer GetChildPrefInteger(const String& key, const String& child);
void SetChildPrefInteger(const String& key, const String& child, Integer value);

// The colour of the children "red", "green" and "blue" when the key exists; otherwise
// the default (black for the one-argument form), and the key is not created.
Color GetPrefCol(const String& key);
Color GetPrefCol(const String& key, Color defaultColor);
void SetPrefCol(const String& key, Color color);

// The Integer in element's child of that name (0 for a nil element or a missing child,
// which is not created).
Integer GetPrefAsInteger(const MarkupNodeRef& element, const String& name);
void SetPrefAsInteger(const MarkupNodeRef& element, const String& name, Integer value);

// ---- The line ending for saving ("Lines") -----------------------------------------------

// Stores the value as given; EncodingServices::PrefSaveLines clamps it to
// 0..2 when it is used.
void SetPrefSaveLines(Integer value);

}  // namespace PreferenceStore
