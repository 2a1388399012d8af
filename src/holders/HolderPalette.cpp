/*
 * Shows one group of holder items at a time as a column of buttons, and lets the user edit, save,
 * drag and insert them. The model is three parallel arrays indexed by group: Names holds item
 * names, Data holds item sources and HierMenus holds the context submenus. CurrNames, CurrData and
 * CurrHier point at the shown group, and Kept holds items that were read but are not shown, each
 * tied to its group's names list. BuildDataFromXML fills the model item by item through
 * AddDataToCell, and Save hands the arrays to HolderFile. Drawing records each visible cell's
 * rectangle in the Cell arrays for presses and drags to hit-test, and MustUpdatePosData marks
 * those rectangles stale after a change of group, scroll, size or content.
 */
#include "holders/HolderPalette.h"

#include <algorithm>
#include <exception>

#include "services/AppDataFolders.h"
#include "services/ButtonLabels.h"
#include "services/DragAndDrop.h"
#include "services/Messages.h"
#include "services/ControlSetters.h"
#include "services/Numbers.h"
#include "services/HolderFileNames.h"
#include "services/AppRequests.h"
#include "services/MainDocumentMenu.h"
#include "holders/HolderContextMenu.h"
#include "holders/HolderDocumentTarget.h"
#include "holders/HolderFile.h"
#include "platform/gui/Application.h"
#include "platform/gui/DragItem.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Picture.h"
#include "platform/gui/Window.h"
#include "platform/runtime/RuntimeHost.h"
#include "text/Files.h"
#include "widgets/AskDialog.h"
#include "widgets/Controls.h"
#include "widgets/DocumentContextMenu.h"
#include "xml/Verdict.h"
#include "xml/TextNode.h"
#include "xml/XmlText.h"

const char* const HolderPalette::kAskDelete =
    "Are you sure you want to delete the selected custom element?";
const char* const HolderPalette::kAskName = "Enter name of the custom Element.";
const char* const HolderPalette::kNewItem = "New Item";
const char* const HolderPalette::kInvalidName = "Invalid name.";
const char* const HolderPalette::kAskSaveOnClose =
    "Do you want to save changes to the element holder before closing?";
const char* const HolderPalette::kGroupExists = "A group with that name already exists.";
const char* const HolderPalette::kInvalidDrop = "That dragged text was invalid XML.";
const char* const HolderPalette::kDefaultGroup = "Default";
const char* const HolderPalette::kMoreInHolder = "More Items in the Holder...";

// Replaceable, so the timing of double presses and drags can be driven without the real tick
// counter.
std::function<Integer()> HolderPalette::Clock = [] { return Ticks(); };

namespace {

// The shared document contextual menu, when the application made one.
DocumentContextMenu* SharedDocumentMenu() { return dynamic_cast<DocumentContextMenu*>(MainDocumentMenu::Shared.Get()); }

String S(const Tessel& t) { return t.ToString(); }

// Byte position (1-based) of needle in hay; 0 when absent.
Integer InStrB(const String& hay, const String& needle) {
  const auto p = hay.find(needle);
  // For example, "b" in "abc" is found at offset 1 and answered as 2.
  return p == String::npos ? 0 : static_cast<Integer>(p) + 1;
}

}  // namespace

// -2 means no selection; SelectionValid guards every use of Selected as an index.
HolderPalette::HolderPalette() { Selected = -2; }

Ref<::Window> HolderPalette::OwnerWindow() const { return Ref<::Window>(TrueWindow()); }

bool HolderPalette::SelectionValid() const {
  // Selected must be in range of both current lists, which can differ in length.
  return CurrData && CurrNames && Selected >= 0 && Selected <= CurrData->Ubound() &&
         Selected <= CurrNames->Ubound();
}

String HolderPalette::CurrentGroupName() const {
  // With no current group, the name is kDefaultGroup.
  return CurrNames ? S(CurrNames->Name) : String(kDefaultGroup);
}

// ---- Reading ---------------------------------------------------------------------------

MarkupNodeRef HolderPalette::MakeTagRoot(const NodeRef& node) {
  auto* el = DownCast<MarkupNode>(node.Get());
  // Comments, text and any element other than kItemName give nil and are skipped by the callers.
  if (!el || S(el->Text) != HolderFile::kItemName) return nullptr;
  return MarkupNodeRef(el);
}

