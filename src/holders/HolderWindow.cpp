/*
 * Builds the floating holder window and connects its controls to the HolderPalette it holds. The
 * constructor lays out the controls and routes the find field, buttons, scroll bar and group popup
 * to the palette. Event_Open then hands the palette those controls and the popup's menu tree.
 * LoadFile lets the palette build its groups before recording File and showing the window.
 * Event_CancelClose lets the palette keep the window open, and otherwise stores the frame under
 * the file's name and disposes the window.
 */
#include "holders/HolderWindow.h"

#include "services/ButtonLabels.h"
#include "services/Disposal.h"
#include "services/ControlSetters.h"
#include "services/WindowFrames.h"
#include "services/HolderFileNames.h"
#include "services/MenuItems.h"
#include "services/NamedPictures.h"
#include "holders/HolderFile.h"
#include "platform/gui/Application.h"
#include "platform/desktop/WindowProxy.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Graphics.h"
#include "text/Files.h"
#include "widgets/AskDialog.h"
#include "widgets/WindowPlacement.h"

const char* const HolderWindow::kAskNewGroup = "What name for the new Holder group?";
const char* const HolderWindow::kAskRenameGroup = "What new name for the Holder group?";
const char* const HolderWindow::kDefaultNewGroup = "New Group";

// The window starts at 150 by 207 and can't shrink below 84 by 160. The lock flags keep the find
// strip and buttons on the bottom edge and stretch the palette and scroll bar.
HolderWindow::HolderWindow() : Window(Window::kFrameFloating, 150, 207) {
  SetMinSize(84, 160);
  SetMaxSize(32000, 32000);
  SetResizable(true);
  SetBackColor(RGB(183, 183, 183));
  SetHasBackColor(true);

  constexpr Integer kLeft = Control::kLockLeft, kTop = Control::kLockTop, kRight = Control::kLockRight,
                    kBottom = Control::kLockBottom;

  // The white strip with a shadowed edge that frames the find field.
  Rectangle1 = Add(New<Canvas>(), "Rectangle1", 0, 164, 150, 16, kLeft | kRight | kBottom);
  Rectangle1->onPaint = [this](const Ref<::Graphics>& g) {
    const Integer w = Rectangle1->Width(), h = Rectangle1->Height();
    g->SetForeColor(RGB(255, 255, 255));
    g->FillRect(0, 0, w, h);
    g->SetForeColor(RGB(155, 155, 155));
    g->DrawLine(w - 1, 0, w - 1, h - 1);
    g->DrawLine(0, h - 1, w - 1, h - 1);
  };
  efSelectLine = Add(New<TextField>(false), "efSelectLine", 1, 165, 148, 14, kLeft | kRight | kBottom);
  efSelectLine->SetTextFont(kSmallUiFont);
  efSelectLine->SetTextSize(9);
  efSelectLine->SetTextColor(RGB(0, 0, 0));
  efSelectLine->SetBackColor(RGB(183, 183, 183));
  TagHolder = Add(New<HolderPalette>(), "TagHolder", -1, 15, 141, 147, kLeft | kTop | kRight | kBottom);
  wod = Add(New<WindowObjectDisposer>(), "wod", 12, 56, 39, 20, Control::kLockLeft | Control::kLockTop);
  wod->SetVisible(false);
  ContextualMenu1 = Add(New<HolderContextMenu>(), "ContextualMenu1");
  pbDelete = Add(New<PictureButton>(), "pbDelete", 4, 182, 24, 22, kLeft | kBottom);
  pbDelete->SetBackdrop(picdelete());
  pbDelete->SetEnabled(false);
  pbRename = Add(New<PictureButton>(), "pbRename", 32, 182, 24, 22, kLeft | kBottom);
  pbRename->SetBackdrop(pictext());
  pbRename->SetEnabled(false);
  pbSave = Add(New<PictureButton>(), "pbSave", 60, 182, 24, 22, kLeft | kBottom);
  pbSave->SetBackdrop(picsave());
  pbSave->SetEnabled(false);
  ToolTipManager1 = New<ToolTipManager>();
  ScrollBar1 = Add(New<ScrollBar>(), "ScrollBar1", 140, 15, 11, 147, kTop | kRight | kBottom);
  ScrollBar1->SetMinimum(0);
  ScrollBar1->SetMaximum(1);
  ScrollBar1->SetValue(0);
  ScrollBar1->SetLineStep(1);
  ScrollBar1->SetPageStep(10);
  ScrollBar1->SetLiveScroll(true);
  pmHolderGroups = Add(New<MenuButton>(), "pmHolderGroups", 0, 0, 150, 15, kLeft | kTop | kRight);

  // Each edit passes the whole field text to SelectNamedLine, so the selection follows the typing.
  efSelectLine->onTextChange = [this] { TagHolder->SelectNamedLine(efSelectLine->Text()); };
  efSelectLine->onDontUpdateFonts = [] { return true; };
  efSelectLine->onAnyReturnKey = [this] {
    ClearFocus();
    return true;
  };
  // A group load from the palette recaptions the popup with that group. A changed-flag report sets
  // or clears the window's modified mark.
  TagHolder->GroupLoaded = [this](const String& name) { pmHolderGroups->SetHCPicToName(name); };
  TagHolder->ChangedEvent = [this](Boolean changed) { WindowProxy::SetWindowModified(*this, changed); };
  // The tool-tip manager and context menu are appended to the objects the disposer receives.
  wod->onAddObjects = [this](Array<Ref<RefObject>>& objects) {
    objects.Append(ToolTipManager1);
    objects.Append(ContextualMenu1);
  };
  pbDelete->onAction = [this] { TagHolder->DeleteSelected(false); };
  pbRename->onAction = [this] { TagHolder->RenameSelected(); };
  pbSave->onAction = [this] { TagHolder->Save(); };
  ToolTipManager1->onOpen = [this] {
    ToolTipManager1->ChangeTip(pbDelete, "Deletes the item.");
    ToolTipManager1->ChangeTip(pbSave, "Saves changes.");
    ToolTipManager1->ChangeTip(pbRename, "Renames the item.");
    ToolTipManager1->ChangeTip(efSelectLine,
                               "Finds the item with the name entered. Partial item names can be used.");
    ToolTipManager1->Activated = true;
  };
  ScrollBar1->onValueChanged = [this] { TagHolder->SetScrollVal(ScrollBar1->Value()); };
  // A choice with no menu, or no selected item, changes nothing. Otherwise the item's text names
  // the group to show.
  pmHolderGroups->onMenuChosen = [this](const Ref<MenuTree>& menu) {
    if (!menu) return;
    if (Ref<MenuTreeItem> item = menu->SelectedMenuTreeItem()) TagHolder->ChooseGroup(item->Text);
  };
}

