// EditorAppCore's settings: the settings the application object keeps, and loading and saving
// every setting through the preference store.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <variant>

#include "services/SystemFlags.h"
#include "services/PreferenceStore.h"
#include "services/Settings.h"
#include "services/EditorAppCore.h"
#include "platform/gui/Fonts.h"
#include "platform/runtime/TextEncoding.h"
#include "text/EncodingServices.h"
#include "text/EncodingCatalog.h"
#include "text/Files.h"
#include "text/PreferenceFile.h"
#include "validation/DtdResolver.h"
#include "validation/ValidatorThread.h"
#include "xml/XmlText.h"

Integer EditorAppCore::MaxRMenuSize = 0;
Integer EditorAppCore::OnStartUp = 0;
Array<Ref<FileRef>> EditorAppCore::RecentFiles;
Array<String> EditorAppCore::OpenTagHolders;
// One match table: the DTD resolution's own, read and written with the preferences here.
Array<String>& EditorAppCore::DTDMatchIdentifier = DtdResolver::DTDMatchIdentifier;
Array<String>& EditorAppCore::DTDMatchFileName = DtdResolver::DTDMatchFileName;
Boolean& EditorAppCore::SkipUTF8Validation = EncodingServices::SkipUTF8Validation;
Boolean EditorAppCore::PrefsRead = false;

const char* const EditorAppCore::kPrefFileName = PreferenceFile::kFileName;

