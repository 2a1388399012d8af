// DeclaredEncoding: the encoding an XML declaration (or the text declaration of an external
// DTD or entity) names at the start of a text, and the one way such a text is read in it and
// checked against it. Every reader takes this path: the command line, the document window,
// the DTD and entity readers. Any name the system's converter (iconv) knows counts: the
// encoding menus' own entries answer for their names, any other name gets an encoding of its
// own that is read and written but offered in no menu.
#pragma once

#include <string_view>

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"
#include "text/Encoding.h"

class Verdict;

namespace DeclaredEncoding {

// text opens with an XML declaration (or an external entity's text declaration): "<?xml" and
// white space. Nothing else is one: a processing instruction whose target only begins with
// "xml" ("xml-model", "xml-stylesheet"), a declaration quoted further on, one after other text.
// Reading and saving take a document's declaration by this alone.
bool OpensWithDeclaration(std::string_view text);

// The value of the encoding pseudo-attribute of a declaration at the very start of head (so in
// an ASCII-compatible form, after any byte-order mark), and the offset of its first byte from
// 0; an empty name and -1 when there is none.
struct Declaration {
  String name;
  Integer offset = -1;
};
Declaration Of(std::string_view head);

// The name is an encoding name as XML writes one: a letter, then letters, digits, ".", "_", "-".
bool IsEncName(const String& name);
// A name of a Unicode form ("UTF-8", "utf8", "UTF-16LE", "UCS-2", "ISO-10646-UCS-4"): these
// are settled by the byte-order mark and the layout of the bytes.
bool NamesUnicode(const String& name);

// The UTF-16 or UTF-32 form (with its byte order) in which bytes without a byte-order mark
// spell a declaration at their very start, "<?xml" and white space with the zero bytes of that
// form; named := the encoding that declaration names ("" for none). Nil for any other bytes:
// a text in ASCII bytes is never UTF-16 or UTF-32, whatever it names, and neither is one
// without a declaration.
Ref<Encoding> UnmarkedUnicodeForm(std::string_view bytes, String& named);

// The name a declaration gives is one for the Unicode form (8, 16 or 32) of the bytes.
bool NamesTheForm(const String& name, Integer utf);

// The encoding a declaration names: the encoding menus' entry for that internet name (any
// letter case), else an encoding of its own over the converter, named as declared. Nil for a
// name the converter does not know.
Ref<Encoding> Named(const String& name);

// How the bytes' declaration settled their reading.
enum class Outcome {
  kNotDeclared,  // no declaration, no encoding in it, a name XML doesn't allow, a Unicode form
  kUnknown,      // a name the converter doesn't know: error says so; encoding nil, text nil
  kBroken,       // bytes not in the encoding: error names the first; text has them left out
  kDecoded,      // text is the bytes in UTF-8
};
// Reads bytes in the encoding their declaration names. The errors are breaks of
// well-formedness: "Badly-Formed: The byte 0xE9 is not in the encoding 'US-ASCII' named in the
// <?xml?> tag. At byte N, line L, column C." and its kin; encoding is set from kBroken on.
Outcome Decode(const Tessel& bytes, Tessel& text, Ref<Encoding>& encoding, Ref<Verdict>& error);

// The text of an external DTD or parsed entity in UTF-8, read in the encoding its byte-order
// mark names, else its text declaration (one in UTF-16 or UTF-32 without a mark when it names
// that form), else in UTF-8, never by a guess from the bytes. Nil with error when the bytes
// break that encoding, hold a character XML doesn't allow, or the declaration names an
// encoding the converter doesn't know or another than the mark: error's reason says what
// ("The byte 0xE9 is not UTF-8, and the file names no other encoding."), its CharPos,
// Line and Column where in the file when that is known (CharPos -1 when not); NotWellFormed
// is set on it.
Tessel DecodeExternal(const Tessel& bytes, Ref<Verdict>& error);

// A text in UTF-8 (a document as edited) against the encoding its declaration names, as the
// bytes a save would write are read: the first character the encoding cannot hold, or a name
// the converter doesn't know, as a break of well-formedness at its byte; nil when it fits or
// when the declaration names no encoding other than a Unicode form.
Ref<Verdict> CheckText(std::string_view text);

// The replacement text of an external parsed entity read as text: without the text
// declaration it starts with, which belongs to the file and not to the entity's text (a
// declaration that breaks the syntax of one stays, for the parser to report).
Tessel WithoutTextDeclaration(const Tessel& text);

// The text of bytes with every byte the converter cannot read left out, and an unfinished
// character at the end: what remains readable of a damaged text.
String DecodeDroppingBadBytes(const Tessel& bytes, const Ref<TextEncoding>& source);

}  // namespace DeclaredEncoding
