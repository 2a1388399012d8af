// EditorAppCore's settings: the settings the application object keeps, and loading and saving
// every setting through the preference store.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <variant>

#include "services/PreferenceStore.h"
#include "services/Settings.h"
#include "services/SettingsTable.h"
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
Boolean& EditorAppCore::SkipUTF8Validation = EncodingServices::SkipUTF8Validation;
Boolean EditorAppCore::PrefsRead = false;

const char* const EditorAppCore::kPrefFileName = PreferenceFile::kFileName;

namespace {

using namespace EncodingServices;
using namespace PreferenceStore;
using namespace Settings;

// The eight list colours; when all read black the file had no colours worth keeping.
const char* const kListColours[] = {"listseltext",  "listselline", "listselborder", "listlineodd",
                                    "listlineeven", "listtext",    "listattrib",    "listselattrib"};

constexpr Color kBlack(0, 0, 0);

// Puts value into the row's setting.
void Assign(const Row& row, const Value& value) {
  std::visit(
      [&](auto target) {
        using T = decltype(target);
        if constexpr (std::is_same_v<T, LineEndSetting>)
          SetPrefSaveLines(std::get<Integer>(value));
        else if constexpr (std::is_pointer_v<T>)
          *target = std::get<std::remove_pointer_t<T>>(value);
      },
      row.target);
}

// The value the row's key holds; a missing key reads empty and, but for a colour, is appended
// empty. An encoding name this program lacks reads as no encoding.
Value Read(const Row& row) {
  if (std::holds_alternative<Color*>(row.target)) return GetPrefCol(row.key);
  if (std::holds_alternative<String*>(row.target)) return GetPrefString(row.key);
  if (std::holds_alternative<Integer*>(row.target) || std::holds_alternative<LineEndSetting>(row.target))
    return GetPrefInteger(row.key);
  if (std::holds_alternative<Boolean*>(row.target)) return GetPrefBoolean(row.key);
  if (std::holds_alternative<Ref<Encoding>*>(row.target)) {
    const String name = GetPrefString(row.key);
    return name.empty() ? Ref<Encoding>() : EncodingCatalog::Get(name);
  }
  return std::monostate();
}

void Load(const Row& row) {
  if (row.reading == Reading::kByOwner) return;
  if (row.reading == Reading::kNever) return Assign(row, row.keyMissing.Get());
  const bool present = PrefExists(row.key);
  if (!present && row.reading == Reading::kOrKeyMissing) return Assign(row, row.keyMissing.Get());
  Value value = Read(row);
  const auto* encoding = std::get_if<Ref<Encoding>>(&value);
  if (!present || (encoding && !*encoding)) value = row.keyMissing.Get();
  Assign(row, value);
}

void Load(std::initializer_list<const char*> keys) {
  for (const char* key : keys) Load(RowOf(key));
}

// The list key's element, emptied; its routine then appends one child per entry.
MarkupNodeRef EmptiedList(const char* key) {
  MarkupNodeRef list = GetPrefXML(key);
  list->DeleteProgeny();
  return list;
}

void AppendEntry(const MarkupNodeRef& parent, const char* name, const String& text) {
  parent->NewElementChild(name)->AddText(Tessel(PrefEscapeValue(text)));
}

// The recent files whose file is still there, as paths.
void StoreRecentFiles(const char* key) {
  MarkupNodeRef list = EmptiedList(key);
  for (Integer i = 0; i <= EditorAppCore::RecentFiles.Ubound(); ++i) {
    const Ref<FileRef>& file = EditorAppCore::RecentFiles[i];
    if (file && file->Exists()) AppendEntry(list, "filepath", Files::tPathOfFile(file, false));
  }
}

// The open holders, last first.
void StoreOpenHolders(const char* key) {
  MarkupNodeRef list = EmptiedList(key);
  for (Integer i = EditorAppCore::OpenTagHolders.Ubound(); i >= 0; --i)
    AppendEntry(list, "ctag", EditorAppCore::OpenTagHolders[i]);
}

void StoreDTDMatches(const char* key) {
  MarkupNodeRef list = EmptiedList(key);
  // The DTD resolution's table, as it is now (a validation job may add a row meanwhile).
  const std::shared_ptr<const DtdResolver::MatchTable> table = DtdResolver::Matches();
  for (Integer i = 0; i <= table->files.Ubound(); ++i) {
    MarkupNodeRef match = list->NewElementChild("Match");
    AppendEntry(match, "dtd", table->identifiers[i]);
    AppendEntry(match, "file", table->files[i]);
  }
}

void StoreList(const char* key) {
  const struct {
    const char* key;
    void (*store)(const char*);
  } lists[] = {
      {"recentfiles", StoreRecentFiles}, {"openctags", StoreOpenHolders}, {"DTDMatches", StoreDTDMatches}};
  for (const auto& list : lists)
    if (std::strcmp(list.key, key) == 0) return list.store(key);
  throw OutOfBoundsException(key);
}

void Store(const Row& row) {
  const char* key = row.key;
  std::visit(
      [&](auto target) {
        using T = decltype(target);
        if constexpr (std::is_same_v<T, Color*>)
          SetPrefCol(key, *target);
        else if constexpr (std::is_same_v<T, String*>)
          SetPrefString(key, *target);
        else if constexpr (std::is_same_v<T, Integer*>)
          SetPrefInteger(key, *target);
        else if constexpr (std::is_same_v<T, Boolean*>)
          SetPrefBoolean(key, *target);
        else if constexpr (std::is_same_v<T, Ref<Encoding>*>)
          SetPrefString(key, *target ? (*target)->Name() : String());
        else if constexpr (std::is_same_v<T, LineEndSetting>)
          SetPrefInteger(key, PrefSaveLines());
        else
          StoreList(key);
      },
      row.target);
}

// The address settings, each its default unless the preference file sets it (they are not
// stored otherwise); the batch validator's report names the same ones.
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

// A first start: every setting its new-file value, stored (the file is written at quit).
void SetDefaults() {
  ToNewFileValues();
  LoadAddresses();
  EditorAppCore::WritePrefs();
}

// A file without colours: all eight list colours read black. The tree lists and the
// source view then take the default colours, and text fields a white background.
void DefaultColoursWhenListColoursAreBlack() {
  for (const char* key : kListColours)
    if (*std::get<Color*>(RowOf(key).target) != kBlack) return;
  EditorAppCore::DefaultColors();
  MainTextBackColor = NewFileValue<Color>("textbackcolor");
}

// A font this desktop lacks (the older files name "Monaco") becomes its monospace font, at
// its usual size at least.
void ReplaceAMissingFont() {
  if (FontAvailable(MainTextFont)) return;
  MainTextFont = NewFileValue<String>("textfont");
  MainTextSize = std::max(MainTextSize, NewFileValue<Integer>("textsize"));
}

// Numbers that size something, brought into their rows' ranges before anything uses them (a
// file edited by hand may hold any).
void KeepInWorkingRange() {
  for (const Row& row : Rows())
    if (auto* number = std::get_if<Integer*>(&row.target); number && row.range.clampedWhenRead)
      **number = std::clamp(**number, row.range.lowest, row.range.highest);
}

void LoadStoredSettings() {
  // Colours first; reading a missing colour creates no key.
  for (const Row& row : Rows())
    if (std::holds_alternative<Color*>(row.target)) Load(row);
  DefaultColoursWhenListColoursAreBlack();
  // The other keys in this order, which is where missing ones are appended.
  Load({"textsize", "ViewHideNameSpaces", "sourceValPeriod", "rmenusize", "maxundos", "onstartup",
        "textfont"});
  ReplaceAMissingFont();
  Load({"desc", "ToolTipsEnabled", "sourceindentistab", "viewattrib", "viewtext", "hidecomments",
        "selinserted", "TreeViewKeepSelection", "treeviewinlineelements", "insertwhere", "colorsyntax",
        "ignorewhite", "maptyping", "AutoRePosWindows", "fastdtd", "openintree", "xmlindent", "Lines",
        "SkipUTF8Val", "CanSaveNonUTF8"});
  LoadAddresses();
  Load({"defenc"});
  KeepInWorkingRange();
}

}  // namespace

void Settings::ToNewFileValues() {
  for (const Row& row : Rows()) Assign(row, row.newFile.Get());
}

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
    for (const Row& row : Rows()) Store(row);
    if (PrefsRead) WritePrefFile();
  } catch (const RuntimeException& e) {
    XmlText::XMLMsgException(e, "A problem writing the pref file occurred.");
  }
}

// The colour rows but the text fields' two, each to its new-file value.
void EditorAppCore::DefaultColors() {
  for (const Row& row : Rows())
    if (auto* colour = std::get_if<Color*>(&row.target);
        colour && *colour != &MainTextColor && *colour != &MainTextBackColor)
      **colour = std::get<Color>(row.newFile.Get());
}
