// Nfd: brings UTF-8 text into Unicode Normalization Form D: every
// precomposed character replaced by its full canonical decomposition (Hangul
// syllables by their jamo), then each run of combining marks put in canonical
// order. The decomposition table is built in (Unicode 4.1) unless a "tsu_Decomp"
// file replaces it; the combining classes come only from a "tsu_Combiners" file.
// Both files are looked for in TableFolder; each table is built once, on first use.
#pragma once

#include "platform/runtime/Array.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/FastString.h"
#include "platform/bytes/MultiReplace.h"
#include "platform/bytes/Tessel.h"
#include "platform/bytes/ByteKeyTable.h"

namespace Nfd {

// The folder of the table files (the folder beside the application); empty: no files.
extern String TableFolder;

Tessel NFD(const Tessel& text);
// One replacement pass with the decomposition table.
Tessel Decompose(const Tessel& text);
// Each run of combining marks in canonical order; the very object given when nothing moved.
Tessel ReorderCombiners(const Tessel& text);
// The combining table: combining character -> a value whose first byte orders it by class.
Ref<ByteKeyTable> CompDict();

// A table from the file name in TableFolder or, failing that, from builtIn (CR line
// ends); with the Hangul syllables when withHangul.
Ref<MultiReplace> Load(const String& name, const String& builtIn, Boolean withHangul);
// The table text: the file's bytes when it holds any, else builtIn; declared UTF-8.
Tessel FileLoad(const String& name, const String& builtIn);
void LoadHangul(MultiReplace& table);
// Sorts the run of marks that starts at start, when it is out of order, into out;
// answers the position after the run.
Integer ReorderSub(const ByteKeyTable& table, const Tessel& text, Integer start, FastString& out);
// A stable selection sort of chars by classes.
void ReorderArrays(Array<Tessel>& chars, Array<Integer>& classes);

// The built-in decomposition text: one line per character, source TAB target, CR line ends.
String BuiltInDecompositions();
// Forgets both tables, so the next use builds them again (for tests: the program keeps them).
void ResetTables();

}  // namespace Nfd
