// The holder file: its exact layout, reading rules, damaged files and file names.
#include <gtest/gtest.h>

#include "HoldersTestSupport.h"
#include "services/HolderFileNames.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/TextFilters.h"

using namespace holderstest;

namespace {

// Builds a named list holding the given strings in order.
NamedListRef List(const String& name, std::initializer_list<const char*> items) {
  auto list = New<NamedList>(name);
  for (const char* s : items) list->Append(Tessel(s));
  return list;
}

// Renders one group from two parallel lists, sources and names, which HolderFile::Render takes in
// that order. current names the current group.
String Render(const String& group, std::initializer_list<const char*> names,
              std::initializer_list<const char*> sources, const String& current) {
  Array<NamedListRef> src, nm;
  src.Append(List(group, sources));
  nm.Append(List(group, names));
  return HolderFile::Render(src, nm, Tessel(current)).ToString();
}

// The expected root line and hidden marker line for a file whose only and current group is
// Default. Every line ends in CR.
const String kRootDefault = "<arboletctagroot version=\"1.1\" groupable=\"true\" CurrGroup=\"Default\">\r";
const String kMarkerDefault =
    "   <CustTagRoot invisible=\"true\" name=\"Use Arbolet 1.03 or higher for this ctag file!\" "
    "group=\"Default\"/>\r";

}  // namespace

// The suffix test matches ".ctg" case-sensitively at the end, so "Notes.CTG" is not a holder file.
// The display name is cut at ".ctg": "Old.ctg.bak" gives "Old" and ".ctg" gives "". A null file
// gives false and "".
TEST(HolderFileNamesTest, SuffixAndDisplayName) {
  struct Case {
    const char* name;
    bool holder;
    const char* display;
  } cases[] = {
      {"Tags.ctg", true, "Tags"}, {"Notes.CTG", false, "Notes.CTG"}, {"Old.ctg.bak", false, "Old"},
      {"a.ctg.ctg", true, "a"},   {"plain", false, "plain"},         {".ctg", true, ""},
  };
  for (const Case& c : cases) {
    auto file = New<FileRef>(String("/tmp/") + c.name);
    EXPECT_EQ(HolderFileNames::IsCustomTagFile(file), c.holder) << c.name;
    EXPECT_EQ(HolderFileNames::ctfFileName(file), c.display) << c.name;
  }
  EXPECT_EQ(HolderFileNames::ctfFileName(nullptr), "");
  EXPECT_FALSE(HolderFileNames::IsCustomTagFile(nullptr));
}

TEST(HolderFileTest, WritesTheExactLayout) {
  EXPECT_EQ(Render("Default", {"p"}, {"<p>x</p>"}, "Default"),
            kRootDefault + kMarkerDefault +
                "   <CustTagRoot name=\"p\" group=\"Default\"><p>x</p>\r   </CustTagRoot>\r" +
                "</arboletctagroot>");
  // Each case only checks that its item line or lines appear somewhere in the rendering. This
  // leaves the header and marker to the exact comparison above.
  struct Case {
    const char* why;
    String group, name, source, current, item;  // item: the line(s) between marker and end
  } cases[] = {
      {"escaped name, bare current group", "Default", "A&B", "t", "A&B",
       "   <CustTagRoot name=\"A&amp;B\" group=\"Default\">t</CustTagRoot>\r"},
      {"LF and CR LF become CR", "Default", "n", "<a>\n<b/>\r\n</a>", "Default",
       "   <CustTagRoot name=\"n\" group=\"Default\"><a>\r<b/>\r</a>\r   </CustTagRoot>\r"},
      {"comment on its own line", "Default", "c", "<!-- x -->", "Default",
       "   <CustTagRoot name=\"c\" group=\"Default\">\r      <!-- x -->\r   </CustTagRoot>\r"},
      {"empty source", "Default", "e", "", "Default", "   <CustTagRoot name=\"e\" group=\"Default\"/>\r"},
  };
  for (const Case& c : cases) {
    Array<NamedListRef> src, nm;
    src.Append(List(c.group, {c.source.c_str()}));
    nm.Append(List(c.group, {c.name.c_str()}));
    const String text = HolderFile::Render(src, nm, Tessel(c.current)).ToString();
    EXPECT_NE(text.find(c.item), String::npos) << c.why << "\n" << text;
  }
  // A group name with a double quote goes between single quotes, unchanged.
  const String quoted = Render("say \"hi\"", {}, {}, "x");
  EXPECT_NE(quoted.find("group='say \"hi\"'/>"), String::npos) << quoted;
  // A current group with "<" is escaped so that the file still parses.
  const String lt = Render("a<b", {}, {}, "a<b");
  // ParseXMLSource must accept the rendering, which shows the "<" in the current group was
  // escaped.
  MarkupNodeRef doc;
  EXPECT_TRUE(XmlText::ParseXMLSource(Tessel(lt), doc)) << lt;
  if (doc) doc->Dispose();
}

