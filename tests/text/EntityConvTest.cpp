/*
 * Tests EntityConv, a set of EntConvSub maps that convert between native UTF-8 text and entity
 * references. Index 0 is the nil conversion, which only escapes and unescapes the predefined XML
 * entities. LoadFol adds one map for each suitable .asc file in a folder. Each map is built from
 * lines that hold a native text, its entity and optional aliases and flags. NativeToEntity,
 * EntityToNative and RecipEntityToNative give the two directions and a reverse that undoes only
 * what NativeToEntity writes.
 */
#include <gtest/gtest.h>

#include "EncodingTestSupport.h"
#include "platform/runtime/FileTestSupport.h"
#include "text/EntityConv.h"

using filetest::TempFolder;

namespace {

// Each test starts from the default encoding catalog.
class EntityMaps : public ::testing::Test {
 protected:
  void SetUp() override { encoding_test::UseDefaultEncodings(); }
};

Ref<EntConvSub> Map(const String& text) {
  auto map = New<EntConvSub>();
  map->LoadString(text);
  return map;
}

// The nil conversion escapes only & and <. It decodes the predefined entities and numeric
// references but leaves unknown named ones such as &eacute;. Its reverse decodes &lt; but keeps
// &quot;. Unknown names fall back to it, and it has no index of its own.
TEST_F(EntityMaps, NilConversionIsPlainEscaping) {
  EntityConv set;
  auto nil = set.GetNilConv();
  EXPECT_EQ(nil->NativeToEntity("a<b & \"c\""), "a&lt;b &amp; \"c\"");
  EXPECT_EQ(nil->EntityToNative("&lt;&amp;&quot;&apos;&#233;&eacute;"), "<&\"'\xC3\xA9&eacute;");
  EXPECT_EQ(nil->RecipEntityToNative("&lt;&quot;"), "<&quot;");
  EXPECT_TRUE(set.GetConv("anything") == nil);
  EXPECT_EQ(set.GetNumOfConv(nil), -1);
}

// Traced: "& ... n" and "y ... N" are left out of encoding, but & is escaped anyway. &qq; from the
// line flagged "e" is not decoded, while &zz; from "en" is. &lt; is kept because the map has no
// such pair.
TEST_F(EntityMaps, LinesFlagsAndAliases) {
  auto map =
      Map("\xC3\xA9 &eacute; &#233;\n"
          "& &amp; &#38; n\r\n"
          "x &a; &a;\r"
          "y &b1; &b2; N\n"
          "z &zz; en\n"
          "q &qq; e\n"
          "\n\n"
          "no reference here\n"
          " &empty;\n");
  // Entity to native reads the file's pairs only, aliases included.
  EXPECT_EQ(map->EntityToNative("&eacute;&#233;&amp;&#38;&a;&b1;&b2;&zz;&qq;&lt;"),
            "\xC3\xA9\xC3\xA9&&xyyz&qq;&lt;");
  // Native to entity: amp, lt and gt always; lines flagged "n" left out; the alias, added
  // after the first reference, is what a native text with two references turns into.
  EXPECT_EQ(map->NativeToEntity("\xC3\xA9<&xyzq"), "&#233;&lt;&amp;&a;y&zz;&qq;");
  // The reverse undoes only references NativeToEntity would write: &b1; stays because y is never
  // encoded.
  EXPECT_EQ(map->RecipEntityToNative("&#233;&lt;&a;&b1;"), "\xC3\xA9<x&b1;");
}

// Each kind of line end, and runs of blank lines, give the same two-line map. The second line's
// "n" flag keeps b unencoded.
TEST_F(EntityMaps, LineEndsAndBlankLinesMakeNoDifference) {
  const String lines[] = {"a &x;", "b &y; n"};
  for (const char* end : {"\n", "\r", "\r\n", "\n\n\r\r\r"}) {
    auto map = Map(lines[0] + end + lines[1] + end);
    EXPECT_EQ(map->EntityToNative("&x;&y;"), "ab") << end;
    EXPECT_EQ(map->NativeToEntity("ab"), "&x;b") << end;
  }
}

// A file is loaded only if it is a regular file ending in .asc, in any case, whose first line,
// after an optional UTF-8 BOM, reads VMKO ISO in any case. Its name without the extension becomes
// the conversion name.
TEST_F(EntityMaps, FolderLoading) {
  TempFolder dir;
  dir.File("Greek.ASC", "vmko iso\nA &Alpha;\n");
  dir.File("a.b.asc", "VMKO ISO\nB &Beta;\n");
  dir.File("greek.asc", "VMKO ISO\nC &Alpha;\n");
  dir.File("x.asc.txt", "VMKO ISO\nD &Delta;\n");
  dir.File("nomagic.asc", "A &Alpha;\n");
  dir.File("bom.asc", "\xEF\xBB\xBFVMKO ISO\nE &Eps;\n");
  dir.Folder("sub.asc");
  EntityConv set;
  set.LoadFol(dir.Item());
  EXPECT_EQ(set.ConvNames, (Array<String>{"", "Greek", "a.b", "bom", "greek"}));
  // Lookup ignores case, so "GREEK" finds the later-loaded greek, which maps &Alpha; to C.
  EXPECT_EQ(set.GetConv("GREEK")->EntityToNative("&Alpha;"), "C");  // loaded later wins
  EXPECT_EQ(set.GetConv("bom")->EntityToNative("&Eps;"), "E");
  // For the same reason, "Greek" returns the greek map at index 4, not the Greek map at index 1.
  EXPECT_EQ(set.GetNumOfConv(set.GetConv("Greek")), 4);
  EXPECT_EQ(set.GetNumOfConv(set.Convs[1]), 1);

  // Loading a folder replaces the whole set, so an empty folder leaves only the nil conversion.
  set.LoadFol(dir.Item("sub.asc"));  // an empty folder: only the nil conversion
  EXPECT_EQ(set.Convs.Count(), 1);
}

// The maps in the shipped Entities folder convert in both directions.
TEST_F(EntityMaps, ShippedMapsConvertBothWays) {
  EntityConv set;
  set.LoadFol(New<FileRef>(ARBOLET_DATA_DIR "/Entities"));
  ASSERT_EQ(set.ConvNames,
            (Array<String>{"", "XHTML Latin 1", "XHTML Markup and Typography", "XHTML Symbols"}));
  auto latin = set.GetConv("XHTML Latin 1");
  EXPECT_EQ(latin->NativeToEntity("caf\xC3\xA9 \xC2\xA0<"), "caf&eacute; &nbsp;&lt;");
  EXPECT_EQ(latin->EntityToNative("&eacute;&#233;&yuml;"), "\xC3\xA9\xC3\xA9\xC3\xBF");
  auto special = set.GetConv("XHTML Markup and Typography");
  EXPECT_EQ(special->NativeToEntity("\"\xE2\x82\xAC\" & '"), "\"&euro;\" &amp; '");
  EXPECT_EQ(special->EntityToNative("&quot;&euro;&amp;&lt;&apos;"), "\"\xE2\x82\xAC&<'");
  auto symbols = set.GetConv("XHTML Symbols");
  EXPECT_EQ(symbols->EntityToNative("&alpha;&rArr;&diams;"), "\xCE\xB1\xE2\x87\x92\xE2\x99\xA6");
  EXPECT_EQ(symbols->NativeToEntity("\xCE\xB1"), "&alpha;");
}

}  // namespace
