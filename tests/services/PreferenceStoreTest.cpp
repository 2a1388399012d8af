// The preference store: key escaping, the value forms, the file (reading, damaged files,
// safe writing) and window frames.
#include <sys/stat.h>

#include "AppTestSupport.h"
#include "services/PreferenceStore.h"
#include "services/WindowFrames.h"
#include "services/AppFileTypes.h"
#include "platform/gui/Window.h"
#include "platform/bytes/Tessel.h"

namespace apptest {
namespace {

using namespace EncodingServices;
using namespace PreferenceStore;
using namespace WindowFrames;

class PreferenceStoreTest : public AppTest {
 protected:
  // Writes the store to the file and starts again from the file.
  void Restart() {
    WritePrefFile();
    InitXMLPrefs("Arbolet");
  }
  String Rendered() { return prefsXML->RenderWhiteLoose().ToString(); }
  static bool IsUTF8(const String& bytes) {
    Tessel t(bytes);
    t.SetUTF(8);
    return t.Verify() == 0;
  }
};

struct EscapeCase {
  const char* key;
  const char* name;
};

TEST_F(PreferenceStoreTest, KeysBecomeNamesThatSurviveTheFileAndComeBack) {
  const EscapeCase cases[] = {
      {"textcolor", "textcolor"},
      {"My Tags.ctg", "My&amp;#x20;Tags.ctg"},
      {"a\tb\nc\rd", "a&amp;#x9;b&amp;#xA;c&amp;#xD;d"},
      {"a&b<c>", "a&amp;b&lt;c&gt;"},
      {"1 tags.ctg", "&amp;#x31;&amp;#x20;tags.ctg"},
      {"a\"b.ctg", "a&amp;#x22;b.ctg"},
      {"x=y.ctg", "x&amp;#x3D;y.ctg"},
      {"a/", "a&amp;#x2F;"},
      {"!x", "&amp;#x21;x"},
      {"a&#x20;b", "a&amp;&amp;#x23;x20&amp;#x3B;b"},
      {"caf\xC3\xA9.ctg", "caf\xC3\xA9.ctg"},
      {"caf\xE9.ctg", "caf&amp;#xDCE9;.ctg"},
  };
  InitXMLPrefs("Arbolet");
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(PrefEscapeXMLName(c.key), c.name);
    EXPECT_EQ(PrefUnEscapeXMLName(c.name), c.key);
    SetPrefString(c.key, "v");
  }
  Restart();
  EXPECT_FALSE(PrefsIsNew);
  EXPECT_TRUE(IsUTF8(ReadBytes(PrefPath())));
  EXPECT_NE(ReadBytes(PrefPath()).find("<My&amp;#x20;Tags.ctg>v</My&amp;#x20;Tags.ctg>"), String::npos);
  for (const EscapeCase& c : cases) EXPECT_EQ(GetPrefString(c.key), "v") << c.key;
  EXPECT_EQ(prefsXML->UboundChild(), static_cast<Integer>(std::size(cases)) - 1);
}

TEST_F(PreferenceStoreTest, TextValuesComeBackFromTheFile) {
  InitXMLPrefs("Arbolet");
  SetPrefString("markup", "a < b && c > d");
  SetPrefString("latin1", "/home/u/caf\xE9.xml");
  SetPrefString("literal", "&#xDCE9; &amp;");
  EXPECT_NE(Rendered().find("<markup>a &lt; b &amp;&amp; c &gt; d</markup>"), String::npos);
  Restart();
  EXPECT_FALSE(PrefsIsNew);
  EXPECT_TRUE(IsUTF8(ReadBytes(PrefPath())));
  EXPECT_EQ(GetPrefString("markup"), "a < b && c > d");
  EXPECT_EQ(GetPrefString("latin1"), "/home/u/caf\xE9.xml");
  EXPECT_EQ(GetPrefString("literal"), "&#xDCE9; &amp;");
}

TEST_F(PreferenceStoreTest, BooleansAndIntegersReadFromText) {
  const std::pair<const char*, bool> booleans[] = {{"true", true}, {"TRUE", true}, {"True", true},
                                                   {"yes", false}, {"1", false},   {"", false}};
  for (const auto& [text, expected] : booleans) {
    SetPrefString("b", text);
    EXPECT_EQ(GetPrefBoolean("b"), expected) << text;
  }
  EXPECT_FALSE(GetPrefBoolean("missingBoolean"));
  SetPrefInteger("n", -1);
  EXPECT_EQ(GetPrefString("n"), "-1");
  EXPECT_EQ(GetPrefInteger("n"), -1);
  SetPrefString("n", "1e3");
  EXPECT_EQ(GetPrefInteger("n"), 1000);
  EXPECT_EQ(GetPrefInteger("missingInteger"), 0);
  EXPECT_TRUE(PrefExists("missingInteger"));
  EXPECT_NE(Rendered().find("<missingInteger/>"), String::npos);
}

TEST_F(PreferenceStoreTest, ColoursAreThreeChildrenAndAMissingColourIsNotCreated) {
  EXPECT_EQ(GetPrefCol("nocolour", RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(GetPrefCol("nocolour"), RGB(0, 0, 0));
  EXPECT_FALSE(PrefExists("nocolour"));

  SetPrefCol("c", RGB(61, 128, 223));
  EXPECT_EQ(Rendered(), "<c>\r   <red>61</red>\r   <green>128</green>\r   <blue>223</blue>\r</c>");
  EXPECT_EQ(GetPrefCol("c"), RGB(61, 128, 223));

  SetChildPrefInteger("onlyred", "red", 200);
  EXPECT_EQ(GetPrefCol("onlyred"), RGB(200, 0, 0));
  EXPECT_TRUE(GetPrefXML("onlyred")->ElementGet("green"));
  EXPECT_TRUE(GetPrefXML("onlyred")->ElementGet("blue"));
}

TEST_F(PreferenceStoreTest, KeysKeepTheirOrderAndTheLastOfTwoEqualNamesIsUsed) {
  WriteBytes(PrefPath(), "<a>1</a>\r<b>x</b>\r<a>2</a>");
  InitXMLPrefs("Arbolet");
  EXPECT_EQ(GetPrefString("a"), "2");
  SetPrefString("a", "3");
  SetPrefString("b", "y");
  GetPrefString("new");
  EXPECT_EQ(Rendered(), "<a>1</a>\r<b>y</b>\r<a>3</a>\r<new/>");
}

TEST_F(PreferenceStoreTest, MissingOrEmptyFileStartsNewWithoutAQuestion) {
  InitXMLPrefs("Arbolet");
  EXPECT_TRUE(PrefsIsNew);
  WriteBytes(PrefPath(), "");
  InitXMLPrefs("Arbolet");
  EXPECT_TRUE(PrefsIsNew);
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(PreferenceStoreTest, DamagedFileIsCopiedAwayAndTheStoreStartsEmpty) {
  const String damaged = "<textcolor>\r   <red>1</red>\r</textcolor>\r<broken>";
  WriteBytes(PrefPath(), damaged);
  WriteBytes(DesktopDir() / "Arbolet prefs (corrupt)", "an earlier copy");
  dialogs.Queue(DialogAnswer::Button(1));
  InitXMLPrefs("Arbolet");

  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].message, kCorruptPrefsQuestion);
  EXPECT_EQ(runtime.beeps, 1);
  EXPECT_TRUE(PrefsIsNew);
  EXPECT_EQ(prefsXML->UboundChild(), -1);
  EXPECT_EQ(ReadBytes(PrefPath()), damaged);
  EXPECT_EQ(ReadBytes(DesktopDir() / "Arbolet prefs (corrupt)"), "an earlier copy");
  EXPECT_EQ(ReadBytes(DesktopDir() / "Arbolet prefs (corrupt) 2"), damaged);

  // Answering No leaves no copy; the store starts empty all the same.
  std::filesystem::remove_all(DesktopDir());
  std::filesystem::create_directories(DesktopDir());
  dialogs.Queue(DialogAnswer::Button(2));
  InitXMLPrefs("Arbolet");
  EXPECT_TRUE(PrefsIsNew);
  EXPECT_TRUE(std::filesystem::is_empty(DesktopDir()));
  EXPECT_EQ(ReadBytes(PrefPath()), damaged);
}

// The file holds its keys inside one root element, with LF line ends; files of older
// versions (keys at the top level, CR line ends), files of this one and files written by
// hand (an XML declaration, a comment or a document type declaration before the root, a
// comment after it) read the same, and are written back as one root element.
TEST_F(PreferenceStoreTest, TheFileHasOneRootElementAndLFAndOlderFilesStillRead) {
  const String written =
      "<arbolet-preferences>\n   <a>1</a>\n   <c>\n      <red>2</red>\n   </c>\n"
      "   <arbolet-preferences>x</arbolet-preferences>\n</arbolet-preferences>\n";
  const String older = "<a>1</a>\n<c><red>2</red></c><arbolet-preferences>x</arbolet-preferences>\n";
  const String files[] = {
      "<a>1</a>\r<c>\r   <red>2</red>\r</c>\r<arbolet-preferences>x</arbolet-preferences>",
      older,
      written,
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + written,
      "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n" + written,
      "<!-- my settings -->\n" + written,
      "<?xml version=\"1.0\"?>\n<!DOCTYPE arbolet-preferences>\n" + written + "<!-- the end -->\n",
      "<?xml version=\"1.0\"?>\n" + older,
  };
  for (const String& file : files) {
    SCOPED_TRACE(file);
    WriteBytes(PrefPath(), file);
    InitXMLPrefs("Arbolet");
    EXPECT_FALSE(PrefsIsNew);
    EXPECT_EQ(GetPrefString("a"), "1");
    EXPECT_EQ(GetChildPrefInteger("c", "red"), 2);
    EXPECT_EQ(GetPrefString("arbolet-preferences"), "x");  // a key of that name is only a key
    EXPECT_EQ(prefsXML->UboundChild(), 2);
    WritePrefFile();
    EXPECT_EQ(ReadBytes(PrefPath()), written);
  }
  // An empty store is an empty root, which reads back as no keys.
  WriteBytes(PrefPath(), "<arbolet-preferences>\n</arbolet-preferences>\n");
  InitXMLPrefs("Arbolet");
  EXPECT_FALSE(PrefsIsNew);
  EXPECT_EQ(prefsXML->UboundChild(), -1);
  WritePrefFile();
  EXPECT_EQ(ReadBytes(PrefPath()), "<arbolet-preferences>\n</arbolet-preferences>\n");
}

// A file written by hand that holds more than one root's keys (a second root, a key or text
// after the root's end, a key before the root) is not read whole: the root's keys are read
// (the first root's), the file is offered for rescue as a damaged one is, and the write holds
// those keys in one root, nothing nested.
TEST_F(PreferenceStoreTest, AFileWithMoreThanOneRootKeepsTheFirstRootsKeysAndAsks) {
  const String first = "<arbolet-preferences>\n   <a>1</a>\n</arbolet-preferences>\n";
  const String files[] = {
      first + "<arbolet-preferences>\n   <a>2</a>\n   <b>x</b>\n</arbolet-preferences>\n",
      first + "<b>x</b>\n",
      first + "b = x\n",
      "<?xml version=\"1.0\"?>\n<!-- mine -->\n" + first + "<!-- more -->\n<arbolet-preferences/>\n",
      "<b>x</b>\n" + first,
      "<?xml version=\"1.0\"?>\n<b>x</b>\n<arbolet-preferences>y</arbolet-preferences>\n" + first + "<b>z</b>\n",
      "<b>x</b>\n" + first + "<arbolet-preferences>\n   <a>2</a>\n</arbolet-preferences>\n",
  };
  for (const String& file : files) {
    SCOPED_TRACE(file);
    std::filesystem::remove_all(DesktopDir());
    std::filesystem::create_directories(DesktopDir());
    WriteBytes(PrefPath(), file);
    dialogs.requests.clear();
    dialogs.Queue(DialogAnswer::Button(1));
    InitXMLPrefs("Arbolet");
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].message, kCorruptPrefsQuestion);
    EXPECT_FALSE(PrefsIsNew);
    EXPECT_EQ(GetPrefString("a"), "1");
    EXPECT_FALSE(PrefExists("b"));
    EXPECT_FALSE(PrefExists("arbolet-preferences"));
    EXPECT_EQ(ReadBytes(DesktopDir() / "Arbolet prefs (corrupt)"), file);
    WritePrefFile();
    EXPECT_EQ(ReadBytes(PrefPath()), first);
  }
}