// The fixture's bytes are copied to a temporary file so that saving cannot change the fixture.
TEST(HolderFileTest, ReadAndWriteRoundTripWithTheSavingLineEnds) {
  TempFolder tmp;
  const String original = ReadBytes(Fixture("two-groups.ctg"));
  auto file = tmp.Item("two-groups.ctg");
  WriteBytes(file->NativePath(), original);
  auto win = NewWindow<PaletteWindow>();
  ASSERT_EQ(Load(win->palette, file), "");
  auto& p = *win->palette;
  // The file holds three groups, all of which are counted as stored in the file, and loading
  // leaves nothing changed.
  ASSERT_EQ(p.Names.Count(), 3);
  EXPECT_EQ(p.CurrentGroupName(), "Tables");
  EXPECT_EQ(p.GetItem("Default", "A&B"), "plain &amp; text");
  EXPECT_EQ(p.NGroupInFile, 3);
  EXPECT_FALSE(p.Changed);
  p.Save();
  // Written with the line ends of the saving preference (LF), and read back the same.
  const String written = ReadBytes(file->NativePath());
  // The saved text equals the original with its line ends replaced by LF. A second load and save
  // must then write identical bytes.
  EXPECT_EQ(written, ReplaceLineEndings(original, "\n"));
  auto again = NewWindow<PaletteWindow>();
  ASSERT_EQ(Load(again->palette, file), "");
  EXPECT_EQ(again->palette->GetItem("Default", "A&B"), "plain &amp; text");
  EXPECT_EQ(again->palette->CurrentGroupName(), "Tables");
  again->palette->Save();
  EXPECT_EQ(ReadBytes(file->NativePath()), written);
  again->Close();
  win->Close();
}

TEST(HolderFileTest, LaxFilesLoadByTheReadingRules) {
  auto win = NewWindow<PaletteWindow>();
  auto& p = *win->palette;
  ASSERT_EQ(Load(win->palette, New<FileRef>(Fixture("lax.ctg"))), "");
  // A first, then C (named by a non-marker), Default (item without group), B (current only).
  ASSERT_EQ(p.Names.Count(), 4);
  EXPECT_EQ(p.Names[0]->Name.ToString(), "A");
  EXPECT_EQ(p.Names[1]->Name.ToString(), "C");
  EXPECT_EQ(p.Names[2]->Name.ToString(), "Default");
  EXPECT_EQ(p.Names[3]->Name.ToString(), "B");
  EXPECT_EQ(p.CurrentGroupName(), "B");
  // The lax file stores no group the way the round-trip fixture does, so none is counted as in the
  // file.
  EXPECT_EQ(p.NGroupInFile, 0);
  // Group A keeps two items: its nameless and empty entries were dropped while reading.
  ASSERT_EQ(p.Names[0]->Ubound(), 1);  // nameless and empty items are dropped
  EXPECT_EQ(p.Names[0]->Data[0].ToString(), "one");
  EXPECT_EQ(p.Names[0]->Data[1].ToString(), "two");
  EXPECT_EQ(p.Names[1]->Ubound(), -1);
  EXPECT_EQ(p.Names[3]->Ubound(), -1);
  win->Close();
}