void HolderPalette::BuildDataFromXML(const MarkupNodeRef& root, const Ref<FileRef>& file) {
  // Clears the old groups, which also removes their submenus from the shared menu.
  ClearArrays();
  File = file;
  NGroupInFile = 0;
  if (root) {
    for (Integer i = 0; i <= root->UboundChild(); ++i) {
      MarkupNodeRef el = MakeTagRoot(root->Child[i]);
      // Only marker items count as groups in the file.
      if (el && S(el->AttribGet("invisible")) == "true") ++NGroupInFile;
    }
    for (Integer i = 0; i <= root->UboundChild(); ++i)
      if (MarkupNodeRef el = MakeTagRoot(root->Child[i])) AddDataToCell(el);
  }
  // An empty or markerless file still gets one group; the empty name becomes kDefaultGroup.
  if (Names.Count() == 0) MakeGroupCurrent(String());
  // The items made their groups quietly: the group menu is filled and the submenus captioned
  // once, and the group chosen below is the one shown.
  CaptionGroupMenus();
  FillGroupMenu();
  Inited = true;
  CustomRefresh();
  LoadedCurrGroup = root ? S(root->AttribGet("CurrGroup")) : String();
  String current = LoadedCurrGroup;
  // A name that had to be escaped to keep the file whole is read back unescaped.
  if (GroupNum(GetDefaultName(current)) < 0) {
    const String unescaped = S(XmlText::UnEscapeXMLAttrib(Tessel(current)));
    if (unescaped != current && GroupNum(unescaped) >= 0) current = unescaped;
  }
  // A CurrGroup naming no group creates an empty group with that name.
  ChooseGroup(current);
}

void HolderPalette::AddDataToCell(const MarkupNodeRef& element) {
  if (!element) return;
  const Tessel storedName = element->Text;
  // The element's Text holds its tag name; it is blanked during the rendering and restored once
  // the attributes are read.
  element->Text = Tessel("");
  // A source that cannot be rendered whole is not shown; it is kept as stored (without
  // indentation) and written back.
  const Tessel rendered = HolderFile::RenderItem(element);
  const String source = rendered.IsNil() ? String() : S(rendered);
  const String name = S(element->AttribSafeGet(Tessel("name")));
  const String group = S(element->AttribSafeGet(Tessel("group")));
  const bool marker = element->AttribExists(Tessel("invisible"));
  // Markers and shown items keep nothing. An unrenderable item keeps its stored form, and a
  // rendered item with no name or no content keeps its rendering.
  const Tessel kept = marker || (!source.empty() && !name.empty()) ? Tessel()
                      : rendered.IsNil()                           ? element->RenderAsStored()
                                                                   : rendered;
  element->Text = storedName;
  // An item read is not shown on its own: its group is made current without a redraw of the
  // group's button or menu (the load shows the current group once at its end).
  MakeGroupCurrent(group);
  if (marker) return;
  if (!source.empty() && !name.empty())
    AddDataToGroup(CurrData, CurrNames, CurrHier, source, name);
  else
    Kept.push_back({CurrNames, Tessel(name), kept});
  MustUpdatePosData = true;
}

// ---- Model -----------------------------------------------------------------------------

void HolderPalette::ClearArrays() {
  DocumentContextMenu* xcmm = SharedDocumentMenu();
  for (Integer i = HierMenus.Ubound(); i >= 0; --i)
    if (HierMenus[i] && HierMenus[i]->Parent && xcmm) xcmm->XRemoveHier(HierMenus[i]->Parent);
  ClearPosArray();
  Data.Clear();
  Names.Clear();
  HierMenus.Clear();
  Kept.clear();
  CurrData = nullptr;
  CurrNames = nullptr;
  CurrHier = nullptr;
}

void HolderPalette::ClearPosArray() {
  CellBot.Clear();
  CellLeft.Clear();
  CellRight.Clear();
  CellTop.Clear();
}

void HolderPalette::UpdateAfterChange() {
  NGroupInFile = Data.Ubound();
  CaptionGroupMenus();
  Changed = true;
  MustUpdatePosData = true;
  if (MySave) ControlSetters::SetControlEnabled(MySave, true);
  // Listeners hear of the change before the menus are rebuilt and the palette is redrawn.
  if (ChangedEvent) ChangedEvent(true);
  RebuildMenuTree();
  CustomRefresh();
}

