/*
 * Tests the XmlText word and list routines: trimming, white-space collapsing, reading one word,
 * splitting and joining lists, binary and linear search, quoting, filling message placeholders,
 * naming exception kinds, and cutting previews. Several routines hand back their input object when
 * there is nothing to change, and the tests check that with SameObject. Position arguments differ
 * between routines: XMLGetWord counts from 1, while the search index counts from 0.
 */
#include <gtest/gtest.h>

#include "NodeTestSupport.h"
#include "platform/runtime/RuntimeHost.h"

using namespace nodetest;
using namespace XmlText;

namespace {

class XMLCommandsWordsTest : public NodeTest {};

// Brackets each item so that empty items and item boundaries show in the joined text.
std::string Joined(const Array<Tessel>& items) {
  std::string out;
  for (const Tessel& t : items) out += "[" + S(t) + "]";
  return out;
}

Array<Tessel> Items(std::initializer_list<const char*> texts) {
  Array<Tessel> items;
  for (const char* t : texts) items.Append(Tessel(t));
  return items;
}

// A quote or bracket pair is removed only when both ends are present; the first "(" and the last
// ")" count as the pair. A lone "'" counts as both ends, so it trims to empty.
TEST_F(XMLCommandsWordsTest, Trims) {
  struct Case {
    Tessel (*routine)(const Tessel&);
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {XMLTrimQuotes, "\"a 'b'\"", "a 'b'"},
      {XMLTrimQuotes, "\"a'", "\"a'"},
      {XMLTrimQuotes, "'", ""},
      {XMLTrimQuotes, "", ""},
      {XMLTrimWhiteSpace, " \t\r\n", ""},
      {XMLTrimWhiteSpace, "\t a b \n", "a b"},
      {XMLTrimBrackets, " ( a | b ) ", " a | b "},
      {XMLTrimBrackets, "()", ""},
      {XMLTrimBrackets, "(", "("},
      {XMLTrimBrackets, "(a) (b)", "a) (b"},
  };
  for (const Case& c : cases) EXPECT_EQ(S(c.routine(Tessel(c.in))), c.out) << c.in;
  const Tessel word("word");
  EXPECT_TRUE(XMLTrimWhiteSpace(word).SameObject(word));
  EXPECT_EQ(S(XMLTrimQuotes(Tessel())), "");
  EXPECT_EQ(S(XMLTrimWhiteSpace(Tessel())), "");
}

// Each run of white space becomes one space, even at the start or end. Text with no white space
// comes back as the same object, and nil throws.
TEST_F(XMLCommandsWordsTest, WhiteSpaceCollapsing) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : {Case{"a \t\rb", "a b"}, Case{"   a", " a"}, Case{"a b \n", "a b "},
                        Case{"a  b  c", "a b c"}, Case{" ", " "}}) {
    EXPECT_EQ(S(XMLMultiWhiteSpaceToSingle(Tessel(c.in))), c.out) << c.in;
  }
  const Tessel solid("solid");
  EXPECT_TRUE(XMLMultiWhiteSpaceToSingle(solid).SameObject(solid));
  // "\r\n" counts as one line end and becomes a single space.
  EXPECT_EQ(S(XMLReplaceLines(Tessel("line one\r\nline two\rthree"))), "line one line two three");
  EXPECT_THROW(XMLMultiWhiteSpaceToSingle(Tessel()), NilObjectException);
}

// start counts from 1, and leading spaces are skipped. end is the position just after the word: in
// "  \"a b\" c" the quoted word covers 3 to 7, so end is 8. A bracket group ends at its first
// closing bracket, giving "(a (b)" and end 9. An unclosed quote or group answers empty with end
// equal to start. Having no word left gives end 0, and start 0 reads like 1.
TEST_F(XMLCommandsWordsTest, XMLGetWordReadsWordsQuotesAndGroups) {
  struct Case {
    const char* text;
    Integer start;
    const char* word;
    Integer end;
  };
  const Case cases[] = {
      {"  \"a b\" c", 1, "\"a b\"", 8},
      {"  \"a b\" c", 8, "c", 10},
      {"name rest", 1, "name", 5},
      {"x (a (b) c) y", 2, "(a (b)", 9},
      {"[ x ] y", 1, "[ x ]", 6},
      {"'open", 1, "", 1},
      {"(open", 1, "", 1},
      {"word  ", 5, "", 0},
      {"", 1, "", 0},
      {"a b", 0, "a", 2},
  };
  for (const Case& c : cases) {
    Integer end = -7;
    EXPECT_EQ(S(XMLGetWord(Tessel(c.text), c.start, end)), c.word) << c.text << " @" << c.start;
    EXPECT_EQ(end, c.end) << c.text << " @" << c.start;
  }
}