TEST_F(PreferenceStoreTest, WritingReplacesTheFileThroughASibling) {
  WriteBytes(PrefPath(), "<old>1</old>");
  InitXMLPrefs("Arbolet");
  // A second name for the old file keeps the old bytes only when the new ones went to a
  // new file that was then renamed into place.
  std::filesystem::create_hard_link(PrefPath(), ConfigDir() / "link");
  SetPrefString("old", "2");
  WritePrefFile();
  EXPECT_EQ(ReadBytes(PrefPath()), "<arbolet-preferences>\n   <old>2</old>\n</arbolet-preferences>\n");
  EXPECT_EQ(ReadBytes(ConfigDir() / "link"), "<old>1</old>");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ConfigDir()), {}), 2);
}

TEST_F(PreferenceStoreTest, ANewFileGetsThePreferenceCodes) {
  AppFileTypes::RegisterFileTypes();
  InitXMLPrefs("Arbolet");
  WritePrefFile();
  Ref<FileRef> file = New<FileRef>(PrefPath().string());
  if (!file->SetMacCreator(file->MacCreator())) GTEST_SKIP() << "this file system keeps no type codes";
  EXPECT_EQ(file->MacType(), "pref");
  EXPECT_EQ(file->MacCreator(), "Vmko");
}

TEST_F(PreferenceStoreTest, UnwritableFileIsReportedOnceAndThenLeftAlone) {
  InitXMLPrefs("Arbolet");
  std::filesystem::create_directories(PrefPath());  // a folder where the file should go
  WritePrefFile();
  ASSERT_EQ(runtime.messages.size(), 1u);
  EXPECT_EQ(runtime.messages[0], String(kCantWritePrefs) + "Arbolet");
  EXPECT_EQ(runtime.beeps, 1);
  EXPECT_FALSE(prefFile);
  WritePrefFile();
  EXPECT_EQ(runtime.messages.size(), 1u);
}

