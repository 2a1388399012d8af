#include "services/SettingsTable.h"

#include <cstring>

#include "platform/gui/Fonts.h"
#include "platform/runtime/RuntimeException.h"
#include "services/EditorAppCore.h"
#include "services/Settings.h"
#include "services/SystemFlags.h"
#include "text/EncodingCatalog.h"
#include "text/Files.h"

namespace Settings {

namespace {

Default Is(Value value) { return Default{std::move(value)}; }
Default FromDesktop(Value (*get)()) { return Default{{}, get}; }

// This desktop's monospace font at its usual size.
Value MonospaceFont() { return SystemFixedFontName(); }
Value MonospaceSize() { return SystemFixedFontSize(); }
// Whether a first start colours the source view (SystemFlags).
Value SourceColouring() { return SystemFlags::ColourSourceByDefault; }
// Text without a declaration that is not UTF-8 is read as UTF-8 repaired, as this desktop
// writes it.
Value Utf8() { return EncodingCatalog::UTF8(); }

constexpr Color kBlack = RGB(0, 0, 0);
constexpr Color kWhite = RGB(255, 255, 255);
constexpr Color kListSelection = RGB(61, 128, 223);

}  // namespace

// The addresses (Settings.h) have no row: the file keeps them only when the user put them
// there, and each has one default.
std::span<const Row> Rows() {
  using enum Reading;
  const Default kFalse = Is(false), kTrue = Is(true), kNone = Is(std::monostate());
  // Each row: the key, the setting, its new-file and key-missing values, then how it is
  // read and its range where they are not the usual.
  static const Row rows[] = {
      {"textcolor", &MainTextColor, Is(kBlack), Is(kBlack), kOrKeyMissing},
      // Becomes white when the eight list colours read black (a file without colours).
      {"textbackcolor", &MainTextBackColor, Is(kWhite), Is(kBlack), kOrKeyMissing},
      // The colours of the tree lists and the coloured source view; the new-file values are
      // the default colours (EditorAppCore::DefaultColors).
      {"listseltext", &cListWhiteText, Is(kWhite), Is(kBlack), kOrKeyMissing},
      {"listselline", &cListDarkBlue, Is(kListSelection), Is(kBlack), kOrKeyMissing},
      {"listselborder", &cListSelBorder, Is(RGB(125, 170, 234)), Is(kBlack), kOrKeyMissing},
      {"listlineodd", &cListWhite, Is(kWhite), Is(kBlack), kOrKeyMissing},
      {"listlineeven", &cListLightBlue, Is(RGB(235, 235, 255)), Is(kBlack), kOrKeyMissing},
      {"listtext", &cListBlack, Is(RGB(94, 58, 0)), Is(kBlack), kOrKeyMissing},
      {"listattrib", &cListAttrib, Is(RGB(70, 70, 70)), Is(kBlack), kOrKeyMissing},
      {"listselattrib", &cListSelAttrib, Is(RGB(200, 200, 200)), Is(kBlack), kOrKeyMissing},
      {"listdragline", &cDragLine, Is(RGB(243, 227, 6)), Is(kBlack), kOrKeyMissing},
      {"listselelecol", &cListSelEle, Is(kWhite), Is(kWhite), kOrKeyMissing},
      {"listelecol", &cListEle, Is(kBlack), Is(kBlack), kOrKeyMissing},
      {"droplinecolor", &cDropLine, Is(kListSelection), Is(kBlack), kOrKeyMissing},
      {"textattribcol", &cTextAttrib, Is(RGB(120, 120, 120)), Is(kBlack), kOrKeyMissing},
      {"textcdatacol", &cTextCData, Is(RGB(50, 60, 0)), Is(kBlack), kOrKeyMissing},
      {"textcommentcol", &cTextComment, Is(RGB(190, 0, 0)), Is(kBlack), kOrKeyMissing},
      {"textelementcol", &cTextElement, Is(RGB(70, 70, 235)), Is(kBlack), kOrKeyMissing},
      {"textexclamcol", &cTextExclam, Is(RGB(40, 40, 255)), Is(kBlack), kOrKeyMissing},
      {"textpicol", &cTextPI, Is(RGB(238, 140, 58)), Is(kBlack), kOrKeyMissing},
      // A font this desktop lacks (also the empty one) becomes its monospace font on reading.
      {"textfont", &MainTextFont, FromDesktop(MonospaceFont), Is(String())},
      // 0: the font's own size.
      {"textsize", &MainTextSize, FromDesktop(MonospaceSize), Is(Integer{0}), kValue, {0, 72, true}},
      {"desc", &ShowHelpDescs, kTrue, kTrue, kNever},
      {"viewattrib", &TreeViewAttributes, kTrue, kFalse},
      {"viewtext", &TreeViewText, kTrue, kFalse},
      {"ignorewhite", &ViewIgnoreWhiteSpace, kTrue, kFalse},
      {"hidecomments", &ViewHideComments, kFalse, kFalse},
      {"ViewHideNameSpaces", &ViewHideNameSpaces, kFalse, kFalse},
      {"colorsyntax", &StyleSourceEditor, FromDesktop(SourceColouring), kFalse},
      // Typing in the source view types the characters; mapping them to entities is a switch.
      {"maptyping", &MainMapTyping, kFalse, kFalse},
      {"fastdtd", &FastDTDParse, kTrue, kTrue, kOrKeyMissing},
      {"openintree", &OpenFileInTree, kTrue, kTrue, kOrKeyMissing},
      {"treeviewinlineelements", &TreeViewInlineElements, kFalse, kFalse},
      {"selinserted", &SelectInsertedElement, kTrue, kFalse},
      {"sourceindentistab", &SourceIndentIsTab, kFalse, kFalse},
      {"TreeViewKeepSelection", &TreeViewKeepSelection, kTrue, kFalse},
      {"AutoRePosWindows", &AutoRePosWindows, kTrue, kFalse},
      // -1: no limit but free memory.
      {"maxundos", &MaxXMLUndos, Is(Integer{50}), Is(Integer{0}), kValue, {-1, 100}},
      {"xmlindent", &SourceViewIndent, Is(Integer{3}), Is(Integer{3}), kOrKeyMissing, {0, 6, true}},
      {"rmenusize", &EditorAppCore::MaxRMenuSize, Is(Integer{15}), Is(Integer{0}), kValue, {0, 100}},
      // 0 nothing, 1 the open dialog, 2 a new document.
      {"onstartup", &EditorAppCore::OnStartUp, Is(Integer{0}), Is(Integer{0}), kValue, {0, 2}},
      // An encoding's name; one this program lacks reads as a missing key.
      {"defenc", &EncodingStuff::AssumedUTFIn, FromDesktop(Utf8), FromDesktop(Utf8)},
      {"recentfiles", ListSetting(), kNone, kNone, kByOwner},
      {"openctags", ListSetting(), kNone, kNone, kByOwner},
      {"DTDMatches", ListSetting(), kNone, kNone, kByOwner},
      // 0 inside at the start, 1 inside at the end, 2 before, 3 after the selection.
      {"insertwhere", &InsertWhere, Is(Integer{0}), Is(Integer{0}), kValue, {0, 3}},
      {"ToolTipsEnabled", &ToolTipsEnabled, kTrue, kFalse},
      // Milliseconds; the Preferences window sets it in steps of 125.
      {"sourceValPeriod", &SourceValPeriod, Is(Integer{1000}), Is(Integer{0}), kValue, {0, 1500}},
      {"SkipUTF8Val", &EditorAppCore::SkipUTF8Validation, kFalse, kFalse},
      // 0 CR, 1 LF, 2 CR LF; brought into the range where it is used. A file that leaves it
      // out saves LF too, the line end of this system's text files.
      {"Lines", LineEndSetting(), Is(Integer{1}), Is(Integer{1}), kValue, {0, 2}},
      // Documents are saved in the encoding they declare; saving only as
      // UTF-8 is a choice in the preferences. The older default, false (a missing key read
      // false), asked every other encoding away at a document's first save.
      {"CanSaveNonUTF8", &CanSaveNonUTF8, kTrue, kTrue, kOrKeyMissing},
  };
  return rows;
}

const Row& RowOf(const char* key) {
  for (const Row& row : Rows())
    if (std::strcmp(row.key, key) == 0) return row;
  throw OutOfBoundsException(key);
}

}  // namespace Settings
