// Loading every setting at start and storing it back at quit.
#include <algorithm>
#include <utility>

#include "AppTestSupport.h"
#include "services/PreferenceStore.h"
#include "services/Settings.h"
#include "services/Numbers.h"
#include "services/EditorAppCore.h"
#include "validation/DtdResolver.h"
#include "platform/gui/Fonts.h"
#include "platform/runtime/TextEncoding.h"
#include "text/EncodingCatalog.h"
#include "text/Files.h"

namespace apptest {
namespace {

using namespace EncodingServices;
using namespace Numbers;
using namespace PreferenceStore;
using namespace Settings;

class SettingsTest : public AppTest {
 protected:
  // Start-up: the store, then the settings.
  void Start(const String& fileBytes) {
    WriteBytes(PrefPath(), fileBytes);
    Start();
  }
  void Start() {
    InitXMLPrefs(EditorAppCore::kPrefFileName);
    EditorAppCore::ReadPrefFile();
  }
  // What the owners of the three lists read after the settings.
  static void LoadListsAsTheirOwnersDo() {
    MarkupNodeRef recent = GetPrefXML("recentfiles");
    for (Integer i = 0; i <= recent->UboundChild(); ++i)
      EditorAppCore::RecentFiles.Append(New<FileRef>(GetPrefXMLVal(recent->XMLChild(i))));
    MarkupNodeRef holders = GetPrefXML("openctags");
    for (Integer i = holders->UboundChild(); i >= 0; --i)
      EditorAppCore::OpenTagHolders.Append(GetPrefXMLVal(holders->XMLChild(i)));
    MarkupNodeRef matches = GetPrefXML("DTDMatches");
    DtdResolver::MatchTable rows;
    for (Integer i = 0; i <= matches->UboundChild(); ++i) {
      rows.identifiers.Append(GetPrefXMLVal(matches->XMLChild(i)->ElementGet("dtd")));
      rows.files.Append(GetPrefXMLVal(matches->XMLChild(i)->ElementGet("file")));
    }
    DtdResolver::SetMatches(std::move(rows));
  }
  static std::vector<String> KeyNames() {
    std::vector<String> names;
    for (Integer i = 0; i <= prefsXML->UboundChild(); ++i)
      names.push_back(prefsXML->XMLChild(i)->Text.ToString());
    return names;
  }
  static String MacRomanName() { return EncodingCatalog::Get(Encodings::MacRoman())->Name(); }
  // A file of the older layout (keys at the top level, CR line ends; the fixtures) in the
  // layout written now: one root element around the keys, one level in, LF line ends.
  static String CurrentLayout(const String& older) {
    String out = "<arbolet-preferences>\n";
    for (std::size_t start = 0; start <= older.size();) {
      const std::size_t end = std::min(older.find('\r', start), older.size());
      out += "   " + older.substr(start, end - start) + "\n";
      start = end + 1;
    }
    return out + "</arbolet-preferences>\n";
  }
};

TEST_F(SettingsTest, FirstStartTakesTheDefaultsAndWritesThemAtQuit) {
  Start();
  EXPECT_TRUE(EditorAppCore::PrefsRead);
  EXPECT_FALSE(std::filesystem::exists(PrefPath()));  // not before quit
  // This desktop's defaults: its monospace font at its usual size, typing that types,
  // UTF-8, LF, a deeper undo, nothing made at start-up.
  EXPECT_EQ(MainTextFont, SystemFixedFontName());
  EXPECT_FALSE(MainTextFont.empty());
  EXPECT_EQ(MainTextSize, SystemFixedFontSize());
  EXPECT_GE(MainTextSize, 10);
  EXPECT_FALSE(MainMapTyping);
  EXPECT_EQ(MaxXMLUndos, 50);
  EXPECT_EQ(EditorAppCore::OnStartUp, 0);
  EXPECT_EQ(cListDarkBlue, RGB(61, 128, 223));
  EXPECT_EQ(EditorAppCore::MaxRMenuSize, 15);
  EXPECT_EQ(lPrefSaveLines, 1);
  EXPECT_TRUE(StyleSourceEditor);
  EXPECT_EQ(EncodingStuff::AssumedUTFIn, EncodingCatalog::UTF8());
  EditorAppCore::WritePrefs();
  // The fixture holds the older layout of the file; the values above are this desktop's.
  String expected = Fixture("defaults.prf");
  const auto replace = [&](const String& from, const String& to) {
    const std::size_t at = expected.find(from);
    ASSERT_NE(at, String::npos) << from;
    expected.replace(at, from.size(), to);
  };
  replace("<textfont>Monaco</textfont>", "<textfont>" + SystemFixedFontName() + "</textfont>");
  replace("<textsize>9</textsize>", "<textsize>" + IntStr(SystemFixedFontSize()) + "</textsize>");
  replace("<maptyping>true</maptyping>", "<maptyping>false</maptyping>");
  replace("<maxundos>5</maxundos>", "<maxundos>50</maxundos>");
  replace("<defenc>Mac Roman (MACINTOSH)</defenc>",
          "<defenc>" + EncodingCatalog::UTF8()->Name() + "</defenc>");
  replace("<Lines>1</Lines>", "<Lines>1</Lines>\r<CanSaveNonUTF8>true</CanSaveNonUTF8>");
  EXPECT_EQ(ReadBytes(PrefPath()), CurrentLayout(expected));
}

// Every key's value on a first start and when the file lacks it, as the file then holds
// it (a colour as "red,green,blue"). The key-missing file holds two keys, so that neither
// the default colours nor the desktop's font stand in for missing keys.
TEST_F(SettingsTest, EveryKeyTakesItsNewFileAndItsKeyMissingValue) {
  const String font = SystemFixedFontName(), utf8 = EncodingCatalog::UTF8()->Name();
  struct Case {
    const char* key;
    String newFile;
    String keyMissing;
  };
  const Case cases[] = {
      {"textcolor", "0,0,0", "0,0,0"},
      {"textbackcolor", "255,255,255", "0,0,0"},
      {"listseltext", "255,255,255", "1,2,3"},  // in the file
      {"listselline", "61,128,223", "0,0,0"},
      {"listselborder", "125,170,234", "0,0,0"},
      {"listlineodd", "255,255,255", "0,0,0"},
      {"listlineeven", "235,235,255", "0,0,0"},
      {"listtext", "94,58,0", "0,0,0"},
      {"listattrib", "70,70,70", "0,0,0"},
      {"listselattrib", "200,200,200", "0,0,0"},
      {"listdragline", "243,227,6", "0,0,0"},
      {"listselelecol", "255,255,255", "255,255,255"},
      {"listelecol", "0,0,0", "0,0,0"},
      {"droplinecolor", "61,128,223", "0,0,0"},
      {"textattribcol", "120,120,120", "0,0,0"},
      {"textcdatacol", "50,60,0", "0,0,0"},
      {"textcommentcol", "190,0,0", "0,0,0"},
      {"textelementcol", "70,70,235", "0,0,0"},
      {"textexclamcol", "40,40,255", "0,0,0"},
      {"textpicol", "238,140,58", "0,0,0"},
      // The desktop's monospace font at its usual size, not an older desktop's.
      {"textfont", font, font},  // in the file
      {"textsize", IntStr(SystemFixedFontSize()), "0"},
      {"desc", "true", "true"},
      {"viewattrib", "true", "false"},
      {"viewtext", "true", "false"},
      {"ignorewhite", "true", "false"},
      {"hidecomments", "false", "false"},
      {"ViewHideNameSpaces", "false", "false"},
      {"colorsyntax", "true", "false"},
      {"maptyping", "false", "false"},  // typing types the characters; mapping them is a switch
      {"fastdtd", "true", "true"},
      {"openintree", "true", "true"},
      {"treeviewinlineelements", "false", "false"},
      {"selinserted", "true", "false"},
      {"sourceindentistab", "false", "false"},
      {"TreeViewKeepSelection", "true", "false"},
      {"AutoRePosWindows", "true", "false"},
      {"maxundos", "50", "0"},  // a deeper undo than the older five levels
      {"xmlindent", "3", "3"},
      {"rmenusize", "15", "0"},
      {"onstartup", "0", "0"},
      {"defenc", utf8, utf8},  // text of this desktop is UTF-8, not an older desktop's encoding
      {"recentfiles", "", ""},
      {"openctags", "", ""},
      {"DTDMatches", "", ""},
      {"insertwhere", "0", "0"},
      {"ToolTipsEnabled", "true", "false"},
      {"sourceValPeriod", "1000", "0"},
      {"SkipUTF8Val", "false", "false"},
      {"Lines", "1", "1"},  // LF, as this system's text files, not the older CR
      {"CanSaveNonUTF8", "true", "true"},  // documents keep their encoding unless asked
  };
  const auto stored = [](const char* key) {
    if (!GetPrefXML(key)->ElementGet(String("red"))) return GetPrefString(key);
    const Color c = GetPrefCol(key);
    return IntStr(c.Red()) + "," + IntStr(c.Green()) + "," + IntStr(c.Blue());
  };
  Start();
  std::vector<String> keys;
  for (const Case& c : cases) keys.push_back(c.key);
  EXPECT_EQ(KeyNames(), keys);  // a new file holds every key, in this order
  for (const Case& c : cases) EXPECT_EQ(stored(c.key), c.newFile) << c.key << " of a new file";
  Start("<listseltext><red>1</red><green>2</green><blue>3</blue></listseltext>\r<textfont>" + font +
        "</textfont>");
  EditorAppCore::WritePrefs();
  for (const Case& c : cases) EXPECT_EQ(stored(c.key), c.keyMissing) << c.key << " missing";
}

// Numbers that size something are brought into their range when read; a limit that works
// at any value is kept as written.
TEST_F(SettingsTest, NumbersReadFromTheFileKeepToTheirRanges) {
  const struct {
    const char* key;
    const char* value;
    Integer read;
  } cases[] = {
      {"textsize", "-3", 0},   {"textsize", "73", 72},
      {"textsize", "18", 18},  {"xmlindent", "-1", 0},
      {"xmlindent", "7", 6},   {"maxundos", "101", 101},
      {"rmenusize", "-5", -5}, {"sourceValPeriod", "99999", 99999},
  };
  for (const auto& c : cases) {
    Start("<textfont>" + SystemFixedFontName() + "</textfont>\r<" + c.key + ">" + c.value + "</" + c.key +
          ">");
    EditorAppCore::WritePrefs();
    EXPECT_EQ(GetPrefInteger(c.key), c.read) << c.key << " " << c.value;
  }
}

TEST_F(SettingsTest, AFontThisDesktopLacksBecomesItsMonospaceFontAndOldValuesStillRead) {
  // An older file: the Mac's font, size and encoding, map typing on.
  Start(
      "<textfont>Monaco</textfont>\r<textsize>9</textsize>\r<maptyping>true</maptyping>\r"
      "<defenc>" +
      MacRomanName() + "</defenc>\r<maxundos>5</maxundos>");
  EXPECT_EQ(MainTextFont, SystemFixedFontName());
  EXPECT_EQ(MainTextSize, std::max<Integer>(9, SystemFixedFontSize()));
  EXPECT_TRUE(MainMapTyping);
  EXPECT_EQ(EncodingStuff::AssumedUTFIn->Name(), MacRomanName());
  EXPECT_EQ(MaxXMLUndos, 5);
  // An installed font stays, at its size.
  Start("<textfont>" + SystemFixedFontName() + "</textfont>\r<textsize>9</textsize>");
  EXPECT_EQ(MainTextFont, SystemFixedFontName());
  EXPECT_EQ(MainTextSize, 9);
}

TEST_F(SettingsTest, AFileSurvivesStartAndQuitByteForByte) {
  const String original = Fixture("customised.prf");
  Start(original);
  LoadListsAsTheirOwnersDo();
  EXPECT_FALSE(PrefsIsNew);
  EXPECT_EQ(MainTextFont, "DejaVu Sans Mono");
  EXPECT_EQ(MaxXMLUndos, -1);
  EXPECT_EQ(lPrefSaveLines, 2);
  EXPECT_TRUE(EditorAppCore::SkipUTF8Validation);
  EXPECT_FALSE(FastDTDParse);
  EXPECT_EQ(cTextComment, RGB(0, 128, 0));
  EXPECT_EQ(EncodingStuff::AssumedUTFIn->Name(), "ISO Latin1 (ISO-8859-1)");
  ASSERT_EQ(DtdResolver::Matches()->files.Count(), 2);
  EXPECT_EQ(DtdResolver::Matches()->files[1], "caf\xE9.dtd");
  // The older file comes back in the current layout, which survives byte for byte.
  EditorAppCore::WritePrefs();
  EXPECT_EQ(ReadBytes(PrefPath()), CurrentLayout(original));
  Start(CurrentLayout(original));
  EXPECT_EQ(cTextComment, RGB(0, 128, 0));
  EditorAppCore::WritePrefs();
  EXPECT_EQ(ReadBytes(PrefPath()), CurrentLayout(original));
}

TEST_F(SettingsTest, MissingKeysReadTheirDefaultsAndAreAppendedInReadingOrder) {
  Start("<other>1</other>");
  EXPECT_TRUE(FastDTDParse);
  EXPECT_TRUE(OpenFileInTree);
  EXPECT_EQ(SourceViewIndent, 3);
  EXPECT_EQ(cListBlack, RGB(94, 58, 0));  // no colours at all: the defaults
  EXPECT_EQ(MainTextBackColor, RGB(255, 255, 255));
  EXPECT_EQ(MainTextColor, RGB(0, 0, 0));
  EXPECT_EQ(MainTextFont, SystemFixedFontName());
  EXPECT_EQ(lPrefSaveLines, 1);  // LF
  EXPECT_EQ(EncodingStuff::AssumedUTFIn->Name(), EncodingCatalog::UTF8()->Name());
  const std::vector<String> expected = {"other",
                                        "textsize",
                                        "ViewHideNameSpaces",
                                        "sourceValPeriod",
                                        "rmenusize",
                                        "maxundos",
                                        "onstartup",
                                        "textfont",
                                        "ToolTipsEnabled",
                                        "sourceindentistab",
                                        "viewattrib",
                                        "viewtext",
                                        "hidecomments",
                                        "selinserted",
                                        "TreeViewKeepSelection",
                                        "treeviewinlineelements",
                                        "insertwhere",
                                        "colorsyntax",
                                        "ignorewhite",
                                        "maptyping",
                                        "AutoRePosWindows",
                                        "Lines",
                                        "SkipUTF8Val",
                                        "defenc"};
  EXPECT_EQ(KeyNames(), expected);

  Start("<fastdtd/>\r<openintree/>\r<xmlindent/>");
  EXPECT_FALSE(FastDTDParse);
  EXPECT_FALSE(OpenFileInTree);
  EXPECT_EQ(SourceViewIndent, 0);
}

TEST_F(SettingsTest, ListColoursTakeTheDefaultsOnlyWhenAllEightAreBlack) {
  Start(
      "<listseltext>\r   <red>0</red>\r   <green>0</green>\r   <blue>0</blue>\r</listseltext>\r"
      "<listselline>\r   <red>1</red>\r   <green>2</green>\r   <blue>3</blue>\r</listselline>");
  EXPECT_EQ(cListWhiteText, RGB(0, 0, 0));
  EXPECT_EQ(cListDarkBlue, RGB(1, 2, 3));
  EXPECT_EQ(cListWhite, RGB(0, 0, 0));
  EXPECT_EQ(cListSelEle, RGB(255, 255, 255));  // its missing key reads white
  EXPECT_EQ(MainTextBackColor, RGB(0, 0, 0));
}

TEST_F(SettingsTest, ValuesThatAreIgnoredOrClampedAreStoredCorrected) {
  Start("<defenc>No Such Encoding</defenc>\r<Lines>5</Lines>\r<desc>false</desc>");
  EXPECT_EQ(EncodingStuff::AssumedUTFIn->Name(), EncodingCatalog::UTF8()->Name());
  EXPECT_EQ(lPrefSaveLines, 5);
  EXPECT_EQ(PrefSaveLines(), 2);
  EXPECT_TRUE(ShowHelpDescs);
  EditorAppCore::WritePrefs();
  InitXMLPrefs(EditorAppCore::kPrefFileName);
  EXPECT_EQ(GetPrefString("defenc"), EncodingCatalog::UTF8()->Name());
  EXPECT_EQ(GetPrefInteger("Lines"), 2);
  EXPECT_EQ(GetPrefString("desc"), "true");
}

TEST_F(SettingsTest, RecentFilesThatAreGoneAreNotStored) {
  Start();
  const std::filesystem::path kept = UserDataDir() / "kept.xml";
  const std::filesystem::path gone = UserDataDir() / "gone.xml";
  WriteBytes(kept, "<a/>");
  WriteBytes(gone, "<a/>");
  EditorAppCore::RecentFiles.Append(New<FileRef>(gone.string()));
  EditorAppCore::RecentFiles.Append(nullptr);
  EditorAppCore::RecentFiles.Append(New<FileRef>(kept.string()));
  std::filesystem::remove(gone);
  EditorAppCore::WritePrefs();
  const MarkupNodeRef list = GetPrefXML("recentfiles");
  ASSERT_EQ(list->UboundChild(), 0);
  EXPECT_EQ(GetPrefXMLVal(list->XMLChild(0)), kept.string());
  EXPECT_EQ(EditorAppCore::RecentFiles.Count(), 3);
}

TEST_F(SettingsTest, ARunTimeErrorStopsLoadingOrSavingAndKeepsTheFile) {
  const String original = Fixture("customised.prf");
  WriteBytes(PrefPath(), original);
  InitXMLPrefs(EditorAppCore::kPrefFileName);
  const MarkupNodeRef document = prefsXML;
  prefsXML = nullptr;
  EditorAppCore::ReadPrefFile();
  EXPECT_FALSE(EditorAppCore::PrefsRead);
  ASSERT_EQ(runtime.messages.size(), 1u);
  EXPECT_EQ(runtime.messages[0], "NilObject exception A problem reading the pref file occurred.");
  prefsXML = document;
  EditorAppCore::WritePrefs();
  EXPECT_EQ(ReadBytes(PrefPath()), original);

  Start(original);
  DtdResolver::MatchTable uneven = *DtdResolver::Matches();
  uneven.files.Append("only a file name");
  DtdResolver::SetMatches(std::move(uneven));
  EditorAppCore::WritePrefs();
  ASSERT_EQ(runtime.messages.size(), 2u);
  EXPECT_EQ(runtime.messages[1], "OutOfBounds exception A problem writing the pref file occurred.");
  EXPECT_EQ(ReadBytes(PrefPath()), original);
}

}  // namespace
}  // namespace apptest