void HolderWindow::Event_Open() {
  pmHolderGroups->PicAlign = 0;
  // The menu root is made when missing, so it can take the button font and be handed to the
  // palette as myHierMenu.
  if (!pmHolderGroups->MenuRoot) pmHolderGroups->MenuRoot = New<MenuTree>();
  pmHolderGroups->MenuRoot->SetFontAndSize(ButtonLabels::ButtonFont, ButtonLabels::ButtonFontSize);
  ControlSetters::SetWinBackColorToFillColor(Ref<Window>(this));
  efSelectLine->SetBackColor(BackColor());
  // The palette gets its buttons, context menu and scroll bar before CustomRefresh runs. It gets
  // the group menu tree only after that.
  TagHolder->myDelete = pbDelete;
  TagHolder->myRename = pbRename;
  TagHolder->MySave = pbSave;
  TagHolder->AddCMM(ContextualMenu1);
  TagHolder->MyScroll = ScrollBar1;
  TagHolder->CustomRefresh();
  TagHolder->myHierMenu = pmHolderGroups->MenuRoot;
  ToolTipManager1->Init();
  efSelectLine->SetFocus();
}

Boolean HolderWindow::LoadFile(const Ref<FileRef>& file) {
  // On a failed read the message is shown and the window closes without ever being shown, so the
  // caller gets false.
  HolderFile::Loaded loaded = HolderFile::Read(file);
  if (!loaded.root) {
    Files::BeepBox(loaded.message);
    Close();
    return false;
  }
  TagHolder->BuildDataFromXML(loaded.root, file);
  // Once the palette has built its data, the parsed tree is disposed: the whole document when Read
  // gave one, otherwise just the root.
  if (loaded.doc)
    loaded.doc->Dispose();
  else
    loaded.root->Dispose();
  File = file;
  // The default place is 20 pixels in from the main screen's right edge. For example, the 150-wide
  // window gets left 1270 on a 1440-wide screen. A frame stored under the file's name then
  // replaces this.
  if (Ref<DisplayScreen> main = Screen(0)) SetLeft(main->Width() - (Width() + 20));
  SetTitle(HolderFileNames::ctfFileName(file));
  WindowFrames::RestoreWindowFrame(file->Name(), Ref<Window>(this), false);
  Show();
  return true;
}

void HolderWindow::EnableTheMenus() {
  HolderToolsNewHolderGroup()->Enable();
  HolderToolsRenameHolderGroup()->Enable();
  // New and Rename are always enabled. Delete Group is enabled only while the palette's Data
  // Ubound is above 0.
  HolderToolsDeleteHolderGroup()->SetEnabled(TagHolder->Data.Ubound() > 0);
}

void HolderWindow::ShowGroup(const String& group) {
  if (IsClosed() || !TagHolder) return;
  TagHolder->ChooseGroup(group);
  Show();
}

void HolderWindow::mDeleteGroup() { TagHolder->DeleteGroup(); }

void HolderWindow::mNewGroup() {
  const String answer = AskDialog::AskString(kAskNewGroup, kDefaultNewGroup);
  // Cancel or an empty answer makes no group.
  if (AskDialog::IsCancelAnswer(answer) || answer.empty()) return;
  TagHolder->CreateGroup(answer);
}

void HolderWindow::mRenameGroup() {
  const String answer = AskDialog::AskString(kAskRenameGroup, TagHolder->CurrentGroupName());
  // Only Cancel stops the rename; any other answer, empty or not, goes to RenameGroup.
  if (AskDialog::IsCancelAnswer(answer)) return;
  TagHolder->RenameGroup(answer);
}

void HolderWindow::Event_Activate() { efSelectLine->SetFocus(); }

bool HolderWindow::Event_MouseDown(Integer, Integer) { return true; }

void HolderWindow::Event_MouseUp(Integer, Integer) { ClearFocus(); }

void HolderWindow::Event_Moved() { WindowPlacement::PlaceWindowAsOld(Ref<Window>(this)); }

bool HolderWindow::Event_CancelClose(bool) {
  // Returning true keeps the window open when the palette vetoes the close. Otherwise File is
  // cleared, so FindHolderWindow and FrontHolder stop matching this window.
  if (TagHolder->CancelClose()) return true;
  if (File) WindowFrames::StorePrefWinPos(File->Name(), Ref<Window>(this));
  File = nullptr;
  Disposal::DisposeWindow(this);
  return false;
}