namespace {

using namespace EncodingServices;
using namespace PreferenceStore;
using namespace Settings;
using namespace SystemFlags;

using Target = std::variant<Color*, String*, Integer*, Boolean*>;
struct Setting {
  const char* key;
  Target target;
};

// Rows 1 to 41 of the settings in the order they are stored (the default encoding, the
// lists and the rest follow in WritePrefs).
const Setting kStoredFirst[] = {
    {"textcolor", &MainTextColor},
    {"textbackcolor", &MainTextBackColor},
    {"listseltext", &cListWhiteText},
    {"listselline", &cListDarkBlue},
    {"listselborder", &cListSelBorder},
    {"listlineodd", &cListWhite},
    {"listlineeven", &cListLightBlue},
    {"listtext", &cListBlack},
    {"listattrib", &cListAttrib},
    {"listselattrib", &cListSelAttrib},
    {"listdragline", &cDragLine},
    {"listselelecol", &cListSelEle},
    {"listelecol", &cListEle},
    {"droplinecolor", &cDropLine},
    {"textattribcol", &cTextAttrib},
    {"textcdatacol", &cTextCData},
    {"textcommentcol", &cTextComment},
    {"textelementcol", &cTextElement},
    {"textexclamcol", &cTextExclam},
    {"textpicol", &cTextPI},
    {"textfont", &MainTextFont},
    {"textsize", &MainTextSize},
    {"desc", &ShowHelpDescs},
    {"viewattrib", &TreeViewAttributes},
    {"viewtext", &TreeViewText},
    {"ignorewhite", &ViewIgnoreWhiteSpace},
    {"hidecomments", &ViewHideComments},
    {"ViewHideNameSpaces", &ViewHideNameSpaces},
    {"colorsyntax", &StyleSourceEditor},
    {"maptyping", &MainMapTyping},
    {"fastdtd", &FastDTDParse},
    {"openintree", &OpenFileInTree},
    {"treeviewinlineelements", &TreeViewInlineElements},
    {"selinserted", &SelectInsertedElement},
    {"sourceindentistab", &SourceIndentIsTab},
    {"TreeViewKeepSelection", &TreeViewKeepSelection},
    {"AutoRePosWindows", &AutoRePosWindows},
    {"maxundos", &MaxXMLUndos},
    {"xmlindent", &SourceViewIndent},
    {"rmenusize", &EditorAppCore::MaxRMenuSize},
    {"onstartup", &EditorAppCore::OnStartUp},
};

// Rows 46 to 49, stored after the lists.
const Setting kStoredLast[] = {
    {"insertwhere", &InsertWhere},
    {"ToolTipsEnabled", &ToolTipsEnabled},
    {"sourceValPeriod", &SourceValPeriod},
    {"SkipUTF8Val", &EditorAppCore::SkipUTF8Validation},
};

// The eight list colours; when all read black the file had no colours worth keeping.
const char* const kListColours[] = {"listseltext",  "listselline", "listselborder", "listlineodd",
                                    "listlineeven", "listtext",    "listattrib",    "listselattrib"};

constexpr Color kBlack(0, 0, 0);
constexpr Color kWhite(255, 255, 255);

const Setting& Find(const char* key) {
  for (const Setting& s : kStoredFirst)
    if (std::strcmp(s.key, key) == 0) return s;
  for (const Setting& s : kStoredLast)
    if (std::strcmp(s.key, key) == 0) return s;
  throw OutOfBoundsException(key);
}

// Loads a text, Integer or Boolean setting.
void Load(const Setting& s) {
  if (auto* t = std::get_if<String*>(&s.target)) **t = GetPrefString(s.key);
  if (auto* i = std::get_if<Integer*>(&s.target)) **i = GetPrefInteger(s.key);
  if (auto* b = std::get_if<Boolean*>(&s.target)) **b = GetPrefBoolean(s.key);
}

void Load(std::initializer_list<const char*> keys) {
  for (const char* key : keys) Load(Find(key));
}

void Store(const Setting& s) {
  if (auto* c = std::get_if<Color*>(&s.target)) SetPrefCol(s.key, **c);
  if (auto* t = std::get_if<String*>(&s.target)) SetPrefString(s.key, **t);
  if (auto* i = std::get_if<Integer*>(&s.target)) SetPrefInteger(s.key, **i);
  if (auto* b = std::get_if<Boolean*>(&s.target)) SetPrefBoolean(s.key, **b);
}

// The list key's element, emptied; WritePrefs then appends one child per entry.
MarkupNodeRef EmptiedList(const char* key) {
  MarkupNodeRef list = GetPrefXML(key);
  list->DeleteProgeny();
  return list;
}

void AppendEntry(const MarkupNodeRef& parent, const char* name, const String& text) {
  parent->NewElementChild(name)->AddText(Tessel(PrefEscapeValue(text)));
}

// The address settings, each its default unless the preference file sets it; the batch
// validator's report names the same ones.
void LoadAddresses() {
  auto load = [](const char* key, const char* fallback) {
    const String value = PrefExists(key) ? GetPrefString(key) : String();
    return value.empty() ? String(fallback) : value;
  };
  WebAddress = load("webaddress", kDefaultWebAddress);
  SupportAddress = load("supportaddress", kDefaultSupportAddress);
  DownloadPage = load("downloadpage", kDefaultDownloadPage);
  ValidatorThread::WebAddress = WebAddress;
  ValidatorThread::SupportAddress = SupportAddress;
}

void SetDefaults() {
  MainTextColor = kBlack;
  MainTextBackColor = kWhite;
  EditorAppCore::DefaultColors();
  // The desktop's own monospace font at its usual size.
  MainTextFont = SystemFixedFontName();
  LoadAddresses();
  MainTextSize = SystemFixedFontSize();
  ShowHelpDescs = true;
  EditorAppCore::MaxRMenuSize = 15;
  SetPrefSaveLines(1);
  ViewIgnoreWhiteSpace = TreeViewText = TreeViewAttributes = true;
  SourceViewIndent = 3;
  OpenFileInTree = FastDTDParse = true;
  // Typing in the source view types the characters; mapping them to entities is a switch.
  MainMapTyping = false;
  ViewHideComments = false;
  InsertWhere = 0;
  SelectInsertedElement = ToolTipsEnabled = true;
  SourceValPeriod = 1000;
  MaxXMLUndos = kDefaultUndoLevels;
  TreeViewKeepSelection = true;
  AutoRePosWindows = true;
  TreeViewInlineElements = false;
  StyleSourceEditor = ColourSourceByDefault;
  // Text without a declaration that is not UTF-8 is read as UTF-8 repaired, as this desktop
  // writes it.
  EncodingStuff::AssumedUTFIn = EncodingCatalog::UTF8();
  EditorAppCore::WritePrefs();
}

// Numbers that size something, brought into a range that works before anything uses them
// (a file edited by hand may hold any): the text size (0 and below: the font's own size)
// and the indent unit. Limits that work at any value, such as the undo depth or the
// length of the recent files menu, are kept as they are.
constexpr Integer kLargestTextSize = 72;
constexpr Integer kLargestIndent = 6;

void KeepInWorkingRange() {
  MainTextSize = std::clamp<Integer>(MainTextSize, 0, kLargestTextSize);
  SourceViewIndent = std::clamp<Integer>(SourceViewIndent, 0, kLargestIndent);
}

void LoadStoredSettings() {
  // Colours first; reading a missing colour creates no key. The selected element colour
  // defaults to white, the others to black.
  for (const Setting& s : kStoredFirst)
    if (auto* c = std::get_if<Color*>(&s.target))
      **c = GetPrefCol(s.key, *c == &cListSelEle ? kWhite : kBlack);
  bool allBlack = true;
  for (const char* key : kListColours) allBlack = allBlack && *std::get<Color*>(Find(key).target) == kBlack;
  if (allBlack) {
    EditorAppCore::DefaultColors();
    MainTextBackColor = kWhite;
  }
  // The other keys in this order, which is where missing ones are appended.
  Load({"textsize", "ViewHideNameSpaces", "sourceValPeriod", "rmenusize", "maxundos", "onstartup",
        "textfont"});
  // A font this desktop lacks (the older files name "Monaco") becomes its monospace font.
  if (!FontAvailable(MainTextFont)) {
    MainTextFont = SystemFixedFontName();
    if (MainTextSize < SystemFixedFontSize()) MainTextSize = SystemFixedFontSize();
  }
  ShowHelpDescs = true;
  Load({"ToolTipsEnabled", "sourceindentistab", "viewattrib", "viewtext", "hidecomments", "selinserted",
        "TreeViewKeepSelection", "treeviewinlineelements", "insertwhere", "colorsyntax", "ignorewhite",
        "maptyping", "AutoRePosWindows"});
  FastDTDParse = PrefExists("fastdtd") ? GetPrefBoolean("fastdtd") : true;
  OpenFileInTree = PrefExists("openintree") ? GetPrefBoolean("openintree") : true;
  SourceViewIndent = PrefExists("xmlindent") ? GetPrefInteger("xmlindent") : 3;
  SetPrefSaveLines(GetPrefInteger("Lines"));
  Load({"SkipUTF8Val"});
  LoadAddresses();
  const String encodingName = GetPrefString("defenc");
  Ref<Encoding> encoding = encodingName.empty() ? nullptr : EncodingCatalog::Get(encodingName);
  EncodingStuff::AssumedUTFIn = encoding ? encoding : EncodingCatalog::UTF8();
  KeepInWorkingRange();
}

}  // namespace