// The target array is emptied first. Runs of separators give no empty items, and a multi-byte
// separator works like a one-byte one.
TEST_F(XMLCommandsWordsTest, Splitting) {
  Array<Tessel> items = Items({"stale"});
  XMLStringToArray(Tessel(",;a,;;b;"), XMLStringToCharSet(",;"), items);
  EXPECT_EQ(Joined(items), "[a][b]");
  XMLStringToArray(Tessel("a\xC2\xA0"
                          "b"),
                   XMLStringToCharSet("\xC2\xA0"), items);
  EXPECT_EQ(Joined(items), "[a][b]");
  XMLStringToArrayWhite(Tessel(" one\ttwo \r\nthree "), items);
  EXPECT_EQ(Joined(items), "[one][two][three]");
  XMLStringToArrayWhite(Tessel(""), items);
  EXPECT_TRUE(items.Empty());

  struct Case {
    const char* text;
    const char* items;
  };
  // Brackets are stripped, doubled ones included. Spaces around each member are trimmed and empty
  // members are dropped. A multi-byte character outside the brackets is removed, but one at the
  // end of a member is kept.
  const Case cases[] = {
      {"(a| b |c )", "[a][b][c]"},
      {"((a|b))", "[a][b]"},
      {"( a | | b |)", "[a][b]"},
      {"\xC2\xA0(x\xC2\xA0|y)\xC2\xA0", "[x\xC2\xA0][y]"},
      {"(caf\xC3\xA9|b)", "[caf\xC3\xA9][b]"},
      {"single", "[single]"},
      {"()", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    XMLEnumToStringArray(Tessel(c.text), items);
    EXPECT_EQ(Joined(items), c.items) << c.text;
  }
  XMLEnumToStringArray(Tessel("(caf\xC3\xA9)"), items);
  EXPECT_EQ(Joined(items), "[caf\xC3\xA9]") << "a last member ending in a multi-byte character stays whole";
}

// A single item comes back as the same object. NamedListToEnum brackets two or more items as "(a |
// b)" and leaves one item bare. XMLEnumToStringArray reads that form back.
TEST_F(XMLCommandsWordsTest, Joining) {
  EXPECT_EQ(S(XMLArrayStringToString(Array<Tessel>{}, Tessel(","))), "");
  const Array<Tessel> one = Items({"only"});
  EXPECT_TRUE(XMLArrayStringToString(one, Tessel(",")).SameObject(one[0]));
  EXPECT_EQ(S(XMLArrayStringToString(Items({"a", "b", "c"}), Tessel(", "))), "a, b, c");
  EXPECT_EQ(S(NamedListToEnum(Array<Tessel>{})), "");
  EXPECT_EQ(S(NamedListToEnum(one)), "only");
  EXPECT_EQ(S(NamedListToEnum(Items({"a", "b"}))), "(a | b)");
  Array<Tessel> back;
  XMLEnumToStringArray(NamedListToEnum(Items({"a", "b", "c"})), back);
  EXPECT_EQ(Joined(back), "[a][b][c]");
}

// index is the zero-based position when the key is found, or else the place it would be inserted.
// The search works for both ascending and descending lists. With this flag "D" does not match "d",
// and it would be inserted at 0.
TEST_F(XMLCommandsWordsTest, BinarySearchEitherWay) {
  struct Case {
    std::initializer_list<const char*> items;
    const char* key;
    bool found;
    Integer index;
  };
  const Case cases[] = {
      {{"b", "d", "f"}, "d", true, 1},  {{"b", "d", "f"}, "a", false, 0},
      {{"b", "d", "f"}, "g", false, 3}, {{"b", "d", "f"}, "e", false, 2},
      {{"f", "d", "b"}, "e", false, 1}, {{"f", "d", "b"}, "b", true, 2},
      {{"f", "d", "b"}, "a", false, 3}, {{}, "a", false, 0},
      {{"b", "d", "f"}, "D", false, 0},
  };
  for (const Case& c : cases) {
    Integer index = -9;
    EXPECT_EQ(XMLBinArrayStr(Items(c.items), Tessel(c.key), false, index), c.found) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
  }
}

// The flag set to true matches "B" for "b". A start past the match, or past the end, gives -1.
// Each of the four calls switches the wait cursor twice.
TEST_F(XMLCommandsWordsTest, XMLInArray) {
  RecordingHost host;
  const Array<Tessel> items = Items({"a", "B", "c", "b"});
  EXPECT_EQ(XMLInArray(items, 0, Tessel("b"), false), 3);
  EXPECT_EQ(XMLInArray(items, 0, Tessel("b"), true), 1);
  EXPECT_EQ(XMLInArray(items, 2, Tessel("a"), false), -1);
  EXPECT_EQ(XMLInArray(items, 4, Tessel("a"), false), -1);
  EXPECT_EQ(host.waitCursorSwitches.size(), 8u);
  EXPECT_TRUE(host.waitCursorSwitches.back());
}

// XMLQuoteString uses the quote kind that is not in the text, and double quotes for empty text.
// XMLBracketString leaves text alone when it already starts with "(" and ends with ")", and
// answers nil for nil.
TEST_F(XMLCommandsWordsTest, Quoting) {
  EXPECT_EQ(S(XMLQuoteString(Tessel("say \"x\""))), "'say \"x\"'");
  EXPECT_EQ(S(XMLQuoteString(Tessel("it's"))), "\"it's\"");
  EXPECT_EQ(S(XMLQuoteString(Tessel(""))), "\"\"");
  EXPECT_EQ(S(XMLBracketString(Tessel("w"))), "(w)");
  EXPECT_EQ(S(XMLBracketString(Tessel("(a) (b)"))), "(a) (b)");
  EXPECT_TRUE(XMLBracketString(Tessel()).IsNil());
  EXPECT_EQ(S(XMLSurroundChars(Tessel("x"), 0xAB, 0xBB)), "\xABx\xBB");
}

// Each "&*;" is filled with the next item in order. Placeholders left over stay as they are, extra
// items are ignored, and inserted text is not searched again. The String overload also turns a
// backslash-n pair into "\r"; an empty item removes its placeholder.
TEST_F(XMLCommandsWordsTest, XMLMsgFillsPlaceholdersInOrder) {
  EXPECT_EQ(S(XMLMsg(Tessel("a &*; b &*; c"), Items({"1"}))), "a 1 b &*; c");
  EXPECT_EQ(S(XMLMsg(Tessel("&*;&*;"), Items({"x&*;", "y", "z"}))), "x&*;y");
  EXPECT_EQ(S(XMLMsg(Tessel(""), Items({"1"}))), "");
  EXPECT_EQ(S(XMLMsg(Tessel(), Items({"1"}))), "");
  EXPECT_EQ(S(XMLMsg(Tessel("no places"), Items({"1"}))), "no places");
  EXPECT_EQ(S(XMLMsg(String("one\\ntwo &*;"))), "one\rtwo &*;");
  EXPECT_EQ(S(XMLMsg(String("Tag '&*;' doesn't have Close-tag."), Tessel("p"))),
            "Tag 'p' doesn't have Close-tag.");
  EXPECT_EQ(
      S(XMLMsg(String("Close-tag '&*;' doesn't have a matching Open-tag. It is inside element '&*;' .&*;"),
               Tessel("b"), Tessel("a"), Tessel(""))),
      "Close-tag 'b' doesn't have a matching Open-tag. It is inside element 'a' .");
  EXPECT_EQ(XMLMsg(String("x")).UTF(), 8);
}

// Verdict is named XMLParse, and IOException and std::bad_alloc are both named Runtime. Each
// report beeps once.
TEST_F(XMLCommandsWordsTest, XMLMsgExceptionNamesTheKind) {
  RecordingHost host;
  XMLMsgException(NilObjectException(), "ValidateXMLWrapper");
  XMLMsgException(OutOfBoundsException(), "a");
  XMLMsgException(StackOverflowException(), "b");
  XMLMsgException(IllegalCastException(), "c");
  XMLMsgException(TypeMismatchException(), "d");
  XMLMsgException(Verdict(), "e");
  XMLMsgException(IOException(), "f");
  XMLMsgException(std::bad_alloc(), "g");
  EXPECT_EQ(host.beeps, 8);
  EXPECT_EQ(
      host.messages,
      (std::vector<String>{"NilObject exception ValidateXMLWrapper", "OutOfBounds exception a",
                           "StackOverFlow exception b", "IllegalCast exception c", "TypeMismatch exception d",
                           "XMLParse exception e", "Runtime exception f", "Runtime exception g"}));
}

// XMLLeftU8 keeps at most n bytes and backs off rather than split a multi-byte character; bytes
// that only continue a character give empty. CutTextOffAt keeps limit-3 bytes plus "...". For
// "ab\xC3\xA9xyz" with limit 6, keeping 3 bytes would split the character at byte 3, so only "ab"
// is kept. Text that fits exactly comes back as the same object.
TEST_F(XMLCommandsWordsTest, PreviewsNeverSplitACharacter) {
  struct Case {
    const char* text;
    Integer n;
    const char* out;
  };
  const Case cases[] = {
      {"0123456789", 4, "0123"},       {"ab\xC3\xA9", 3, "ab"}, {"ab\xC3\xA9xyz", 4, "ab"},
      {"ab\xC3\xA9", 4, "ab\xC3\xA9"}, {"ab", 0, ""},           {"\x80\x80\x80", 2, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(XMLLeftU8(c.text, c.n), c.out) << c.text << " " << c.n;

  const std::string hundred(100, 'x');
  const Tessel cut = CutTextOffAt(Tessel(hundred), 72);
  EXPECT_EQ(S(cut), std::string(69, 'x') + "...");
  const Tessel exact(std::string(72, 'y'));
  EXPECT_TRUE(CutTextOffAt(exact, 72).SameObject(exact));
  EXPECT_EQ(S(CutTextOffAt(Tessel("abcdef"), 2)), "...");
  EXPECT_EQ(S(CutTextOffAt(Tessel("ab\xC3\xA9xyz"), 6)), "ab...");
  EXPECT_EQ(S(CutTextOffAt(Tessel(), 5)), "");
}

TEST_F(XMLCommandsWordsTest, SmallRoutines) {
  // ZeroIsEnd replaces 0 with the given end and keeps any other value.
  EXPECT_EQ(ZeroIsEnd(0, 5), 5);
  EXPECT_EQ(ZeroIsEnd(3, 5), 3);
}

}  // namespace
