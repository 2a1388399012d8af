// The binding of the preferences window to the settings: Event_Open copies every setting
// into its control, SetPrefSettings copies every control back.
#include <cmath>
#include <cstdlib>

#include "services/AppWindowList.h"
#include "services/EditorAppCore.h"
#include "services/PreferenceStore.h"
#include "services/Settings.h"
#include "services/Numbers.h"
#include "platform/gui/Fonts.h"
#include "platform/bytes/Tessel.h"
#include "text/EncodingServices.h"
#include "text/Encoding.h"
#include "text/Files.h"
#include "ui/preferences/PreferencesWindow.h"

using namespace EncodingServices;
using namespace Numbers;
using namespace PreferenceStore;
using namespace Settings;

namespace {

Integer Clamped(Integer value, Integer lowest, Integer highest) {
  return value < lowest ? lowest : (value > highest ? highest : value);
}

// The number a row's text denotes (its leading digits); 0 for none.
Integer NumberOf(const String& text) { return static_cast<Integer>(std::strtol(text.c_str(), nullptr, 10)); }

// Selects the row of value among a pop-up's rows of numbers (in rising order, perhaps
// followed by rows of words), adding a row for a value none shows.
void SelectNumberRow(QuietPopup& popup, Integer value) {
  Integer at = popup.ListCount();
  for (Integer i = 0; i < popup.ListCount(); ++i) {
    const String row = popup.List(i);
    if (row.empty() || row[0] < '0' || row[0] > '9' || NumberOf(row) > value) {
      at = i;
      break;
    }
    if (NumberOf(row) == value) {
      popup.SetListIndex(i);
      return;
    }
  }
  popup.InsertRow(at, IntStr(value));
  popup.SetListIndex(at);
}

}  // namespace

void PreferencesWindow::Event_Open() {
  Opening = true;
  pSVScale = 8;
  pmFont->SelItem(MainTextFont);
  SelectNumberRow(*pmTextSize, MainTextSize);
  Slider1->SetValue(EditorAppCore::MaxRMenuSize);
  // The label follows the slider only when its value changes; 0 shows as well.
  Slider1_ValueChanged();
  ckIgnoreWhite->SetValue(ViewIgnoreWhiteSpace);
  // A value that only a preference file edited by hand can hold shows as the nearest row.
  pmXMLIndent->SetListIndex(Clamped(SourceViewIndent, 0, pmXMLIndent->ListCount() - 1));
  ckColorSource->SetValue(StyleSourceEditor);
  // The nearest step of 125 ms; the slider keeps it within 0 to 1.5 s.
  slSourceVal->SetValue(static_cast<Integer>(std::lround(SourceValPeriod / 1000.0 * pSVScale)));
  slSourceVal_ValueChanged();
  rbTabs[BoolToInt(!SourceIndentIsTab)]->SetValue(true);
  rbTabs_Action();
  ckTabTrick->SetValue(SourceIndentTabTrick);
  ckToolTips->SetValue(ToolTipsEnabled);
  ckFlipKeepSel->SetValue(TreeViewKeepSelection);
  ckRepos->SetValue(AutoRePosWindows);
  ckSkipUTF8Val->SetValue(EditorAppCore::SkipUTF8Validation);
  ckAllowNonUTF_8->SetValue(CanSaveNonUTF8);
  ckSaveLinesAs[PrefSaveLines()]->SetValue(true);
  rbOnstartup[Clamped(EditorAppCore::OnStartUp, 0, 2)]->SetValue(true);
  ckFastDTD->SetValue(FastDTDParse);
  rbOpenFile[BoolToInt(OpenFileInTree)]->SetValue(true);
  if (MaxXMLUndos < 0)
    pmUndos->SetListIndex(pmUndos->ListCount() - 1);
  else
    SelectNumberRow(*pmUndos, MaxXMLUndos);
  Opening = false;
}

void PreferencesWindow::SetPrefSettings() {
  MainTextFont = pmFont->Text();
  MainTextSize = NumberOf(pmTextSize->Text());
  EditorAppCore::MaxRMenuSize = Slider1->Value();
  ViewIgnoreWhiteSpace = ckIgnoreWhite->Value();
  SourceViewIndent = pmXMLIndent->ListIndex() < 0 ? SourceViewIndent : pmXMLIndent->ListIndex();
  StyleSourceEditor = ckColorSource->Value();
  TreeViewKeepSelection = ckFlipKeepSel->Value();
  SourceValPeriod = static_cast<Integer>(slSourceVal->Value() * (1000.0 / pSVScale));
  ToolTipsEnabled = ckToolTips->Value();
  SourceIndentIsTab = rbTabs[0]->Value();
  SourceIndentTabTrick = !SourceIndentIsTab && ckTabTrick->Value();
  AutoRePosWindows = ckRepos->Value();
  CanSaveNonUTF8 = ckAllowNonUTF_8->Value();
  if (IsEmpty(Tessel(MainTextFont))) MainTextFont = SystemFixedFontName();
  if (MainTextSize < 9) MainTextSize = 9;
  AppWindowList::UpdateAllWindows();
  for (Integer i = 0; i < static_cast<Integer>(ckSaveLinesAs.size()); ++i)
    if (ckSaveLinesAs[i]->Value()) {
      SetPrefSaveLines(i);
      break;
    }
  EditorAppCore::OnStartUp = rbOnstartup[0]->Value() ? 0 : (rbOnstartup[1]->Value() ? 1 : 2);
  const Integer undoRow = pmUndos->ListIndex();
  MaxXMLUndos = (undoRow < 0 || undoRow >= pmUndos->ListCount() - 1) ? -1 : NumberOf(pmUndos->Text());
  FastDTDParse = ckFastDTD->Value();
  EditorAppCore::SkipUTF8Validation = ckSkipUTF8Val->Value();
  OpenFileInTree = rbOpenFile[1]->Value();
  if (Ref<Encoding> chosen = TryCast<Encoding>(pmEncodings->RowTag(pmEncodings->ListIndex())))
    EncodingStuff::AssumedUTFIn = chosen;
}