void EditorAppCore::ReadPrefFile() {
  try {
    if (PrefsIsNew)
      SetDefaults();
    else
      LoadStoredSettings();
    PrefsRead = true;
  } catch (const RuntimeException& e) {
    XmlText::XMLMsgException(e, "A problem reading the pref file occurred.");
  }
}

void EditorAppCore::WritePrefs() {
  try {
    for (const Setting& s : kStoredFirst) Store(s);
    SetPrefString("defenc", EncodingStuff::AssumedUTFIn ? EncodingStuff::AssumedUTFIn->Name() : String());

    MarkupNodeRef list = EmptiedList("recentfiles");
    for (Integer i = 0; i <= RecentFiles.Ubound(); ++i) {
      const Ref<FileRef>& file = RecentFiles[i];
      if (file && file->Exists()) AppendEntry(list, "filepath", Files::tPathOfFile(file, false));
    }
    list = EmptiedList("openctags");
    for (Integer i = OpenTagHolders.Ubound(); i >= 0; --i) AppendEntry(list, "ctag", OpenTagHolders[i]);
    list = EmptiedList("DTDMatches");
    for (Integer i = 0; i <= DTDMatchFileName.Ubound(); ++i) {
      MarkupNodeRef match = list->NewElementChild("Match");
      AppendEntry(match, "dtd", DTDMatchIdentifier[i]);
      AppendEntry(match, "file", DTDMatchFileName[i]);
    }

    for (const Setting& s : kStoredLast) Store(s);
    SetPrefInteger("Lines", PrefSaveLines());
    if (PrefsRead) WritePrefFile();
  } catch (const RuntimeException& e) {
    XmlText::XMLMsgException(e, "A problem writing the pref file occurred.");
  }
}

void EditorAppCore::DefaultColors() {
  cListWhiteText = RGB(255, 255, 255);
  cListDarkBlue = RGB(61, 128, 223);
  cListSelBorder = RGB(125, 170, 234);
  cDragLine = RGB(243, 227, 6);
  cDropLine = cListDarkBlue;
  cListWhite = cListWhiteText;
  cListLightBlue = RGB(235, 235, 255);
  cListBlack = RGB(94, 58, 0);
  cListAttrib = RGB(70, 70, 70);
  cListSelAttrib = RGB(200, 200, 200);
  cListSelEle = cListWhite;
  cListEle = RGB(0, 0, 0);
  cTextAttrib = RGB(120, 120, 120);
  cTextElement = RGB(70, 70, 235);
  cTextPI = RGB(238, 140, 58);
  cTextExclam = RGB(40, 40, 255);
  cTextComment = RGB(190, 0, 0);
  cTextCData = RGB(50, 60, 0);
}
