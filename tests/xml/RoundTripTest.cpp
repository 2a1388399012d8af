// Parse, write, parse again: the stored-bytes layout gives the same tree back; the
// indented layout is stable; and nothing recurses on deep documents.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ParseTestSupport.h"

using namespace parsetest;

namespace {

// The entries are sorted because directory_iterator gives no fixed order; sorting keeps runs and
// their traces the same everywhere.
std::vector<std::filesystem::path> FixturesIn(const char* folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(ARBOLET_FIXTURES_DIR) + "/" + folder))
    files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::filesystem::path> RoundTripFixtures() { return FixturesIn("xml-roundtrip"); }

}  // namespace

// Parsing in keep mode and writing the stored bytes must give the same tree when the output is
// parsed again. Writing that second tree must give the same bytes, so one pass reaches a fixed
// point.
TEST_F(ParseTest, StoredBytesLayoutGivesTheSameTree) {
  const auto files = RoundTripFixtures();
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string source = ReadFixture(file);
    Parsed first = ParseText(source, true);
    ASSERT_TRUE(first) << first.Reason();
    const std::string written = Str(first.doc->RenderAsStored());
    Parsed second = ParseText(written, true);
    ASSERT_TRUE(second) << second.Reason();
    EXPECT_EQ(Dump(second.doc), Dump(first.doc));
    EXPECT_EQ(Str(second.doc->RenderAsStored()), written);
  }
}

// Only the second writing is compared with the first. The indented text may differ from the
// source, but it must not change again after a reparse.
TEST_F(ParseTest, IndentedLayoutIsStable) {
  for (const auto& file : RoundTripFixtures()) {
    SCOPED_TRACE(file.filename().string());
    Parsed first = ParseText(ReadFixture(file), false);
    ASSERT_TRUE(first) << first.Reason();
    const std::string written = Str(first.doc->RenderWhiteLoose());
    Parsed second = ParseText(written, false);
    ASSERT_TRUE(second) << second.Reason();
    EXPECT_EQ(Str(second.doc->RenderWhiteLoose()), written);
  }
}

// An empty value comes back exactly as it was read: the same quote kind, a space before "?>", or a
// bare name.
TEST_F(ParseTest, ProcessingInstructionWithEmptyValueIsWrittenAsRead) {
  for (const char* source :
       {"<?pi a=\"\"?>", "<?pi a=''?>", "<?pi a=\"\" ?>", "<?pi a?>", "<?pi a=\"\" b=\"\"?>"}) {
    Parsed p = ParseText(source, true);
    ASSERT_TRUE(p);
    EXPECT_EQ(Str(p.doc->RenderAsStored()), source);
  }
}

TEST_F(ParseTest, DeepNestingParsesAndRendersWithoutRecursion) {
  constexpr int kDepth = 100000;
  std::string source;
  source.reserve(kDepth * 8 + 1);
  for (int i = 0; i < kDepth; ++i) source += "<d>";
  source += "x";
  for (int i = 0; i < kDepth; ++i) source += "</d>";

  auto table = New<OffsetTable>();
  Parsed p = ParseText(source, true, table);
  ASSERT_TRUE(p) << p.Reason();
  // The parse table has one entry per node: kDepth elements plus the one text node, so its upper
  // bound is kDepth.
  EXPECT_EQ(table->Ubound(), kDepth);
  EXPECT_EQ(Str(p.doc->RenderAsStored()), source);
  const Tessel laidOut = p.doc->Render();
  // Render puts the one-byte "\r" line end before each of the kDepth-1 inner start tags and before
  // each of their end tags. The innermost "<d>x</d>" stays on one line because its text is inline,
  // which adds 2*(kDepth-1) bytes in all.
  EXPECT_EQ(laidOut.Length(), static_cast<Integer>(source.size()) + 2 * (kDepth - 1));

  // A failure deep down disposes the deep half-built tree as well.
  Parsed broken = ParseText(source.substr(0, source.size() - 4), true);
  EXPECT_FALSE(broken);
}

// Inputs the fuzzer found: each is refused, or reads back as the same tree.
TEST_F(ParseTest, FuzzFindingsStayFixed) {
  for (const auto& file : FixturesIn("xml-fuzz")) {
    SCOPED_TRACE(file.filename().string());
    for (bool keepWhite : {true, false}) {
      Parsed first = ParseText(ReadFixture(file), keepWhite);
      if (!first) continue;
      Parsed second = ParseText(Str(first.doc->RenderAsStored()), keepWhite);
      ASSERT_TRUE(second) << second.Reason();
      if (keepWhite) EXPECT_EQ(Dump(second.doc), Dump(first.doc));
      Parsed indented = ParseText(Str(first.doc->RenderWhiteLoose()), false);
      EXPECT_TRUE(indented) << indented.Reason();
    }
  }
}
