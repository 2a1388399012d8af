/*
 * Tests UTFGuesser, which picks an encoding for a text in a fixed order: a byte-order mark, then
 * the pattern of zero bytes, then ASCII, then an XML declaration at the very start, then whether
 * the text is valid UTF-8. When none of these settle it, Latin-1 is the fallback. Each case checks
 * the zero pattern, the report text and the encoding chosen. The tests also cover pulling the name
 * out of the declaration, reusing a guesser through Reset, nil input, and the wrappers in
 * EncodingServices, which depend on the encoding catalog.
 */
#include <gtest/gtest.h>

#include "EncodingTestSupport.h"
#include "text/EncodingServices.h"
#include "text/EncodingCatalog.h"
#include "text/UTFGuesser.h"

namespace {

using encoding_test::Bytes;
using encoding_test::UseDefaultEncodings;

// xml marks the data as an XML document; isWhole says whether the data is the whole text or a
// sample that may stop inside a character.
struct GuessCase {
  const char* label;
  String data;
  Boolean xml;
  Boolean isWhole;
  // 0 means no zero bytes, 1 means zeros at even offsets, 2 means zeros at odd offsets and 3 means
  // zeros at both.
  Integer zeroPattern;
  const char* report;
  const char* answer;  // the answer's Name; nullptr: nil
};

TEST(UTFGuesser, GuessesInOrderMarkZerosASCIIDeclarationLayout) {
  UseDefaultEncodings();
  const char* kLatin1 = "ISO Latin1 (ISO-8859-1)";
  const GuessCase cases[] = {
      {"empty", "", false, true, 0, "The text is ASCII.", "UTF-8"},
      {"odd ASCII", "abc", false, true, 0, "The text is ASCII.", "UTF-8"},
      {"UTF-8 mark", Bytes("EFBBBF") + "a\xFF", false, true, 0, "The BOM says this is: UTF-8", "UTF-8"},
      {"UTF-16-LE mark", Bytes("FFFE 4100"), false, true, 2, "The BOM says this is: UTF-16-LE", "UTF-16-LE"},
      {"UTF-32 mark", Bytes("0000FEFF 00000041"), false, true, 1, "The BOM says this is: UTF-32", "UTF-32"},
      {"zeros on second bytes", Bytes("4100 4200"), false, true, 2, "The text looks like: UTF-16-LE",
       "UTF-16-LE"},
      {"zeros on first bytes", Bytes("0041 0042"), false, true, 1, "The text looks like: UTF-16", "UTF-16"},
      {"UTF-32 without mark", Bytes("00000041"), false, true, 1, "The text looks like: UTF-16", "UTF-16"},
      {"a single zero", Bytes("41424300"), false, true, 2, "The text looks like: UTF-16-LE", "UTF-16-LE"},
      {"zeros on both", Bytes("0000"), false, true, 3, "", kLatin1},
      {"UTF-8 with high bytes", "caf\xC3\xA9", false, true, 0, "The text looks like: UTF-8", "UTF-8"},
      {"bad UTF-8", "caf\xE9", false, true, 0, "", kLatin1},
      {"sample cut in a character", "caf\xE9", false, false, 0, "The text looks like: UTF-8", "UTF-8"},
      {"UTF-16 sample cut", Bytes("0041 00"), false, false, 1, "The text looks like: UTF-16", "UTF-16"},
      {"declared non-Unicode", "<?xml version='1.0' encoding='windows-1252'?>x\xE9y", false, true, 0, "",
       "Windows Latin1 (WINDOWS-1252)"},
      {"named further on", "x\xE9y encoding='windows-1252'", false, true, 0, "", kLatin1},
      {"declared UTF-8 but bad", "<?xml version='1.0' encoding=\"UTF-8\"?>x\xE9y", false, true, 0, "", "UTF-8"},
      {"declared but unknown", "<?xml version='1.0' encoding=\"x-unknown\"?>x\xE9y", false, true, 0, "", kLatin1},
      // Only the declaration at the very start names an encoding, and a Unicode form only with
      // the zero bytes it has.
      {"UTF-16 named in ASCII bytes", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>\xC3\xA9</a>", true, true, 0,
       "The text looks like: UTF-8", "UTF-8"},
      {"an output's encoding", "<?xml version=\"1.0\"?><xsl:output encoding=\"UTF-16\"/><a>\xC3\xA9</a>", true,
       true, 0, "The text looks like: UTF-8", "UTF-8"},
      {"a quoted declaration", "<!-- <?xml version=\"1.0\" encoding=\"ISO-8859-1\"?> --><a>\xC3\xA9</a>", true,
       true, 0, "The text looks like: UTF-8", "UTF-8"},
      {"another processing instruction", "<?xml-model encoding=\"ISO-8859-1\"?><a>\xC3\xA9</a>", true, true, 0,
       "The text looks like: UTF-8", "UTF-8"},
      // ASCII text is also text in the encoding it declares.
      {"ASCII declaring Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", true, false, 0,
       "The text is ASCII.", kLatin1},
      {"ASCII declaring UTF-16", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>", true, false, 0,
       "The text is ASCII.", "UTF-8"},
      {"XML UTF-16-LE", Bytes("3C003F0078006D006C00"), true, false, 2, "The text looks like: UTF-16-LE",
       "UTF-16-LE"},
      {"XML UTF-32", Bytes("0000003C 0000003F"), true, true, 1, "The text looks like: UTF-32", "UTF-32"},
      {"XML UTF-8", "<?xml?><a>\xC3\xA9</a>", true, true, 0, "The text looks like: UTF-8", "UTF-8"},
  };
  for (const GuessCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The guesser is built on the value, which does not alter the caller's text; ResetAndNil
    // checks this.
    Ref<UTFGuesser> g = New<UTFGuesser>(Tessel(c.data), c.xml, c.isWhole);
    EXPECT_EQ(g->FindZeroPos(), c.zeroPattern);
    EXPECT_EQ(g->Guess(), c.report);
    Ref<Encoding> answer = g->GuessedEncoding();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Name(), c.answer);
    // Each call returns the same object, not a new lookup.
    EXPECT_EQ(g->GuessedEncoding(), answer);  // the same object every time
  }
}

