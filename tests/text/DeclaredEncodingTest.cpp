#include "text/DeclaredEncoding.h"

#include <gtest/gtest.h>

#include "EncodingTestSupport.h"
#include "text/EncodingCatalog.h"
#include "xml/Verdict.h"

namespace {

class DeclaredEncodingTest : public ::testing::Test {
 protected:
  void SetUp() override { encoding_test::UseDefaultEncodings(); }
};

// A menu name answers the menu's entry; another name iconv knows gets an encoding of its own,
// named as declared; an unknown name gets none.
TEST_F(DeclaredEncodingTest, NamesResolveToTheMenuEntryOrAnEncodingOfTheirOwn) {
  EXPECT_EQ(DeclaredEncoding::Named("iso-8859-1").Get(), EncodingCatalog::GetNetName("ISO-8859-1").Get());
  const Ref<Encoding> czech = DeclaredEncoding::Named("windows-1250");
  ASSERT_TRUE(czech);
  EXPECT_EQ(czech->Name(), "windows-1250");
  EXPECT_LT(EncodingCatalog::IndexOf(czech->InternalEnc()), 0);
  EXPECT_FALSE(DeclaredEncoding::Named("x-nothing"));
}

// Bytes a declaration's encoding lacks: the first is named, and the text keeps every
// character around them.
TEST_F(DeclaredEncodingTest, ABrokenTextNamesTheFirstBadByteAndKeepsTheRest) {
  const String bytes = "<?xml version=\"1.0\" encoding=\"EUC-KR\"?><p>\xB0\xA1\xFF\xB0\xA1\xFF\xFF</p>\xB0";
  Tessel text;
  Ref<Encoding> encoding;
  Ref<Verdict> error;
  ASSERT_EQ(DeclaredEncoding::Decode(Tessel(bytes), text, encoding, error), DeclaredEncoding::Outcome::kBroken);
  ASSERT_TRUE(error && encoding);
  EXPECT_EQ(error->Reason.ToString(),
            "Badly-Formed: The byte 0xFF is not in the encoding 'EUC-KR' named in the <?xml?> tag. At byte 44, "
            "line 1, column 44.");
  EXPECT_EQ(text.ToString(), "<?xml version=\"1.0\" encoding=\"EUC-KR\"?><p>가가</p>");
}

// A declaration that white space makes longer than the first bytes usually looked at names
// its encoding all the same, as any reader takes it; a quoted one past the start names none.
TEST_F(DeclaredEncodingTest, ALongDeclarationNamesItsEncoding) {
  const String spaces(600, ' ');
  const String bytes = "<?xml version=\"1.0\"" + spaces + "encoding=\"ISO-8859-1\"?><p>caf\xE9</p>";
  EXPECT_EQ(DeclaredEncoding::Of(bytes).name, "ISO-8859-1");
  Tessel text;
  Ref<Encoding> encoding;
  Ref<Verdict> error;
  ASSERT_EQ(DeclaredEncoding::Decode(Tessel(bytes), text, encoding, error), DeclaredEncoding::Outcome::kDecoded);
  ASSERT_TRUE(encoding);
  EXPECT_EQ(encoding->Name(), EncodingCatalog::GetNetName("ISO-8859-1")->Name());
  EXPECT_EQ(text.ToString(), "<?xml version=\"1.0\"" + spaces + "encoding=\"ISO-8859-1\"?><p>café</p>");
  EXPECT_EQ(DeclaredEncoding::Of("<?xml version=\"1.0\"?><!--" + spaces + "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>-->").name,
            "");
}

TEST_F(DeclaredEncodingTest, AnEditedTextIsCheckedAgainstItsDeclaration) {
  EXPECT_FALSE(DeclaredEncoding::CheckText("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><p>ž</p>"));
  EXPECT_FALSE(DeclaredEncoding::CheckText("<?xml version=\"1.0\" encoding=\"UTF-16\"?><p>€</p>"));
  const Ref<Verdict> lacking = DeclaredEncoding::CheckText("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n<p>ž€</p>");
  ASSERT_TRUE(lacking);
  EXPECT_EQ(lacking->Reason.ToString(),
            "Badly-Formed: The character U+20AC is not in the encoding 'ISO-8859-2' named in the <?xml?> tag. At "
            "byte 49, line 2, column 5.");
  const Ref<Verdict> unknown = DeclaredEncoding::CheckText("<?xml version=\"1.0\" encoding=\"x-nothing\"?><a/>");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->Reason.ToString(),
            "Badly-Formed: The encoding 'x-nothing' named in the <?xml?> tag is not known. At byte 30, line 1, "
            "column 31.");
}

// An external entity's text declaration is no part of its text; a broken one stays for the
// parser to report.
TEST_F(DeclaredEncodingTest, AnEntitysTextDeclarationIsNoPartOfItsText) {
  const struct {
    const char* read;
    const char* text;
  } cases[] = {
      {"<?xml encoding=\"ISO-8859-2\"?>žluť", "žluť"},
      {"<?xml version=\"1.0\" encoding='ISO-8859-2' ?><a/>", "<a/>"},
      {"<?xml version=\"1.0\"?><a/>", "<?xml version=\"1.0\"?><a/>"},
      {"<?xml-stylesheet href=\"s\"?><a/>", "<?xml-stylesheet href=\"s\"?><a/>"},
      {"<a/>", "<a/>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DeclaredEncoding::WithoutTextDeclaration(Tessel(c.read)).ToString(), c.text) << c.read;
}

}  // namespace
