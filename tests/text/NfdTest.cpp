/*
 * Tests canonical decomposition in Nfd: the built-in decomposition table, Hangul syllables,
 * reordering of combining marks, and decomposition files that replace the built-in table. Each
 * test names the folder the table files are read from and resets the tables, so no test reuses
 * tables built by another. Input is built from code points as UTF-8 text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/bytes/FastString.h"
#include "text/Nfd.h"

namespace {

// Encodes each code point as UTF-8 and marks the result as UTF-8, so Equals compares texts of the
// same form.
Tessel FromCodePoints(const std::vector<Integer>& cps) {
  FastString out;
  for (Integer cp : cps) out.AppendUTF8(cp);
  Tessel t = out.GetResult();
  t.SetUTF(8);
  return t;
}

// Reads whitespace-separated hex numbers, so "0065 0301" gives {0x65, 0x301}.
std::vector<Integer> ParseCodePoints(const std::string& field) {
  std::vector<Integer> cps;
  std::istringstream in(field);
  std::string hex;
  while (in >> hex) cps.push_back(static_cast<Integer>(std::stoul(hex, nullptr, 16)));
  return cps;
}

// Each test chooses where the table files are looked for and starts from unbuilt tables.
class NfdTest : public ::testing::Test {
 protected:
  void UseFolder(const String& folder) {
    Nfd::TableFolder = folder;
    Nfd::ResetTables();
  }
  void TearDown() override { UseFolder(String()); }
};

TEST_F(NfdTest, NFDMatchesPythonOnUnicode41Characters) {
  UseFolder(ARBOLET_FIXTURES_DIR "/text");
  std::ifstream cases(ARBOLET_FIXTURES_DIR "/text/nfd_cases.txt");
  ASSERT_TRUE(cases);
  std::string line;
  int checked = 0;
  while (std::getline(cases, line)) {
    // The fixture has one case per line: the input code points, a tab, then the expected
    // decomposition. Blank lines and lines starting with "#" are skipped.
    if (line.empty() || line[0] == '#') continue;
    std::size_t tab = line.find('\t');
    Tessel expected = FromCodePoints(ParseCodePoints(line.substr(tab + 1)));
    EXPECT_TRUE(Nfd::NFD(FromCodePoints(ParseCodePoints(line.substr(0, tab)))).Equals(expected))
        << line;
    ++checked;
  }
  // Guards against a fixture that is missing or holds only comments, which would otherwise pass
  // without checking anything.
  EXPECT_GT(checked, 0);
}

TEST_F(NfdTest, BuiltInDecompositions) {
  UseFolder(String());
  struct Case {
    std::vector<Integer> in, out;
  } cases[] = {{{0xE9}, {0x65, 0x301}},
               {{0x1EA5}, {0x61, 0x302, 0x301}},
               {{0x2126}, {0x3A9}},
               {{0x1E69}, {0x73, 0x323, 0x307}},
               {{0xAC00}, {0x1100, 0x1161}},
               {{0xAC01}, {0x1100, 0x1161, 0x11A8}},
               {{0xD7A3}, {0x1112, 0x1175, 0x11C2}},
               {{0x61, 0x301, 0x323}, {0x61, 0x301, 0x323}}};  // no combining table: no reordering
  for (const Case& c : cases)
    EXPECT_TRUE(Nfd::NFD(FromCodePoints(c.in)).Equals(FromCodePoints(c.out)));
  EXPECT_EQ(Nfd::NFD(Tessel("")).Length(), 0);
  String builtIn = Nfd::BuiltInDecompositions();
  // The built-in table holds one CR-separated entry per mapping, so 2031 CRs mean 2032 entries.
  EXPECT_EQ(std::count(builtIn.begin(), builtIn.end(), '\r') + 1, 2032);
}

TEST_F(NfdTest, ReordersRunsOfMarks) {
  UseFolder(ARBOLET_FIXTURES_DIR "/text");
  struct Case {
    std::vector<Integer> in, out;
  } cases[] = {{{0x61, 0x301, 0x323}, {0x61, 0x323, 0x301}},
               {{0x301, 0x323, 0x62}, {0x323, 0x301, 0x62}},                // a text that begins with marks
               {{0x61, 0x301, 0x316, 0x323}, {0x61, 0x316, 0x323, 0x301}},  // 230, 220, 220: stable
               {{0x61, 0x301, 0x323, 0x62, 0x302, 0x324}, {0x61, 0x323, 0x301, 0x62, 0x324, 0x302}},
               {{0x301, 0x62, 0x323}, {0x301, 0x62, 0x323}}};  // never across a base
  for (const Case& c : cases)
    EXPECT_TRUE(Nfd::ReorderCombiners(FromCodePoints(c.in)).Equals(FromCodePoints(c.out)));
  Tessel ordered = FromCodePoints({0x61, 0x323, 0x301});
  // Input that is already in order comes back as the same object, not a copy.
  EXPECT_TRUE(Nfd::ReorderCombiners(ordered).SameObject(ordered));
  Tessel empty = Tessel::New();
  EXPECT_TRUE(Nfd::ReorderCombiners(empty).SameObject(empty));
}

TEST_F(NfdTest, ADecompositionFileReplacesTheBuiltInTable) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "arbolet-unicode-test";
  std::filesystem::create_directories(dir);
  { std::ofstream(dir / "tsu_Decomp", std::ios::binary) << "x\tyz\n\xC3\xA9\tE\n"; }
  UseFolder(dir.string());
  EXPECT_EQ(Nfd::NFD(Tessel("x\xC3\xA9\xC3\xA0")).ToString(), "yzE\xC3\xA0");
  // Hangul still decomposes, since it does not come from the table.
  EXPECT_TRUE(Nfd::NFD(FromCodePoints({0xAC01})).Equals(FromCodePoints({0x1100, 0x1161, 0x11A8})));
  {
    std::ofstream(dir / "tsu_Decomp", std::ios::binary) << "x\ty\ra\tb";  // CR ends no line
  }
  // Resetting again makes the rewritten file be read; without it, the table built from the first
  // file would still be used.
  UseFolder(dir.string());
  // Because CR does not end a line, "x" maps to "y\ra" and "a" gets no mapping.
  EXPECT_EQ(Nfd::Decompose(Tessel("x a")).ToString(), "y\ra a");
  std::filesystem::remove_all(dir);
}

}  // namespace