void HolderPalette::DeleteSelected(Boolean withoutAsking) {
  if (!SelectionValid()) return;
  if (!withoutAsking && !AskDialog::AskYesNo(kAskDelete)) return;
  // Each parallel list loses the same index; the submenu loses it only if it holds that many
  // items.
  CurrData->Remove(Selected);
  CurrNames->Remove(Selected);
  if (CurrHier && Selected <= CurrHier->UboundItems()) CurrHier->Remove(Selected);
  // The shared menu rebuilds its flat list on next use.
  if (DocumentContextMenu* xcmm = SharedDocumentMenu()) xcmm->NeedsBuildFlat = true;
  Selected = -2;
  UpdateAfterChange();
}

void HolderPalette::RenameSelected() {
  if (!SelectionValid()) return;
  // An empty answer means the user cancelled or typed an invalid name, and the item keeps its
  // name.
  const String name = GetNewName(S(CurrNames->Data[Selected]));
  if (name.empty()) return;
  CurrNames->Data[Selected] = Tessel(name);
  // The submenu entry is renamed to match, when it exists.
  if (CurrHier && Selected <= CurrHier->UboundItems())
    CurrHier->Items[static_cast<size_t>(Selected)]->Text = name;
  UpdateAfterChange();
}

String HolderPalette::GetNewName(const String& oldName) {
  // A blank old name proposes kNewItem. The caller receives an empty string on cancel, on an empty
  // answer, or on text not allowed in an attribute (after a beep).
  const String answer = AskDialog::AskString(kAskName, oldName.empty() ? String(kNewItem) : oldName);
  if (answer.empty() || AskDialog::IsCancelAnswer(answer)) return String();
  if (XmlText::TextOKForAttribValue(Tessel(answer))) return answer;
  Files::BeepBox(kInvalidName);
  return String();
}

void HolderPalette::Save() {
  if (File) {
    std::vector<HolderFile::KeptItem> kept;
    for (const KeptItem& k : Kept)
      for (Integer g = 0; g <= Names.Ubound(); ++g)
        if (Names[g] == k.group) kept.push_back({g, k.name, k.source});
    // Changed is cleared only when the write succeeds, so a failed save leaves the Save control
    // enabled.
    if (HolderFile::WriteCTagHolderFile(File, Data, Names, CurrNames ? CurrNames->Name : Tessel(""), kept))
      Changed = false;
  }
  Selected = -2;
  CustomRefresh();
  if (MySave) ControlSetters::SetControlEnabled(MySave, Changed);
  if (ChangedEvent) ChangedEvent(Changed);
}

