// Positions, substrings, comparisons and searches of Tessel.
#include <gtest/gtest.h>

#include <unordered_set>

#include "platform/bytes/Tessel.h"
#include "platform/bytes/ByteSet.h"

namespace {

// A nil handle and an empty value differ: both count as empty and neither exists, but only the
// handle is nil.
TEST(TesselValue, NilIsNotEmpty) {
  Tessel nil;
  Tessel empty = Tessel::New();
  EXPECT_TRUE(nil.IsNil());
  EXPECT_FALSE(empty.IsNil());
  EXPECT_FALSE(Exists(nil));
  EXPECT_TRUE(IsEmpty(nil));
  EXPECT_FALSE(Exists(empty));
  EXPECT_TRUE(IsEmpty(empty));
  EXPECT_TRUE(Exists(Tessel("a")));
  EXPECT_TRUE(Exists(String("a")));
  EXPECT_TRUE(IsEmpty(String()));
  // A null pointer gives an empty value, not a nil one.
  EXPECT_TRUE(Tessel(static_cast<const char*>(nullptr)).Length() == 0);
  // Every value, an empty one too, compares unequal to nil.
  EXPECT_NE(empty.CompareIgnoringCase(nil), 0);
  EXPECT_NE(Tessel("x").CompareIgnoringCase(nil), 0);
  EXPECT_FALSE(empty.Equals(nil));
}

// Every method call on nil throws NilObjectException, while nil as the right operand of + only
// adds nothing.
TEST(TesselValue, MethodsOnNilThrow) {
  Tessel nil;
  EXPECT_THROW(nil.Length(), NilObjectException);
  EXPECT_THROW(nil.Mid(1, 1), NilObjectException);
  EXPECT_THROW(nil.InStr(1, kToEnd, "a"), NilObjectException);
  EXPECT_THROW(nil + "a", NilObjectException);
  // A nil operand on the right adds nothing.
  EXPECT_EQ((Tessel("a") + nil).ToString(), "a");
}

TEST(TesselValue, BytesSurviveRoundTrips) {
  // The explicit length keeps the NUL and the FF byte.
  String raw("a\0b\xFF", 4);
  Tessel t(raw);
  EXPECT_EQ(t.Length(), 4);
  EXPECT_EQ(t.ToString(), raw);
  EXPECT_EQ(static_cast<String>(t), raw);
  // ByteValue is 1-based and unsigned, so FF answers 255.
  EXPECT_EQ(t.ByteValue(2), 0);
  EXPECT_EQ(t.ByteValue(4), 255);
  EXPECT_EQ(Tessel::Chr(0x3C).ToString(), "<");
  // Chr encodes a code point as UTF-8, and a surrogate code point gives an empty value; ChrB gives
  // one raw byte.
  EXPECT_EQ(Tessel::Chr(0x20AC).ToString(), "\xE2\x82\xAC");
  EXPECT_EQ(Tessel::Chr(0xD800).Length(), 0);
  EXPECT_EQ(Tessel::ChrB(13).ToString(), "\r");
}

// A new Tessel is form 0 and big-endian. A copied handle shares the object, so form changes show
// through a, and Mid carries the form, while ObjectCopy is independent.
TEST(TesselValue, FormIsSharedByHandlesAndCarriedToSubstrings) {
  Tessel a("abcdef");
  EXPECT_EQ(a.UTF(), 0);
  EXPECT_TRUE(a.BigEndian());
  Tessel b = a;
  b.SetUTF(16);
  b.SetBigEndian(false);
  EXPECT_EQ(a.UTF(), 16);
  EXPECT_FALSE(a.BigEndian());
  Tessel sub = a.Mid(2, 2);
  EXPECT_EQ(sub.UTF(), 16);
  Tessel copy = a.ObjectCopy();
  copy.SetUTF(8);
  EXPECT_EQ(a.UTF(), 16);
  EXPECT_EQ(copy.ToString(), "abcdef");
  // Forms other than the valid ones throw.
  EXPECT_THROW(a.SetUTF(7), OutOfBoundsException);
}

TEST(TesselValue, ByteValueOutsideIsNoByte) {
  Tessel t("ab");
  // Any position outside 1 to Length answers -1.
  for (Integer pos : {-1, 0, 3, kToEnd}) EXPECT_EQ(t.ByteValue(pos), -1) << pos;
  EXPECT_EQ(t.ByteValue(1), 'a');
}

// A named substring case whose function builds the result from "abcdef".
struct SubstringCase {
  const char* name;
  Tessel (*make)(const Tessel&);
  const char* expected;
};

TEST(TesselSubstrings, ClampAndEmptyRanges) {
  // Start 0 counts as 1, counts are clamped, and a start of Length + 1 or a count of 0 or less
  // gives empty. Range(start, end) stops before end, so Range(2, 4) is "bc". RevMid counts from
  // the end: RevMid(3) drops the last two bytes, and RevMid(2, 2) takes the two bytes ending
  // before the last, "de".
  const SubstringCase cases[] = {
      {"Mid start 0 counts as 1", [](const Tessel& t) { return t.Mid(0, 2); }, "ab"},
      {"Mid to end", [](const Tessel& t) { return t.Mid(4); }, "def"},
      {"Mid at Length", [](const Tessel& t) { return t.Mid(6, 5); }, "f"},
      {"Mid at Length+1", [](const Tessel& t) { return t.Mid(7, 1); }, ""},
      {"Mid count 0", [](const Tessel& t) { return t.Mid(2, 0); }, ""},
      {"Mid count -1", [](const Tessel& t) { return t.Mid(2, -1); }, ""},
      {"Mid huge count", [](const Tessel& t) { return t.Mid(5, kToEnd); }, "ef"},
      {"Left", [](const Tessel& t) { return t.Left(2); }, "ab"},
      {"Left too many", [](const Tessel& t) { return t.Left(99); }, "abcdef"},
      {"Right", [](const Tessel& t) { return t.Right(2); }, "ef"},
      {"Range", [](const Tessel& t) { return t.Range(2, 4); }, "bc"},
      {"Range inverted", [](const Tessel& t) { return t.Range(4, 2); }, ""},
      {"Range equal", [](const Tessel& t) { return t.Range(3, 3); }, ""},
      {"Range to Length+1", [](const Tessel& t) { return t.Range(5, 7); }, "ef"},
      {"RevMid(1) keeps all", [](const Tessel& t) { return t.RevMid(1); }, "abcdef"},
      {"RevMid(n+1) drops n", [](const Tessel& t) { return t.RevMid(3); }, "abcd"},
      {"RevMid with count", [](const Tessel& t) { return t.RevMid(2, 2); }, "de"},
      {"RevMid past start", [](const Tessel& t) { return t.RevMid(7); }, ""},
  };
  Tessel t("abcdef");
  for (const SubstringCase& c : cases) {
    Tessel r = c.make(t);
    // Even an empty result must not be nil.
    EXPECT_FALSE(r.IsNil()) << c.name;
    EXPECT_EQ(r.ToString(), c.expected) << c.name;
  }
}

// The test checks that a slice of a large value stays usable after the source goes out of scope.
TEST(TesselSubstrings, SlicesOfLargeValuesStayValidAfterTheSourceGoes) {
  String big(100000, 'x');
  big.replace(50000, 5, "hello");
  Tessel slice, small;
  {
    Tessel source(big);
    slice = source.Mid(40001, 20000);  // shares the source's bytes
    small = source.Mid(50001, 5);      // copied
  }
  EXPECT_EQ(slice.Length(), 20000);
  // "hello" at 50001 lies 10000 bytes past the slice start of 40001, so it is at 10001 within the
  // slice.
  EXPECT_EQ(slice.InStr(1, kToEnd, "hello"), 10001);
  EXPECT_EQ(small.ToString(), "hello");
  // UnSplit keeps the same bytes, so the position stays 10001.
  EXPECT_EQ(slice.UnSplit().InStr(1, kToEnd, "hello"), 10001);
}

// Equals compares bytes exactly unless the second argument is true, which ignores case.
TEST(TesselCompare, EqualsIsByteExactUnlessLexical) {
  Tessel t("Abc");
  EXPECT_TRUE(t.Equals("Abc"));
  EXPECT_FALSE(t.Equals("abc"));
  EXPECT_TRUE(t.Equals("abc", true));
  EXPECT_FALSE(t.Equals("Ab"));
  EXPECT_TRUE(Tessel::New().Equals(""));
  EXPECT_TRUE(t.Equals(String("Abc")));
  EXPECT_TRUE(t.Equals(Tessel("Abc")));
}

// Compare answers -1, 0 or 1 by unsigned byte order, so C3 sorts after "z" and "ABC" before "abc";
// lexical mode ignores case.
TEST(TesselCompare, CompareOrdersBytesAndOperatorIgnoresCase) {
  struct Case {
    const char* a;
    const char* b;
    bool lexical;
    Integer sign;
  } cases[] = {
      {"abc", "abc", false, 0},  {"abc", "abd", false, -1}, {"abd", "abc", false, 1},
      {"ab", "abc", false, -1},  {"", "a", false, -1},      {"\xC3\xA9", "z", false, 1},  // unsigned bytes
      {"ABC", "abc", false, -1}, {"ABC", "abc", true, 0},   {"abc", "ABD", true, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(Tessel(c.a).Compare(c.b, c.lexical), c.sign) << c.a << " vs " << c.b;
  EXPECT_EQ(Tessel("Title").CompareIgnoringCase("TITLE"), 0);
  EXPECT_NE(Tessel("Title").CompareIgnoringCase("Titles"), 0);
}

// In "<!--x-->" the "-->" starts at 6, and from 7 only two bytes remain. The find must fit in both
// the given length and the text. An empty find matches at Length + 1 but not beyond, and a nil
// find never matches.
TEST(TesselCompare, MidEqualsWithinLength) {
  Tessel t("<!--x-->");
  EXPECT_TRUE(t.MidEquals(1, kToEnd, "<!--"));
  EXPECT_TRUE(t.MidEquals(6, kToEnd, "-->"));
  EXPECT_FALSE(t.MidEquals(7, kToEnd, "-->"));
  EXPECT_FALSE(t.MidEquals(1, 3, "<!--"));  // does not fit in the length given
  EXPECT_TRUE(t.MidEquals(0, kToEnd, "<"));
  EXPECT_TRUE(t.MidEquals(9, kToEnd, ""));
  EXPECT_FALSE(t.MidEquals(10, kToEnd, ""));
  EXPECT_FALSE(t.MidEquals(1, kToEnd, Tessel()));
}

// Hashing and equality are case-sensitive, so the two "a" values are one entry, while "A" and the
// nil value are separate entries, three in all.
TEST(TesselCompare, HashAndEqualFunctorsServeUnorderedSets) {
  std::unordered_set<Tessel, TesselHash, TesselEqual> set;
  set.insert(Tessel("a"));
  set.insert(Tessel("a"));
  set.insert(Tessel("A"));
  set.insert(Tessel());
  EXPECT_EQ(set.size(), 3u);
  EXPECT_EQ(set.count(Tessel("A")), 1u);
}

// A named search case that answers a 1-based position, or 0 for no match.
struct SearchCase {
  const char* name;
  Integer (*run)(const Tessel&);
  Integer expected;
};

TEST(TesselSearch, RangesAndDirections) {
  // Positions: a=1 b=2 c=3 a=4 b=5 c=6 ' '=7 \t=8 x=9
  Tessel t("abcabc \tx");
  // The finish is the last byte searched, inclusive, and a string match must end by then.
  // InByte(3, 4, 'b') misses the "b" at 5, InStr(1, 4, "ca") finds the one ending at 4, and
  // InRevStr(1, 5, "abc") skips the match ending at 6. An empty find answers 0. The flags in the
  // last case make OutWhite answer 7, the first white byte.
  const SearchCase cases[] = {
      {"InByte first", [](const Tessel& s) { return s.InByte(1, kToEnd, 'b'); }, 2},
      {"InByte start 0", [](const Tessel& s) { return s.InByte(0, kToEnd, 'a'); }, 1},
      {"InByte from start", [](const Tessel& s) { return s.InByte(3, kToEnd, 'b'); }, 5},
      {"InByte finish excludes", [](const Tessel& s) { return s.InByte(3, 4, 'b'); }, 0},
      {"InByte inverted", [](const Tessel& s) { return s.InByte(5, 2, 'b'); }, 0},
      {"InByte at Length", [](const Tessel& s) { return s.InByte(9, 9, 'x'); }, 9},
      {"InByte past end", [](const Tessel& s) { return s.InByte(10, kToEnd, 'x'); }, 0},
      {"InByte backward", [](const Tessel& s) { return s.InByte(1, kToEnd, 'a', false); }, 4},
      {"InRevByte", [](const Tessel& s) { return s.InRevByte(1, kToEnd, 'b'); }, 5},
      {"InRevByte finish", [](const Tessel& s) { return s.InRevByte(1, 4, 'b'); }, 2},
      {"InRevByte none", [](const Tessel& s) { return s.InRevByte(3, 4, 'b'); }, 0},
      {"InStr", [](const Tessel& s) { return s.InStr(1, kToEnd, "ca"); }, 3},
      {"InStr must fit before finish", [](const Tessel& s) { return s.InStr(1, 3, "ca"); }, 0},
      {"InStr ends at finish", [](const Tessel& s) { return s.InStr(1, 4, "ca"); }, 3},
      {"InStr from start", [](const Tessel& s) { return s.InStr(2, kToEnd, "abc"); }, 4},
      {"InStr lexical", [](const Tessel& s) { return s.InStr(1, kToEnd, "CA", true); }, 3},
      {"InStr exact misses case", [](const Tessel& s) { return s.InStr(1, kToEnd, "CA"); }, 0},
      {"InStr empty find", [](const Tessel& s) { return s.InStr(1, kToEnd, ""); }, 0},
      {"InStr nil find", [](const Tessel& s) { return s.InStr(1, kToEnd, Tessel()); }, 0},
      {"InStr longer than text", [](const Tessel& s) { return s.InStr(1, kToEnd, "abcabc \txy"); }, 0},
      {"InStr long find", [](const Tessel& s) { return s.InStr(1, kToEnd, "abcabc \tx"); }, 1},
      {"InStr long find from start", [](const Tessel& s) { return s.InStr(2, kToEnd, "abcabc \tx"); }, 0},
      {"InRevStr", [](const Tessel& s) { return s.InRevStr(1, kToEnd, "abc"); }, 4},
      {"InRevStr finish", [](const Tessel& s) { return s.InRevStr(1, 5, "abc"); }, 1},
      {"InRevStr lexical", [](const Tessel& s) { return s.InRevStr(1, kToEnd, "ABC", true); }, 4},
      {"InWhite", [](const Tessel& s) { return s.InWhite(1, kToEnd); }, 7},
      {"OutWhite", [](const Tessel& s) { return s.OutWhite(7, kToEnd); }, 9},
      {"OutWhite none in range", [](const Tessel& s) { return s.OutWhite(7, 8); }, 0},
      {"OutRevWhite", [](const Tessel& s) { return s.OutRevWhite(1, 8); }, 6},
      {"InRevWhite", [](const Tessel& s) { return s.InRevWhite(1, kToEnd); }, 8},
      {"OutWhite isin flag", [](const Tessel& s) { return s.OutWhite(1, kToEnd, true, true); }, 7},
  };
  for (const SearchCase& c : cases) EXPECT_EQ(c.run(t), c.expected) << c.name;
}

// The layout is \v 1, \f 2, C2 A0 3 to 4, space 5, \t 6, \r 7, \n 8, z 9. Vertical tab, form feed
// and the no-break space are not white.
TEST(TesselSearch, WhiteIsExactlySpaceTabCrLf) {
  Tessel t(String("\v\f\xC2\xA0 \t\r\nz", 9));
  EXPECT_EQ(t.InWhite(1, kToEnd), 5);
  EXPECT_EQ(t.OutWhite(5, kToEnd), 9);
  EXPECT_EQ(t.OutWhite(1, kToEnd), 1);
  // OutRevWhite answers the last non-white byte, so Range(s, e + 1) keeps a whole character.
  Tessel u("  caf\xC3\xA9 \r\n");
  // In "  café \r\n" OutWhite gives 3 and OutRevWhite gives 7, the A9 byte; Range stops before its
  // end, so Range(3, 8) keeps bytes 3 to 7.
  EXPECT_EQ(u.Range(u.OutWhite(1, kToEnd), u.OutRevWhite(1, kToEnd) + 1).ToString(), "caf\xC3\xA9");
  EXPECT_EQ(u.Trim().ToString(), "caf\xC3\xA9");
  // Text that is all white trims to empty.
  EXPECT_EQ(Tessel(" \t").Trim().Length(), 0);
}

TEST(TesselSearch, CharSetsMatchWholeUtf8Characters) {
  // A set built from UTF-8 holds whole characters, so the no-break space is one member.
  ByteSet set("(\n\r \t\xC2\xA0");  // a DTD enumeration's white set with the no-break space
  Tessel t(
      "a\xC2\xA0"
      "b\xC3\xA0(c");  // a NBSP b a-grave ( c
  // The layout is a 1, NBSP 2 to 3, b 4, à 5 to 6, "(" 7, c 8.
  EXPECT_EQ(t.InCharSet(1, kToEnd, set), 2);
  EXPECT_EQ(t.InCharSet(3, kToEnd, set), 7);  // the lone A0 inside "C3 A0" is no member
  EXPECT_EQ(t.OutCharSet(2, kToEnd, set), 4);
  EXPECT_EQ(t.InRevCharSet(1, 6, set), 2);  // answers the first byte of the character
  // Searching back from 7, "(" is a member, so the answer is 5, the first byte of à.
  EXPECT_EQ(t.OutRevCharSet(1, 7, set), 5);
  EXPECT_EQ(t.InCharSet(1, 1, set), 0);
  ByteSet lone(String("\xA0", 1));
  // In t each A0 is part of a two-byte character, so the lone A0 never matches there; as a stray
  // byte it does, at 2.
  EXPECT_EQ(t.InCharSet(1, kToEnd, lone), 0);
  EXPECT_EQ(Tessel(String("x\xA0", 2)).InCharSet(1, kToEnd, lone), 2);
  EXPECT_FALSE(set.Contains("\xC2"));
  EXPECT_TRUE(set.Contains("\xC2\xA0"));
}

// A hyphen marks a range only when the second argument is true; otherwise it is a literal member,
// and in ranged mode a trailing hyphen is literal too.
TEST(TesselSearch, CharSetRangesAndAsciiTable) {
  ByteSet plain("a-c");
  EXPECT_TRUE(plain.Contains("-"));
  EXPECT_FALSE(plain.Contains("b"));
  ByteSet ranged("a-c-", true);
  EXPECT_TRUE(ranged.Contains("b"));
  EXPECT_TRUE(ranged.Contains("-"));
  EXPECT_FALSE(ranged.Contains("d"));
  ByteSet greek("\xCE\xB1-\xCF\x89", true);  // alpha to omega
  EXPECT_TRUE(greek.Contains("\xCE\xBB"));
  // Ranges count code points: 0x3C9 - 0x3B1 + 1 is 25.
  EXPECT_EQ(greek.Count(), 0x3C9 - 0x3B1 + 1);
  // A backward search for a non-member with an ASCII set lands on a character's first byte.
  ByteSet letters("abc");
  // The layout is a 1, b 2, € 3 to 5, c 6, so both searches stop at 3, the first byte of the euro
  // sign.
  Tessel t(
      "ab\xE2\x82\xAC"
      "c");
  EXPECT_EQ(t.OutRevCharSet(1, kToEnd, letters), 3);
  EXPECT_EQ(t.OutCharSet(1, kToEnd, letters), 3);
  // The Ref overload behaves like the value form, and a nil Ref throws.
  Ref<ByteSet> held = New<ByteSet>("c");
  EXPECT_EQ(t.InCharSet(1, kToEnd, held), 6);
  EXPECT_THROW(t.InCharSet(1, kToEnd, Ref<ByteSet>()), NilObjectException);
}

// Leading spaces are skipped, an optional sign and digits are read up to the first non-digit, no
// digits gives 0, and values are clamped to the 32-bit signed range; the range 2 to 3 of "12345"
// reads "23".
TEST(TesselSearch, TextInteger) {
  struct Case {
    const char* text;
    Integer start, finish, value;
  } cases[] = {
      {"42", 1, kToEnd, 42},
      {"  -17px", 1, kToEnd, -17},
      {"", 1, kToEnd, 0},
      {"abc", 1, kToEnd, 0},
      {"12345", 2, 3, 23},
      {"99999999999", 1, kToEnd, 2147483647},
      {"-2147483648", 1, kToEnd, -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Tessel(c.text).TextInteger(c.start, c.finish), c.value) << c.text;
}

// String replacement scans left to right without overlap, so "aaa" gives "ba"; the third argument
// true ignores case.
TEST(TesselNewValues, ReplaceAllAndJoining) {
  Tessel t("a-b-c");
  EXPECT_EQ(t.ReplaceAll('-', '+').ToString(), "a+b+c");
  EXPECT_EQ(t.ReplaceAll('x', '+').ToString(), "a-b-c");
  EXPECT_EQ(t.ReplaceAll("-", "--").ToString(), "a--b--c");  // inserted text is not searched again
  EXPECT_EQ(Tessel("aaa").ReplaceAll("aa", "b").ToString(), "ba");
  EXPECT_EQ(Tessel("AbAB").ReplaceAll("ab", "x", true).ToString(), "xx");
  EXPECT_EQ(t.ReplaceAll("-", "").ToString(), "abc");
  EXPECT_EQ((Tessel("ab") + "cd").ToString(), "abcd");
  EXPECT_EQ((String("ab") + Tessel("cd")).ToString(), "abcd");
  EXPECT_EQ(("ab" + Tessel("cd")).ToString(), "abcd");
  EXPECT_EQ((Tessel("ab") + Tessel("cd")).ToString(), "abcd");
  Tessel u("x");
  u += "y";
  EXPECT_EQ(u.ToString(), "xy");
  Tessel form("a");
  form.SetUTF(8);
  // Joining keeps the UTF form of the Tessel operand on either side.
  EXPECT_EQ((form + "b").UTF(), 8);
  EXPECT_EQ(("b" + form).UTF(), 8);
}

// Converting to Ref<RefObject> keeps the same object, and FromObject answers nil for a null
// pointer or an object that is not a Tessel.
TEST(TesselObject, StoredAsObjectAndBack) {
  Tessel t("value");
  Ref<RefObject> obj = t;
  EXPECT_TRUE(Tessel::IsTessel(obj));
  Tessel back = Tessel::FromObject(obj);
  EXPECT_TRUE(back.SameObject(t));
  EXPECT_TRUE(Tessel::FromObject(New<RefObject>()).IsNil());
  EXPECT_TRUE(Tessel::FromObject(nullptr).IsNil());
}

}  // namespace