struct FrameCase {
  const char* what;
  PrefWindowFrame stored;  // Width 0 stores nothing
  Boolean sizeOnly;
  PrefWindowFrame before;
  Integer left, top, width, height;
};

TEST_F(PreferenceStoreTest, WindowFramesAreRestoredWithinTheirLimits) {
  toolBarBottom = 86;
  const PrefWindowFrame plain{20, 100, 300, 200, 100, 100, 800, 600};
  const FrameCase cases[] = {
      {"stored frame", {40, 120, 500, 400}, false, plain, 40, 120, 500, 400},
      {"size only", {40, 120, 500, 400}, true, plain, 20, 100, 500, 400},
      {"size only, window off the edges",
       {40, 120, 500, 400},
       true,
       {2, 10, 300, 200, 100, 100, 800, 600},
       5,
       86,
       500,
       400},
      {"stored left 3 and top 50", {3, 50, 500, 400}, false, plain, 5, 86, 500, 400},
      {"stored width 0", {40, 120, 0, 400}, false, plain, 40, 120, 300, 200},
      {"beyond the limits", {40, 120, 5000, 50}, false, plain, 40, 120, 800, 100},
      {"nothing stored", {0, 0, 0, 0}, false, plain, 20, 100, 300, 200},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.what);
    prefsXML->DeleteProgeny();
    if (c.stored.Left || c.stored.Width) StorePrefWinPos("win", c.stored);
    PrefWindowFrame frame = c.before;
    RestoreWindowFrame("win", frame, c.sizeOnly);
    EXPECT_EQ(frame.Left, c.left);
    EXPECT_EQ(frame.Top, c.top);
    EXPECT_EQ(frame.Width, c.width);
    EXPECT_EQ(frame.Height, c.height);
  }
  // Restoring a window never seen before leaves an empty element for its key.
  EXPECT_TRUE(GetPrefXML("windowpositions")->ElementGet("win"));
}