Boolean HolderPalette::CancelClose() {
  if (Changed) {
    String answer = AskDialog::AskSaveDialog(kAskSaveOnClose);
    // Lowercased, so the dialog's answer matches in any case.
    std::transform(answer.begin(), answer.end(), answer.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    // Only "cancel" stops the close; "save" saves first, and any other answer closes without
    // saving.
    if (answer == "cancel") return true;
    if (answer == "save") Save();
  }
  // An unchanged holder is not written: the file may hold what the palette does not read
  // (comments, other elements, the layout), and only an edit is worth rewriting it for.
  return false;
}

void HolderPalette::AddCMM(const Ref<HolderContextMenu>& menu) {
  myCmm = menu;
  // The menu gets a back-reference to act on this palette.
  if (myCmm) myCmm->Owner = Ref<HolderPalette>(this);
}

void HolderPalette::SetScrollVal(Integer first) {
  try {
    // Scrolling to the current row does nothing; a negative row is clamped to 0, and the scroll
    // bar is set back to 0.
    if (first == YScroll) return;
    YScroll = first;
    if (first < 0) {
      YScroll = 0;
      if (MyScroll) MyScroll->SetValue(0);
    }
    MustUpdatePosData = true;
    CustomRefresh();
  } catch (const std::exception& e) {
    Messages::MsgExType(e, "draggable setscrollval");
  }
}

void HolderPalette::CustomRefresh() {
  // Draws directly into a fresh Graphics and then asks for a normal refresh.
  DrawInto(Graphics());
  Refresh();
}

void HolderPalette::Dispose() {
  if (myCmm) {
    myCmm->Dispose();
    myCmm = nullptr;
  }
  myDelete = nullptr;
  File = nullptr;
  myRename = nullptr;
  MyScroll = nullptr;
  MySave = nullptr;
  // Clearing the arrays also takes this holder's submenus out of the shared menu.
  ClearArrays();
}

// ---- Groups ----------------------------------------------------------------------------

String HolderPalette::GetDefaultName(const String& name) {
  return name.empty() ? String(kDefaultGroup) : name;
}

Integer HolderPalette::GroupNum(const String& name) {
  const Tessel wanted(name);
  for (Integer i = 0; i <= Names.Ubound(); ++i)
    if (Names[i] && Names[i]->Name.Equals(wanted)) return i;
  return -1;
}

// Answers true only when a new group had to be created.
bool HolderPalette::MakeGroupCurrent(const String& name) {
  const String g = GetDefaultName(name);
  // The items of a group follow each other in the file: the current group needs no search.
  if (CurrNames && CurrNames->Name.Equals(Tessel(g))) return false;
  const Integer i = GroupNum(g);
  if (i >= 0) {
    CurrNames = Names[i];
    CurrData = Data[i];
    CurrHier = HierMenus[i];
    return false;
  }
  // A new group gets two lists of the same name and a submenu, the shared menu's at its stored
  // position when that menu exists; all three are appended so indices stay parallel.
  CurrNames = New<NamedList>(g);
  CurrData = New<NamedList>(g);
  DocumentContextMenu* xcmm = SharedDocumentMenu();
  CurrHier = xcmm ? xcmm->AddHierAtStoredPos(g) : New<MenuTree>(g, nullptr);
  CurrHier->MaxShownItems = kMenuItems;
  CurrHier->MoreText = kMoreInHolder;
  Names.Append(CurrNames);
  Data.Append(CurrData);
  HierMenus.Append(CurrHier);
  return true;
}

void HolderPalette::LoadOrMakeGroup(const String& name) {
  // A new group joins the group menu, whose rebuild shows the current group.
  if (MakeGroupCurrent(name)) {
    // Only a new group needs the captions and the group menu rebuilt; the rebuild also checks the
    // current group.
    CaptionGroupMenus();
    RebuildMenuTree();
  } else {
    CallGroupLoaded(name);
  }
}

void HolderPalette::CaptionGroupMenus() {
  const String holder = "Insert " + HolderFileNames::ctfFileName(File);
  for (Integer i = 0; i <= HierMenus.Ubound(); ++i)
    if (HierMenus[i] && HierMenus[i]->Parent)
      HierMenus[i]->Parent->Text = Names.Count() > 1 ? holder + " : " + S(Names[i]->Name) : holder;
}

void HolderPalette::ChooseGroup(const String& name) {
  LoadOrMakeGroup(name);
  // An index taken in the group shown before must not act on this one.
  if (!SelectionValid()) Selected = -2;
  // The cells of the group shown before must not take the presses of this one.
  MustUpdatePosData = true;
  SetScrollVal(0);
  CustomRefresh();
}

void HolderPalette::CreateGroup(const String& name) {
  // Duplicate names are refused with a beep.
  if (GroupNum(name) >= 0) {
    Files::BeepBox(kGroupExists);
    return;
  }
  // The name is not yet used, so ChooseGroup creates the group and shows it.
  ChooseGroup(name);
  UpdateAfterChange();
}

void HolderPalette::RenameGroup(const String& name) {
  // An empty name or a missing current group leaves everything unchanged.
  if (name.empty() || !CurrNames || !CurrData) return;
  CurrNames->Name = Tessel(name);
  CurrData->Name = Tessel(name);
  if (CurrHier) CurrHier->Title = name;
  UpdateAfterChange();
}

void HolderPalette::DeleteGroup() {
  // The last remaining group cannot be deleted.
  if (Names.Ubound() <= 0) return;
  const Integer i = GroupNum(CurrentGroupName());
  Integer current = -1;
  // The current group is found by list identity, falling back to its name.
  for (Integer k = 0; k <= Names.Ubound(); ++k)
    if (Names[k] == CurrNames) current = k;
  if (current < 0) current = i;
  if (current < 0) return;
  if (HierMenus[current] && HierMenus[current]->Parent)
    if (DocumentContextMenu* xcmm = SharedDocumentMenu()) xcmm->XRemoveHier(HierMenus[current]->Parent);
  // Removed from all three arrays at the same index, and the first group becomes current.
  Names.Remove(current);
  Data.Remove(current);
  HierMenus.Remove(current);
  CurrNames = Names[0];
  CurrData = Data[0];
  CurrHier = HierMenus[0];
  if (!SelectionValid()) Selected = -2;
  UpdateAfterChange();
}

void HolderPalette::FillGroupMenu() {
  if (!myHierMenu) return;
  myHierMenu->RemoveItems();
  // The menu lists the groups in array order.
  for (Integer i = 0; i <= Names.Ubound(); ++i) myHierMenu->AddItem(S(Names[i]->Name));
}

void HolderPalette::RebuildMenuTree() {
  FillGroupMenu();
  if (CurrNames) CallGroupLoaded(S(CurrNames->Name));
}

void HolderPalette::CallGroupLoaded(const String& name) {
  const String g = GetDefaultName(name);
  // The checkmark goes to the shown group's entry, with an empty name read as kDefaultGroup.
  if (myHierMenu) myHierMenu->SetOnlyItemChecked(myHierMenu->GetNamePos(g));
  if (GroupLoaded) GroupLoaded(g);
}

void HolderPalette::AddDataToGroup(const NamedListRef& sources, const NamedListRef& names,
                                         const Ref<MenuTree>& submenu, const String& source,
                                         const String& name) {
  // Nothing is added unless both lists exist.
  if (!sources || !names) return;
  sources->Append(Tessel(source));
  names->Append(Tessel(name));
  if (submenu) {
    Ref<MenuTreeItem> item = submenu->NewItem(name);
    // The submenu entry carries the owner window as its user data.
    if (item) item->UserData = OwnerWindow();
  }
}

void HolderPalette::MoveSelToGroupName(const String& group) {
  const Integer i = GroupNum(group);
  // An unknown target, no selection, or moving to the current group does nothing; otherwise the
  // item is copied and then deleted without asking.
  if (i < 0 || !SelectionValid() || Names[i] == CurrNames) return;
  AddDataToGroup(Data[i], Names[i], HierMenus[i], S(CurrData->Data[Selected]), S(CurrNames->Data[Selected]));
  DeleteSelected(true);
}

// ---- Inserting -------------------------------------------------------------------------

void HolderPalette::AddSelectedToXMLWindow() {
  if (!SelectionValid()) return;
  AddGroupAndNameToWindow(S(CurrNames->Name), S(CurrNames->Data[Selected]));
}

String HolderPalette::GetItem(const String& group, const String& name) {
  const Integer i = GroupNum(group);
  if (i < 0) return String();
  // A name not found, or one with no source at its index, gives an empty string.
  const Integer j = Names[i]->InArray(Tessel(name), true);
  if (j < 0 || j > Data[i]->Ubound()) return String();
  return S(Data[i]->Data[j]);
}

// Wraps the selection in the source's first element. For "<b></b>" and "x", close is 3 and gt is
// 2, so before is "<b>" and the result is "<b>x</b>". With no closing tag, no '>' before it, or an
// empty part, part becomes "***", before is cleared and the source is returned unchanged.
String HolderPalette::InsertInto(const String& source, String& before, String& part) {
  const auto close = source.find("</");
  // close of 0 is excluded so that close - 1 cannot wrap.
  const auto gt = close == String::npos || close == 0 ? String::npos : source.rfind('>', close - 1);
  if (close == String::npos || gt == String::npos || part.empty()) {
    part = "***";
    before.clear();
    return source;
  }
  before = source.substr(0, gt + 1);
  return before + part + source.substr(close);
}

void HolderPalette::AddGroupAndNameToWindow(const String& group, const String& name) {
  const String source = GetItem(group, name);
  HolderDocumentTarget* w = HolderDocuments::FindDocumentWindow();
  if (!w || source.empty()) return;
  // A window in source mode takes a text splice; any other takes the parsed tree.
  if (w->ModeIsSource()) {
    String part = w->SelText();
    String before;
    const String result = InsertInto(source, before, part);
    w->SetSelText(result, before, part);
    return;
  }
  MarkupNodeRef doc;
  if (XmlText::ParseXMLSource(Tessel(source), doc) && doc) {
    w->InsertInXML(doc);
  } else if (doc) {
    // A failed parse's partial document is disposed.
    doc->Dispose();
  }
}

// ---- Drawing ---------------------------------------------------------------------------

void HolderPalette::Event_Paint(const Ref<::Graphics>& g) { DrawInto(g); }

Integer HolderPalette::RowOfCell(Integer index) { return index; }

void HolderPalette::DrawInto(const Ref<::Graphics>& g) {
  try {
    // Before a load, the palette clears its arrays and draws nothing.
    if (!Inited) {
      ClearArrays();
      return;
    }
    const Integer H = Height();
    const Integer W = Width();
    if (!g || !CurrData || !CurrNames) return;
    g->ClearRect(0, 0, W, H);
    g->SetTextFont(ButtonLabels::ButtonFont);
    g->SetTextSize(ButtonLabels::ButtonFontSize);
    // Rows are at least 15 pixels high.
    rowheight = std::max<Integer>(g->TextAscent() + 6, 15);
    TextRise = rowheight - (ButtonLabels::ButtonFontSize + 2);
    // The colours are reset on each draw, because drawing the selected cell swaps two of them.
    cwhite = RGB(255, 255, 255);
    cWhiteBorder = RGB(255, 255, 255);
    cGrey = RGB(90, 90, 90);
    // A new size makes the stored cell rectangles stale.
    if (W != PrevWidth || H != PrevHeight) {
      MustUpdatePosData = true;
      PrevWidth = W;
      PrevHeight = H;
    }
    // Rectangles are rebuilt only for rows drawn below, so Cell index k is row k + YScroll.
    if (MustUpdatePosData) ClearPosArray();
    UboundRows = CurrData->Ubound();
    if (YScroll < 0) YScroll = 0;
    Ref<::Window> w = OwnerWindow();
    PicFileEnder = "|" + S(CurrNames->Name) + "|" + (w ? w->Title() : String());
    pictures_ = nullptr;
    // Icons come from the application's folder, or else from an existing HolderPictures directory
    // under the "Holders" data folder; without either, no icons are drawn.
    if (AppRequests* app = CurrentAppRequests()) {
      pictures_ = app->HolderPicturesFolder();
    } else if (Ref<FileRef> holders = AppDataFolders::Item("Holders")) {
      if (Ref<FileRef> pics = holders->Child("HolderPictures"); pics && pics->Directory())
        pictures_ = pics;
    }
    Integer y = 1;
    // With rowheight 15, rows start at y 1, 17, 33 and so on, until y passes the height.
    for (Integer i = YScroll; i <= UboundRows && i <= CurrNames->Ubound(); ++i) {
      const String name = S(CurrNames->Data[i]);
      const bool selected = i == Selected;
      // Swapping the border colours draws the selected cell sunken; the second swap restores them.
      if (selected) std::swap(cWhiteBorder, cGrey);
      const Integer textWidth = static_cast<Integer>(g->StringWidth(name));
      DrawCell(g, i, name, y, 1, textWidth, W);
      if (selected) std::swap(cWhiteBorder, cGrey);
      if (MustUpdatePosData) {
        CellLeft.Append(1);
        CellTop.Append(y);
        CellRight.Append(W + 1);
        CellBot.Append(y + rowheight);
      }
      y += rowheight + 1;
      if (y > H) break;
    }
    g->SetForeColor(RGB(85, 85, 85));
    g->DrawRect(0, 0, W + 1, H - 1);
    // The rectangles now match what was drawn.
    MustUpdatePosData = false;
    const Integer M = LastScroll();
    if (MyScroll && MyScroll->Maximum() != M) MyScroll->SetMaximum(M);
  } catch (const std::exception& e) {
    Messages::MsgExType(e, "draggable paintsubclass");
  }
}

void HolderPalette::DrawCell(const Ref<::Graphics>& g, Integer index, const String& name, Integer top,
                                   Integer left, Integer textWidth, Integer width) {
  (void)index;
  try {
    // Centres the text: for width 100 and text 40, x is 30 + 1 + 1 = 32.
    const Integer x = (width - textWidth) / 2 + 1 + left;
    const Integer y = top + rowheight - TextRise;
    // The item's icon: "<item>|<group>|<window title>" in the HolderPictures folder. The
    // name comes from the holder file, so it is only ever a name inside that folder.
    if (pictures_) {
      Ref<FileRef> file = pictures_->Child(name + PicFileEnder);
      if (file && file->Exists() && !file->Directory())
        if (Ref<Picture> pic = Picture::Open(file->NativePath()))
          g->DrawPicture(pic, 3, top + (rowheight - pic->Height()) / 2);
    }
    g->SetForeColor(cwhite);
    // A white copy one pixel down and right sits under the black text.
    g->DrawString(name, x + 1, y + 1);
    g->SetForeColor(cblack);
    g->DrawString(name, x, y);
    const Integer right = left + width;
    const Integer bottom = top + rowheight;
    g->SetForeColor(cWhiteBorder);
    // Light edges on the top and left and grey edges on the bottom and right make the cell look
    // raised.
    g->DrawLine(left, top, right, top);
    g->DrawLine(left, top, left, bottom);
    g->SetForeColor(cGrey);
    g->DrawLine(right, bottom, right, top);
    g->DrawLine(right, bottom, left, bottom);
  } catch (const std::exception& e) {
    Messages::MsgExType(e, "draggable.drawcell");
  }
}

// ---- Mouse, drag and drop --------------------------------------------------------------

void HolderPalette::Event_Open() {
  Canvas::Event_Open();
  // The selection is cleared, and text drops are accepted from now on.
  Selected = -2;
  AcceptTextDrop();
}

void HolderPalette::Event_Close() {
  // The palette's references and submenus are released before the canvas closes.
  Dispose();
  Canvas::Event_Close();
}

bool HolderPalette::Event_MouseDown(Integer x, Integer y) {
  try {
    const Integer previous = Selected;
    Selected = -2;
    const Integer n = std::min(CellLeft.Ubound(), CurrData ? CurrData->Ubound() : -1);
    // Cells are tested from the last back, and a hit maps to row k + YScroll.
    for (Integer k = std::min({n, CellRight.Ubound(), CellTop.Ubound(), CellBot.Ubound()}); k >= 0; --k) {
      if (CellLeft[k] <= x && x <= CellRight[k] && CellTop[k] <= y && y <= CellBot[k]) {
        Selected = k + YScroll;
        break;
      }
    }
    if (!SelectionValid()) Selected = -2;
    // The press sound plays only when the press hits a cell.
    if (Selected != -2) Controls::PlayThemeSound(Controls::kSoundPress);
    Integer now = Clock();
    if (Selected == previous) {
      // A second press on the same cell within kInsertTicks inserts it. Setting now to 0 stops a
      // third press from counting as another double press.
      if (now - kInsertTicks < MouseDownTime) {
        now = 0;
        AddSelectedToXMLWindow();
      }
    } else {
      // Delete and Rename are enabled only while a cell is selected.
      if (myDelete) ControlSetters::SetControlEnabled(myDelete, Selected > -1);
      if (myRename) ControlSetters::SetControlEnabled(myRename, Selected > -1);
      CustomRefresh();
    }
    if (IsContextualClick() && myCmm) {
      // The menu takes the release; this press ends here.
      CancelPress();
      myCmm->OpenAndBuild();
    }
    // Recorded after handling, for the next double-press test and for drags.
    MouseDownTime = now;
  } catch (const std::exception& e) {
    Messages::MsgExType(e, "Draggable MouseDown");
  }
  return true;
}

void HolderPalette::Event_MouseDrag(Integer x, Integer y) {
  (void)x;
  (void)y;
  try {
    // A drag starts only with a valid selection and kDragTicks after the press.
    if (!SelectionValid() || !(MouseDownTime < Clock() - kDragTicks)) return;
    // Marks this palette as the drag source, so dropping on itself is ignored.
    DragAndDrop::DragFrom = Ref<Control>(this);
    const Integer k = Selected - YScroll;
    if (k < 0 || k > CellLeft.Ubound()) return;
    // The cell rectangle is moved into the parent's coordinates for the drag image.
    auto drag = New<DragItem>(Widget(), CellLeft[k] + Left(), CellTop[k] + Top(), CellRight[k] - CellLeft[k],
                              CellBot[k] - CellTop[k]);
    drag->SetText(S(CurrData->Data[Selected]));
    drag->Drag();
  } catch (const std::exception& e) {
    Messages::MsgExType(e, "draggable mousedrag");
  }
}

Integer HolderPalette::LastScroll() const {
  const Double shown = static_cast<Double>(Height()) / static_cast<Double>(rowheight + 1);
  // With height 160 and rowheight 15, shown is 10. With UboundRows 20, the last first row is 13,
  // and never less than 0.
  return std::max<Integer>(static_cast<Integer>(UboundRows + 3 - shown), 0);
}

// The wheel moves the scroll bar, whose change scrolls the cells.
bool HolderPalette::Event_MouseWheel(Integer x, Integer y, Integer deltaX, Integer deltaY) {
  (void)x, (void)y, (void)deltaX;
  if (deltaY == 0) return false;
  // The new first row stays within 0 to LastScroll.
  const Integer first = std::clamp<Integer>(YScroll + deltaY, 0, LastScroll());
  if (MyScroll)
    MyScroll->SetValue(first);
  else
    SetScrollVal(first);
  return true;
}

void HolderPalette::Event_MouseUp(Integer x, Integer y) {
  (void)x;
  (void)y;
  Controls::PlayThemeSound(Controls::kSoundRelease);
}

void HolderPalette::Event_DropObject(const Ref<DragItem>& item, Integer action) {
  (void)action;
  MarkupNodeRef doc;
  try {
    if (!item || !item->TextAvailable() || !CurrData || !CurrNames) return;
    const String text = item->Text();
    // Text dragged from this palette is not added again.
    if (DragAndDrop::DragFrom.Get() == this) return;
    const Integer length = static_cast<Integer>(text.size());
    if (length > kLargeDrop) {
      // For example, 300000 bytes is shown as 292 KB.
      const String kb = Numbers::IntStr(length / 1024);
      if (!AskDialog::AskNoYes("That dragged text is very large for a custom element (" + kb +
                               "KB). Include it anyway?"))
        return;
    }
    VerdictRef error;
    // Text that is not XML is refused with a beep, and any partial document is disposed.
    if (!XmlText::ParseXMLSource(Tessel(text), doc, error) || error || !doc) {
      if (doc) doc->Dispose();
      doc = nullptr;
      Files::BeepBox(kInvalidDrop);
      return;
    }
    String proposal;
    // Only a drop with a single top-level node proposes a name. For an element it is the element's
    // name, with leading '?' and '!' removed; for a text node it is the escaped text.
    if (doc->UboundChild() == 0) {
      NodeRef node = doc->Child[0];
      if (auto* el = DownCast<MarkupNode>(node.Get())) {
        proposal = S(el->Name());
        while (!proposal.empty() && (proposal[0] == '?' || proposal[0] == '!')) proposal.erase(0, 1);
      } else if (auto* t = DownCast<TextNode>(node.Get())) {
        proposal = S(t->GetEscapedText());
      }
    }
    // An empty name cancels; the dragged text is stored as it was dropped, not the parsed tree.
    const String name = GetNewName(proposal);
    if (!name.empty()) {
      CurrNames->Append(Tessel(name));
      CurrData->Append(Tessel(text));
      if (CurrHier)
        if (Ref<MenuTreeItem> entry = CurrHier->NewItem(name)) entry->UserData = OwnerWindow();
      Selected = -2;
      UpdateAfterChange();
    }
  } catch (const std::exception& e) {
    Messages::MsgExType(e, "draggable dropobject");
  }
  // Each return inside the try comes before the parse or after its own dispose, so this line
  // covers the naming path and exceptions.
  if (doc) doc->Dispose();
}

void HolderPalette::SelectNamedLine(const String& text) {
  Integer match = -1;
  Integer position = 0;
  if (!text.empty() && CurrNames) {
    for (Integer i = 0; i <= CurrNames->Ubound(); ++i) {
      const Integer p = InStrB(S(CurrNames->Data[i]), text);
      // The name holding the text earliest wins, and ties keep the lower index. For names "ab" and
      // "b", searching "b" gives 2 and then 1, so the second name is chosen.
      if (p > 0 && (match < 0 || p < position)) {
        match = i;
        position = p;
      }
    }
  }
  const Integer previous = Selected;
  // No match gives -1, and scrolling to -1 is clamped to row 0.
  Selected = match;
  const Integer row = RowOfCell(match);
  if (YScroll == row) {
    // When the row is already first, a redraw is needed only if the selection changed.
    if (Selected != previous) CustomRefresh();
  } else {
    SetScrollVal(row);
  }
}
