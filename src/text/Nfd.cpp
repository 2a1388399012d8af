/*
 * Builds two replacement tables on first use and keeps them in function-local statics. The
 * decomposition table comes from a file, or else from the compiled-in rows, with the Hangul
 * syllables added by arithmetic; the combining table maps marks to a value carrying their class.
 * NFD runs one ReplaceAll pass with the first table. ReorderCombiners then walks the result with
 * the second, handing each run of marks to ReorderSub, which writes into out only when a run needs
 * sorting. ResetTables empties both statics so the next call loads them again.
 */
#include "text/Nfd.h"

#include <fstream>
#include <iterator>

#include "platform/runtime/TextFilters.h"
#include "platform/bytes/TesselFields.h"
#include "xml/BusyCursorOff.h"

namespace Nfd {
namespace {

// A source code point and up to four target code points; zero entries are unused slots and are
// skipped when the text is built.
struct DecompositionRow {
  Integer source;
  Integer target[4];
};

const DecompositionRow kDecompositions[] = {
#include "text/UnicodeDecompositionTable.inc"
};

Ref<MultiReplace>& Decompositions() {
  static Ref<MultiReplace> msrDecomp;
  return msrDecomp;
}

Ref<MultiReplace>& Combiners() {
  static Ref<MultiReplace> msrComp;
  return msrComp;
}

}  // namespace

String TableFolder;

String BuiltInDecompositions() {
  FastString text;
  for (const DecompositionRow& row : kDecompositions) {
    // The separator goes before every row but the first, so the text never ends in CR.
    if (text.Length() > 0) text.AppendByte(13);
    text.AppendUTF8(row.source);
    text.AppendByte(9);
    for (Integer cp : row.target)
      if (cp) text.AppendUTF8(cp);
  }
  return text.GetResult().ToString();
}

Tessel FileLoad(const String& name, const String& builtIn) {
  BusyCursorOff quiet;
  String bytes;
  if (!TableFolder.empty()) {
    std::ifstream in(TableFolder + "/" + name, std::ios::binary);
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // An empty TableFolder, an unreadable file or an empty file all fall back to builtIn.
  Tessel text(bytes.empty() ? builtIn : bytes);
  text.SetUTF(8);
  return text;
}

Ref<MultiReplace> Load(const String& name, const String& builtIn, Boolean withHangul) {
  BusyCursorOff quiet;
  Ref<MultiReplace> table = New<MultiReplace>();
  // builtIn uses CR line ends; they are turned into LF to match the field separator.
  TesselFields lines(FileLoad(name, ReplaceLineEndings(builtIn, "\n")), Tessel("\n"));
  TesselFields sides(Tessel(), Tessel("\t"));
  while (lines.MoveNext()) {
    sides.SetData(lines.Field());
    Tessel source = sides.NextField();
    Tessel target = sides.NextField();
    table->Add(source, target);
  }
  if (withHangul) LoadHangul(*table);
  table->Dictionary()->Compress();
  return table;
}

void LoadHangul(MultiReplace& table) {
  BusyCursorOff quiet;
  const Integer kSBase = 0xAC00, kLBase = 4352, kVBase = 4449, kTBase = 4519;
  const Integer kTCount = 28, kNCount = 588, kSCount = 11172;
  FastString jamo;
  // Syllable index n splits as L = n / 588, V = (n mod 588) / 28, T = n mod 28; n = 0 gives L 4352
  // and V 4449 with no trailing jamo, since T is 0.
  for (Integer n = kSCount - 1; n >= 0; --n) {
    jamo.SetLength(0);
    jamo.AppendUTF8(kLBase + n / kNCount);
    jamo.AppendUTF8(kVBase + (n % kNCount) / kTCount);
    if (n % kTCount != 0) jamo.AppendUTF8(kTBase + n % kTCount);
    table.Add(Tessel::Chr(kSBase + n), jamo.View());
  }
}

Tessel Decompose(const Tessel& text) {
  BusyCursorOff quiet;
  Ref<MultiReplace>& table = Decompositions();
  if (!table) table = Load("tsu_Decomp", BuiltInDecompositions(), true);
  return table->ReplaceAll(text);
}

Ref<ByteKeyTable> CompDict() {
  Ref<MultiReplace>& table = Combiners();
  // Built from an empty built-in text, so the classes come only from the file.
  if (!table) table = Load("tsu_Combiners", String(), false);
  return table->Dictionary();
}

Tessel NFD(const Tessel& text) { return ReorderCombiners(Decompose(text)); }

Tessel ReorderCombiners(const Tessel& text) {
  BusyCursorOff quiet;
  if (IsEmpty(text)) return text;
  FastString out;
  Ref<ByteKeyTable> table = CompDict();
  // Positions are 1-based; a search that finds nothing answers 0, which ends the loop through
  // runStart.
  Integer pos = 1;
  Integer runStart = 1;
  while (runStart != 0) {
    Integer keyLength = 0;
    Ref<RefObject> value;
    Integer found = table->SearchObj(text, pos, kToEnd, keyLength, value);
    // A mark right at pos starts a run; otherwise the search jumps to just past the next key found
    // and remembers it as the next run's start.
    if (found != 0 && found == pos) {
      pos = runStart = ReorderSub(*table, text, runStart, out);
    } else {
      pos = found + keyLength;
      runStart = found;
    }
  }
  if (out.Length() == 0) return text;
  // out mirrors text byte for byte up to the end of the last rewritten run, so the remainder is
  // copied from the position after out's length.
  out.AppendSection(text, out.Length() + 1);
  return out.GetResult(text);
}

Integer ReorderSub(const ByteKeyTable& table, const Tessel& text, Integer start, FastString& out) {
  BusyCursorOff quiet;
  Array<Tessel> chars;
  Array<Integer> classes;
  bool unsorted = false;
  Integer previous = 0;
  Integer pos = start;
  for (;;) {
    Integer keyLength = 0;
    Ref<RefObject> value;
    Integer found = table.SearchObj(text, pos, kToEnd, keyLength, value);
    if (found == 0 || found != pos) break;
    Tessel classValue = Tessel::FromObject(value);
    // A missing value counts as class 0, and a negative first byte is clamped to 0.
    Integer cls = classValue.IsNil() ? 0 : std::max<Integer>(classValue.ByteValue(1), 0);
    chars.Append(text.Mid(found, keyLength));
    classes.Append(cls);
    // Any drop in class marks the run for sorting; an ascending run leaves out untouched and only
    // advances pos.
    if (cls < previous) unsorted = true;
    previous = cls;
    pos = found + keyLength;
  }
  if (!unsorted) return pos;
  ReorderArrays(chars, classes);
  // Copies the text between what out already holds and start, keeping out.Length() equal to a text
  // position; the sorted marks fill exactly the bytes of the original run.
  out.AppendSection(text, out.Length() + 1, start - 1 - out.Length());
  for (const Tessel& mark : chars) out.AppendData(mark);
  return out.Length() + 1;
}

void ReorderArrays(Array<Tessel>& chars, Array<Integer>& classes) {
  BusyCursorOff quiet;
  for (Integer i = 0; i <= classes.Ubound(); ++i) {
    Integer smallest = i;
    for (Integer j = i + 1; j <= classes.Ubound(); ++j)
      if (classes[j] < classes[smallest]) smallest = j;
    // Choosing the first smallest class and moving it with remove and insert keeps equal classes
    // in their original order.
    if (smallest == i) continue;
    Tessel mark = chars[smallest];
    Integer cls = classes[smallest];
    chars.Remove(smallest);
    classes.Remove(smallest);
    chars.Insert(i, mark);
    classes.Insert(i, cls);
  }
}

void ResetTables() {
  Decompositions() = nullptr;
  Combiners() = nullptr;
}

}  // namespace Nfd