TEST_F(PreferenceStoreTest, AWindowStoresAndRestoresItsFrame) {
  Ref<Window> window = New<Window>();
  window->SetBounds(50, 150, 320, 240);
  StorePrefWinPos("My Tags.ctg", window);
  EXPECT_EQ(
      Rendered(),
      "<windowpositions>\r   <My&amp;#x20;Tags.ctg>\r      <left>50</left>\r      <top>150</top>\r"
      "      <width>320</width>\r      <height>240</height>\r   </My&amp;#x20;Tags.ctg>\r</windowpositions>");
  window->SetBounds(5, 90, 200, 200);
  RestoreWindowFrame("My Tags.ctg", window, false);
  EXPECT_EQ(window->Left(), 50);
  EXPECT_EQ(window->Top(), 150);
  EXPECT_EQ(window->Width(), 320);
  EXPECT_EQ(window->Height(), 240);
}

TEST_F(PreferenceStoreTest, SaveLinesAreClampedWhenUsed) {
  SetPrefSaveLines(7);
  EXPECT_EQ(lPrefSaveLines, 7);
  EXPECT_EQ(PrefSaveLines(), 2);
  EXPECT_EQ(lPrefSaveLines, 2);
  SetPrefSaveLines(-3);
  EXPECT_EQ(PrefSaveLines(), 0);
}

}  // namespace
}  // namespace apptest
