// The small text routines: suffixes, finding text, a file's name and path.
#include "AppTestSupport.h"
#include "services/TextRoutines.h"

namespace apptest {
namespace {

using namespace TextRoutines;

// The same GetSuffix cases, letter case kept: "a.b.DTD" gives "DTD", and a name that ends in a dot
// gives an empty suffix, like a default-built Tessel.
class TextRoutinesTest : public AppTest {};

TEST_F(TextRoutinesTest, SuffixIsWhatFollowsTheLastDot) {
  const std::pair<const char*, const char*> cases[] = {
      {"report.xml", "xml"}, {"a.b.DTD", "DTD"}, {"noDot", ""}, {"ends.", ""}, {"", ""}};
  for (const auto& [name, suffix] : cases) EXPECT_EQ(GetSuffix(Tessel(name)), suffix) << name;
  EXPECT_EQ(GetSuffix(Tessel()), "");
}

// The third field turns letter case on: "ELL" is found in "Hello" only while it is false.
TEST_F(TextRoutinesTest, FindingWithAndWithoutLetterCase) {
  struct Case {
    const char* text;
    const char* find;
    bool binary;
    bool expected;
  };
  // An empty find text counts as found only in an empty text, never in "abc".
  const Case cases[] = {{"", "", false, true},         {"abc", "", false, false},
                        {"", "a", false, false},       {"Hello", "ELL", false, true},
                        {"Hello", "ELL", true, false}, {"Hello", "ell", true, true}};
  for (const Case& c : cases)
    EXPECT_EQ(FixedInStrOrBothNil(c.text, c.find, c.binary), c.expected) << c.text << "/" << c.find;
}

TEST_F(TextRoutinesTest, FileNameAndPathShowsBoth) {
  EXPECT_EQ(FileNameAndPath(nullptr), "");
  // With no file the text is empty. Otherwise the name is quoted, a carriage return follows, and
  // the path is left unquoted even with spaces.
  EXPECT_EQ(FileNameAndPath(New<FileRef>("/tmp/some dir/a.xml")), "Name: 'a.xml'\rPath: /tmp/some dir/a.xml");
}

}  // namespace
}  // namespace apptest