TEST(UTFGuesser, ZeroPatternOfTheDataAfterTheMark) {
  const std::pair<const char*, Integer> cases[] = {{"", 0},         {"414243", 0}, {"4100", 2}, {"0041", 1},
                                                   {"00000041", 1}, {"0000", 3},   {"41", 0},   {"00", 1}};
  for (const auto& [hex, z] : cases)
    EXPECT_EQ(UTFGuesser(Tessel(Bytes(hex)), false, true).FindZeroPos(), z) << hex;
  UTFGuesser g(Tessel(Bytes("FFFE 4100")), false, true);
  g.Guess();
  // Guess moves the data after the mark into e, and the zero pattern is then read from that data.
  EXPECT_EQ(g.e.ToString(), Bytes("4100"));
  EXPECT_EQ(g.FindZeroPos(), 2);
}

TEST(UTFGuesser, ExtractsTheNameTheDeclarationAtTheStartGives) {
  struct Case {
    const char* data;
    const char* name;
    Boolean isUTF;
  } cases[] = {{"<?xml encoding=\"UTF-8\"?>", "UTF-8", true},
               {"<?xml encoding='iso-8859-1'?>", "iso-8859-1", false},
               {"<?xml encoding=\"utf-8\"?>", "utf-8", false},  // the UTF- test is byte-exact
               {"encoding=\"UTF-8\"", "", false},
               {"<?xml encoding = \"UTF-8\"?>", "UTF-8", true},
               {"<?xml encoding=UTF-8?>", "", false},
               {"<?xml encoding='a\" b'?> encoding='c'", "a\" b", false},
               {"<?xml encoding='open", "", false},
               {"<?xml version=\"1.0\"?><xsl:output encoding=\"UTF-16\"/>", "", false},
               {"<!-- <?xml version=\"1.0\" encoding=\"UTF-16\"?> -->", "", false},
               {"<?xml-stylesheet encoding=\"ISO-8859-1\"?>", "", false},
               {" <?xml encoding=\"ISO-8859-1\"?>", "", false}};
  for (const Case& c : cases) {
    Boolean isUTF = false;
    EXPECT_EQ(UTFGuesser::XMLExtractEncodingDecl(Tessel(c.data), isUTF), c.name) << c.data;
    EXPECT_EQ(isUTF, c.isUTF) << c.data;
  }
}

TEST(UTFGuesser, ResetAndNil) {
  UseDefaultEncodings();
  Tessel data(Bytes("0041"));
  UTFGuesser g(data, false, true);
  g.Guess();
  // The caller's text stays unmarked even though the guess marks its own copy.
  EXPECT_EQ(data.UTF(), 0);  // the caller's value keeps its form
  g.Reset(Tessel("abc"));
  EXPECT_EQ(g.Guess(), "The text is ASCII.");
  EXPECT_EQ(g.GuessedEncoding()->Name(), "UTF-8");
  // Nil input throws both in the constructor and in Reset.
  EXPECT_THROW(g.Reset(Tessel()), NilObjectException);
  EXPECT_THROW(UTFGuesser(Tessel(), true, false), NilObjectException);
}

TEST(UTFGuesser, ShellWrappers) {
  UseDefaultEncodings();
  EXPECT_EQ(EncodingServices::UTFXMLEncodingGuess("<?xml version='1.0' encoding='KOI8-R'?>", false),
            EncodingCatalog::GetNetName("koi8-r"));
  // Zeros at even offsets make the wrapper return the catalog's UTF-16 entry.
  EXPECT_EQ(EncodingServices::UTFMultiGuess(Bytes("0041")), EncodingCatalog::Item(1));
  EncodingCatalog::Clear();
  // After the catalog is cleared there is no entry to return, so the result is nil; the defaults
  // are restored afterwards for other tests.
  EXPECT_FALSE(EncodingServices::UTFMultiGuess("abc"));  // the registry lacks the entry
  UseDefaultEncodings();
}

}  // namespace