// Each damaged file must be refused with its own message. "<missing>" leaves the file unwritten,
// and 100,000 "<" characters must be refused as corrupt.
TEST(HolderFileTest, DamagedFilesAreRefusedWithTheirMessage) {
  TempFolder tmp;
  struct Case {
    const char* name;
    String bytes;  // "<missing>" leaves the file out
    const char* message;
  } cases[] = {
      {"missing.ctg", "<missing>", HolderFile::kCantRead},
      {"broken.ctg", "<arboletctagroot><CustTagRoot name='x'><p></CustTagRoot></arboletctagroot>",
       HolderFile::kCorrupt},
      {"binary.ctg", String("\x00\xff\xfe<\x01", 5), HolderFile::kCorrupt},
      {"case.ctg", "<ARBOLETCTAGROOT/>", HolderFile::kInvalid},
      {"other.ctg", "<html><arboletctagroot/></html>", HolderFile::kInvalid},
      {"deep.ctg", String(100000, '<'), HolderFile::kCorrupt},
  };
  for (const Case& c : cases) {
    auto file = tmp.Item(c.name);
    // The sentinel check keeps the "missing" case from writing anything.
    if (c.bytes != "<missing>") WriteBytes(file->NativePath(), c.bytes);
    EXPECT_EQ(HolderFile::Read(file).message, c.message) << c.name;
  }
  // A folder is not a holder file.
  EXPECT_EQ(HolderFile::Read(New<FileRef>(tmp.path)).message, HolderFile::kCantRead);
}

// An item nested 200,000 levels deep may either load or be refused as corrupt; both outcomes pass.
// If it loads, the item's text must be empty.
TEST(HolderFileTest, DeeplyNestedItemsLoadOrAreRefused) {
  ScriptedDialogs dialogs;
  TempFolder tmp;
  auto file = tmp.Item("deep.ctg");
  const int depth = 200000;
  String deep = "<arboletctagroot><CustTagRoot name=\"deep\" group=\"A\">";
  for (int i = 0; i < depth; ++i) deep += "<a>";
  for (int i = 0; i < depth; ++i) deep += "</a>";
  WriteBytes(file->NativePath(), deep + "</CustTagRoot></arboletctagroot>");
  auto win = NewWindow<PaletteWindow>();
  const String message = Load(win->palette, file);
  EXPECT_TRUE(message.empty() || message == HolderFile::kCorrupt) << message;
  // A small file whose item would render to gigabytes of indentation: the item is not shown.
  if (message.empty()) EXPECT_EQ(win->palette->GetItem("A", "deep"), "");
  win->Close();
}

// A zero-byte file loads as one empty Default group with nothing changed.
TEST(HolderFileTest, EmptyFileIsAnEmptyHolderLeftAsItIsOnClose) {
  TempFolder tmp;
  auto file = tmp.Item("Empty.ctg");
  WriteBytes(file->NativePath(), "");
  auto win = NewWindow<PaletteWindow>();
  auto& p = *win->palette;
  ASSERT_EQ(Load(win->palette, file), "");
  ASSERT_EQ(p.Names.Count(), 1);
  EXPECT_EQ(p.CurrentGroupName(), "Default");
  EXPECT_FALSE(p.Changed);
  // The current group "Default" differs from the empty stored one, but nothing was edited:
  // closing writes nothing. A save writes the group.
  EXPECT_FALSE(p.CancelClose());
  EXPECT_EQ(ReadBytes(file->NativePath()), "");
  p.Save();
  // An explicit Save writes the header, marker and end with LF line ends.
  EXPECT_EQ(ReadBytes(file->NativePath()),
            ReplaceLineEndings(kRootDefault + kMarkerDefault + "</arboletctagroot>", "\n"));
  win->Close();
}

// Saving into a folder that does not exist must fail, leave Changed set so the new group is kept,
// and show the write-error message.
TEST(HolderFileTest, FailedWriteSaysSoAndKeepsChanges) {
  ScriptedDialogs dialogs;
  auto win = NewWindow<PaletteWindow>();
  auto& p = *win->palette;
  ASSERT_EQ(Load(win->palette, New<FileRef>(Fixture("lax.ctg"))), "");
  p.File = New<FileRef>("/nonexistent-folder/x.ctg");
  p.CreateGroup("New");
  ASSERT_TRUE(p.Changed);
  p.Save();
  EXPECT_TRUE(p.Changed);
  ASSERT_FALSE(dialogs.requests.empty());
  EXPECT_EQ(dialogs.requests.back().message, HolderFile::kWriteError);
  win->Close();
}
