/*
 * Builds the floating tool strip that carries the application's menus, its command buttons, the
 * selection labels, a tips line and a progress bar. Buttons forward commands to the front document
 * window through RunCommand. SetControlsEnabled and EnableMenusForDocWin keep buttons and menu
 * items in step with that window. A progress sink object relays parse and render progress back to
 * the bar's progress bar and tips line. SetSize either docks the bar across the top of the main
 * screen or floats it at a saved, screen-clamped position. The ToolBar namespace keeps one bar,
 * makes it lazily, and installs it as the window-role accessor and DTD progress host.
 */
#include "ui/toolbar/ToolBarWindow.h"

#include <QMenuBar>
#include <algorithm>
#include <QWidget>

#include "services/AppRequests.h"
#include "services/Media.h"
#include "services/PreferenceStore.h"
#include "services/WindowFrames.h"
#include "services/ControlSetters.h"
#include "services/Settings.h"
#include "services/ShellCommands.h"
#include "services/AppWindowsHost.h"
#include "services/AppWindowList.h"
#include "services/Menu.h"
#include "services/MenuItems.h"
#include "services/NamedPictures.h"
#include "dtd/DTDProgressHost.h"
#include "platform/gui/Application.h"
#include "platform/gui/DragItem.h"
#include "platform/gui/Keyboard.h"
#include "text/Files.h"
#include "widgets/AskDialog.h"
#include "widgets/WindowPlacement.h"
#include "ui/toolbar/BrowserOpener.h"
#include "ui/toolbar/ScriptsHandler.h"
#include "ui/toolbar/UpdateReply.h"

namespace {

// Optional replacement for the front-window lookup. It is a function-local static, so it exists on
// first use and is shared by every caller.
ToolBarWindow::FrontFinder& Finder() {
  static ToolBarWindow::FrontFinder finder;
  return finder;
}

// Shown when a parse report carries no text of its own.
const char* const kProgressParse = "Parsing XML...";
// How often the bar looks at the main screen's size, in milliseconds.
constexpr Integer kScreenCheckPeriod = 2000;
const char* const kProgressRender = "Rendering XML...";

// A sink's texts may be nil.
String TextOf(const Tessel& t) { return Exists(t) ? t.ToString() : String(); }

}  // namespace

// ---- Progress sink -------------------------------------------------------------------

void ToolBarWindowCallBack::ParseProgress(Integer done, Integer total, const Tessel& message) {
  // Without a bar the report is dropped.
  if (!bar_) return;
  String m = TextOf(message);
  if (m.empty()) m = kProgressParse;
  // StartProgress does nothing once the progress bar is visible, so repeated reports only move the
  // value and text.
  bar_->StartProgress(m);
  bar_->dispProgress(done, total, m);
}

void ToolBarWindowCallBack::RenderProgress(Integer done, Integer total, const Tessel& message) {
  if (!bar_) return;
  // The render title is shown only when the progress bar first appears. Later reports show the
  // sink's text, and an empty text leaves the tips line as it is unless a pending one-time message
  // takes its place.
  bar_->StartProgress(kProgressRender);
  bar_->dispProgress(done, total, TextOf(message));
}

void ToolBarWindowCallBack::EndParse() {
  if (bar_) bar_->ProgressEnded();
}

void ToolBarWindowCallBack::EndRender() {
  if (bar_) bar_->ProgressEnded();
}

// ---- Construction --------------------------------------------------------------------

Ref<PictureButton> ToolBarWindow::AddButton(const String& name, Ref<Picture> (*pic)(), Integer left, bool enabled) {
  // A plain picture button, given the shared size and the shared command handler.
  return AddButtonOf(New<PictureButton>(), name, pic, left, enabled);
}

template <class T>
Ref<T> ToolBarWindow::AddButtonOf(const Ref<T>& button, const String& name, Ref<Picture> (*pic)(), Integer left,
                           bool enabled) {
  // The top is fixed at 3 and the size at 24 by 22, with no locks. The horizontal place given here
  // is later recomputed by PositionControls.
  Add(button, name, left, 3, 24, 22, 0);
  if (pic) button->SetBackdrop(pic());
  button->SetEnabled(enabled);
  // Every button gets this handler, but only names found in the table run a command. Names missing
  // from it, such as pbMapTyping or pbBehavior, do nothing here, and those two replace this
  // handler further down.
  button->onAction = [this, name] {
    static const std::vector<std::pair<String, ToolCommand>> kCommands = {
        {"pbNewElement", ToolCommand::kNewElement}, {"pbDuplicate", ToolCommand::kDuplicate},
        {"pbNewText", ToolCommand::kNewText},       {"pbNewPI", ToolCommand::kNewPI},
        {"pbNewComment", ToolCommand::kNewComment}, {"pbNewDTD", ToolCommand::kNewDTD},
        {"pbNewCData", ToolCommand::kNewCData},     {"pbNewEmpty", ToolCommand::kNewEmpty},
        {"pbDelete", ToolCommand::kDelete},         {"pbClean", ToolCommand::kClean},
        {"pbViewText", ToolCommand::kViewText},     {"pbViewObj", ToolCommand::kViewObj},
        {"pbTick", ToolCommand::kValidate},         {"pbRenderView", ToolCommand::kRenderView}};
    for (const auto& [n, command] : kCommands) {
      if (n != name) continue;
      // Option asks for the name first.
      ToolCommand c = command;
      // With Option held, three commands are swapped. A new element or PI asks for its name, and
      // the tick button only checks well-formedness instead of validating.
      if (Keyboard::OptionKey() && c == ToolCommand::kNewElement) c = ToolCommand::kNewDialogElement;
      if (Keyboard::OptionKey() && c == ToolCommand::kNewPI) c = ToolCommand::kNewDialogPI;
      if (Keyboard::OptionKey() && c == ToolCommand::kValidate) c = ToolCommand::kCheckWellFormed;
      RunCommand(c);
      return;
    }
  };
  return button;
}

// A floating frame, 750 wide and one strip high. The height stays pinned because the min and max
// sizes below share it.
ToolBarWindow::ToolBarWindow() : Window(kFrameFloating, 750, kStripHeight) {
  SetMaximizeButton(false);
  // Layout: the application's menus live on this window.
  if (AppRequests* app = CurrentAppRequests()) {
    // The application's menu bar is attached to this window. Closing, hiding and showing the bar
    // are handled differently further down depending on whether it is there.
    if (app->MenuBar()) SetMenuBar(app->MenuBar()->NewQtMenuBar());
  }
  SetMinSize(640, kStripHeight);
  SetMaxSize(30000, kStripHeight);
  SetHasBackColor(true);
  SetBackColor(Color(0xB7, 0xB7, 0xB7));
  SetTitle("");
  SetVisible(false);
  SetResizable(false);

  // CreateControls.
  ParseObserver1 = New<ToolBarWindowCallBack>(this);
  ToolTipManager1 = New<ToolTipManager>();
  ToolTipManager1->onOpen = [this] { RegisterTips(); };
  auto label = [this](const String& name, const String& text, Integer left, Integer width, bool visible,
                      Integer locks) {
    // The row under the buttons: a larger text size is lowered to what it holds.
    Ref<HelpLabel> t = Add(New<HelpLabel>(text), name, left, 26, width, kStripHeight - 26, locks);
    t->SetTextSize(10);
    t->SetVisible(visible);
    t->RoomHeight = kStripHeight - 26;
    return t;
  };
  const Integer rightBottom = Control::kLockRight | Control::kLockBottom;
  lblSelByte = label("lblSelByte", "Byte:", 599, 148, false, rightBottom);
  stXMLSelCount = label("stXMLSelCount", "", 599, 147, true, rightBottom);
  stToolTips = label("stToolTips", "", 8, 722, true, Control::kLockLeft | Control::kLockRight);
  lblSelLine = label("lblSelLine", "Line:", 444, 148, false, rightBottom);
  // The click areas of the two selection labels lie over them (they draw nothing) and are
  // shown with them; a press is taken so that its release runs Go To Byte or Go To Line.
  btLblSelByte = Add(New<Canvas>(), "btLblSelByte", 599, 26, 148, 16, rightBottom);
  btlblSel = Add(New<Canvas>(), "btlblSel", 444, 26, 148, 16, rightBottom);
  for (const Ref<Canvas>& area : {btLblSelByte, btlblSel}) {
    area->SetVisible(false);
    area->onMouseDown = [](Integer, Integer) { return true; };
  }
  // Hidden until a parse or render starts; StartProgress shows it and resets it to 0 of 100.
  ProgressBar1 = Add(New<ProgressBar>(), "ProgressBar1", 300, 29, 139, 12, rightBottom);
  ProgressBar1->SetMaximum(100);
  ProgressBar1->SetVisible(false);
  btLblSelByte->onMouseUp = [this](Integer, Integer) { RunCommand(ToolCommand::kGotoByte); };
  btlblSel->onMouseUp = [this](Integer, Integer) { RunCommand(ToolCommand::kGotoLine); };
  // Any font change re-measures the three selection labels, since their widths come from the byte
  // label's font.
  lblSelByte->onFontsChanged = [this] { FitSelectionLabels(); };

  // These left positions are only starting values; PositionControls lays the buttons out again in
  // groups when the window opens.
  pbViewText = AddButton("pbViewText", PicViewText, 5, false);
  pbViewObj = AddButton("pbViewObj", PicViewObj, 33, false);
  pbViewInBrowser = AddButtonOf(New<BrowserOpener>(), "pbViewInBrowser", PicViewInBrowser, 70, true);
  pbRenderView = AddButton("pbRenderView", picfind, 113, false);
  pbNewElement = AddButton("pbNewElement", picelement, 144, false);
  pbNewEmpty = AddButton("pbNewEmpty", picemptyelement, 172, false);
  pbNewPI = AddButton("pbNewPI", picpi, 200, false);
  pbNewDTD = AddButton("pbNewDTD", picExclamEle, 228, false);
  pbNewText = AddButton("pbNewText", pictext, 256, false);
  pbNewComment = AddButton("pbNewComment", piccomment, 284, false);
  pbNewCData = AddButton("pbNewCData", piccdata, 312, false);
  pbDuplicate = AddButton("pbDuplicate", picduplicate, 340, false);
  pbDelete = AddButton("pbDelete", picdelete, 368, false);
  pbTick = AddButton("pbTick", pictick, 403, false);
  pbClean = AddButton("pbClean", picclean, 431, false);
  pbMapTyping = AddButton("pbMapTyping", PicKeynative, 466, false);
  pbQuickMap = AddButtonOf(New<MenuButton>(), "pbQuickMap", PicMapEnts, 494, false);
  pbBehavior = AddButton("pbBehavior", PicSelectInsertedFalse, 529, true);
  hcInsertWhere = AddButtonOf(New<MenuButton>(), "hcInsertWhere", PicInsertInAbove, 557, true);
  hcScriptRun = AddButtonOf(New<ScriptsHandler>(), "hcScriptRun", PicScriptRun, 592, true);

  // Replaces the table handler: toggles the global setting, then refreshes the button's picture
  // and tip.
  pbBehavior->onAction = [this] {
    Settings::SelectInsertedElement = !Settings::SelectInsertedElement;
    SetBehaviourTip();
  };
  pbMapTyping->onAction = [this] {
    Ref<Window> w;
    // The front window's new value is also the one later documents start with.
    if (ToolBarDocument* doc = CanGetFrontDocWin(w)) {
      // The toggle starts from the front document's own value, not the global one. With no usable
      // document only the tip is refreshed.
      Settings::MainMapTyping = !doc->MapTyping();
      doc->SetMapTyping(Settings::MainMapTyping);
    }
    SetMapTypingTip();
  };
  // The items are added on each opening in positions 0 to 3, matching the values of
  // Settings::InsertWhere. BuildInsertWhereChecks then ticks the current one.
  hcInsertWhere->onOpen = [this] {
    hcInsertWhere->AddItem("Insert inside at start", false);
    hcInsertWhere->AddItem("Insert inside at end", false);
    hcInsertWhere->AddItem("Insert before", false);
    hcInsertWhere->AddItem("Insert after", false);
    BuildInsertWhereChecks();
  };
  hcInsertWhere->onMenuChosen = [this](const Ref<MenuTree>& menu) {
    if (!menu || !menu->SelectedMenuTreeItem()) return;
    // The item's position is stored as the setting. For example, choosing "Insert before" stores
    // 2.
    const Integer index = menu->GetItemPos(menu->SelectedMenuTreeItem());
    if (index < 0) return;
    Settings::InsertWhere = index;
    BuildInsertWhereChecks();
  };
  pbQuickMap->onOpen = [this] {
    pbQuickMap->AddItem("Map To Native", false);
    pbQuickMap->AddItem("Map To Entity", false);
    pbQuickMap->AddItem("Map To Numeric Entities", false);
  };
  pbQuickMap->onMenuChosen = [this](const Ref<MenuTree>& menu) {
    if (!menu || !menu->SelectedMenuTreeItem()) return;
    static const ToolCommand kMaps[] = {ToolCommand::kMapToNative, ToolCommand::kMapToEntity,
                                        ToolCommand::kMapToNumeric};
    const Integer index = menu->GetItemPos(menu->SelectedMenuTreeItem());
    // Positions 0 to 2 map onto kMaps in the order the items were added; any other position is
    // ignored.
    if (index >= 0 && index < 3) RunCommand(kMaps[index]);
  };

  pbUTF = AddButtonOf(New<MenuButton>(), "pbUTF", PicUTFFormat, 622, true);
  pbUTF->SetVisible(false);
  pbUTF->onOpen = [this] { pbUTF_Open(); };
  pbUTF->onBeforeMenuChoose = [this] { pbUTF_BeforeMenuChoose(); };
  pbUTF->onMenuChosen = [this](const Ref<MenuTree>& menu) { pbUTF_MenuChosen(menu); };
  // Filled and used by PositionControls.
  mv = New<SelfMovingControlList>();

  // Fires once, 200 ms after it starts, as a fallback setup. Setup skips itself if it already ran,
  // and it does nothing before Event_Open.
  SetupTimer = Add(New<Timer>(), "SetupTimer");
  SetupTimer->SetPeriod(200);
  SetupTimer->SetMode(Timer::kModeSingle);
  SetupTimer->onAction = [this] {
    if (!HasBeenSetUp) Setup();
  };
  CallBackEndTimer = Add(New<Timer>(), "CallBackEndTimer");
  CallBackEndTimer->SetPeriod(20);
  // Turns itself off on its first tick, so the progress bar disappears about 20 ms after
  // ProgressEnded arms the timer.
  CallBackEndTimer->onAction = [this] {
    CallBackEndTimer->SetMode(Timer::kModeOff);
    ProgressBar1->SetVisible(false);
  };
  ScreenSizeHandler1 = Add(New<ScreenSizeHandler>(), "ScreenSizeHandler1");
  ScreenSizeHandler1->Width = 32;
  ScreenSizeHandler1->Height = 32;
  ScreenSizeHandler1->SetPeriod(kScreenCheckPeriod);
  ScreenSizeHandler1->SetMode(Timer::kModeMultiple);
  KeyDownTimer = Add(New<Timer>(), "KeyDownTimer");
  KeyDownTimer->SetPeriod(200);
  // Runs only while the pointer is over the bar: Event_MouseEnter starts it and Event_MouseExit
  // stops it.
  KeyDownTimer->onAction = [this] { KeyDownTimer_Action(); };
  UpdateChecker1 = Add(New<UpdateChecker>(), "UpdateChecker1");
  UpdateChecker1->onPageReceived = [this](const String&, Integer, const Ref<InternetHeaders>&,
                                          const String& content) { UpdateChecker1_PageReceived(content); };
}

ToolBarWindow::~ToolBarWindow() {
  // Cuts the sink's link to this bar. Other holders of the sink, such as OneTimeMessage or the DTD
  // progress host's callers, may keep it after the bar is gone.
  if (ParseObserver1) ParseObserver1->Detach();
}

void ToolBarWindow::Event_Open() {
  ControlSetters::UnParent(this);
  // The same key is written back by a quitting close in Event_CancelClose. SetSize reads this flag
  // to choose the docked or the floating layout.
  rDetached = PreferenceStore::GetPrefBoolean("BarDetatched");
  AcceptFileDrop();
  ParseObserver1->TicksPerUpdate = 60;
  ScreenSizeHandler1->Check();
  ControlSetters::SetWinBackColorToFillColor(this);
  ToolTipManager1->Init();
  ToolTipManager1->Activated = true;
  MyPic = Media::GetPicFromFile("toolbar.pict");
  // Controls are laid out before Setup, so SetSize can take the floating width from hcScriptRun's
  // final place.
  PositionControls();
  // Setup does nothing until this flag is set, so an earlier SetupTimer tick is harmless.
  MyOpened = true;
  Setup();
  // A pending one-time message from the sink replaces this greeting, once.
  SetTipsString("Welcome to Arbolet");
}

void ToolBarWindow::RegisterTips() {
  // Run each time the tip manager opens. The fixed texts come first, then the three tips that
  // depend on settings are set to match those settings.
  const std::pair<Ref<Control>, const char*> tips[] = {
      {pbNewElement, "Creates a new element."},
      {pbTick, "Verifies your XML for well-formedness, and uses a DTD if any is found."},
      {pbNewText, "Creates a new plain string data."},
      {pbNewPI, "Creates a new processing instruction."},
      {pbNewEmpty, "Creates a new empty element."},
      {pbNewDTD, "Creates a new '<!tag>' type tag."},
      {pbNewCData, "Creates a new CData section."},
      {pbViewObj, "Switches from source editing to hierarchical-tree view."},
      {pbViewText, "Switches from hierarchical-tree to source editing view."},
      {pbDuplicate, "Duplicates all selected elements and strings."},
      {pbDelete, "Deletes all selected elements and strings."},
      {pbClean, "Cleans up the XML by reformatting it."},
      {lblSelByte, "Meaning: byte selection start, number of bytes selected."},
      {lblSelLine, "Meaning: line selection start, number of lines selected."},
      {btLblSelByte, "Meaning: byte selection start, number of bytes selected."},
      {btlblSel, "Meaning: line selection start, number of lines selected."},
      {stXMLSelCount, "Meaning: number of selected items, number of visible items."},
      {pbViewInBrowser, "Shows the document in your browser."},
      {pbQuickMap, "Lets you convert strings. Native to/from entities."},
      {pbRenderView, "Renders the selected XML in a new window."},
      {hcScriptRun, "Executes a shell script in the scripts folder."},
      {pbUTF, "Default encoding for opened text files with unknown format."},
  };
  for (const auto& [control, text] : tips) ToolTipManager1->ChangeTip(control, text);
  SetBehaviourTip();
  SetCommentTip();
  BuildInsertWhereChecks();
}

// ---- Front document and enabling -------------------------------------------------------

ToolBarWindow::FrontFinder ToolBarWindow::SetFrontFinder(FrontFinder finder) {
  // Returns the previous finder so a caller can restore it. An empty finder makes FrontDocWindow
  // fall back to the application's window list.
  FrontFinder old = std::move(Finder());
  Finder() = std::move(finder);
  return old;
}

Ref<Window> ToolBarWindow::FrontDocWindow() {
  if (Finder()) return Finder()();
  Ref<Window> w;
  AppWindowList::CanGetFrontDocWin(w);
  return w;
}

ToolBarDocument* ToolBarWindow::CanGetFrontDocWin(Ref<Window>& w) {
  w = FrontDocWindow();
  // A document whose input is held while it is judged takes nothing from the bar meanwhile.
  ToolBarDocument* doc = w && !w->InputHeld() ? dynamic_cast<ToolBarDocument*>(w.Get()) : nullptr;
  // The window is cleared unless it is a usable document, so callers never hold a window without
  // its document.
  if (!doc) w = nullptr;
  return doc;
}

void ToolBarWindow::SetControlsEnabled(const Ref<Window>& w) {
  Ref<Window> front;
  ToolBarDocument* doc = CanGetFrontDocWin(front);
  // A call for a particular window that is not the front one changes nothing; a null window means
  // refresh for whatever is in front.
  if (front && w && w.Get() != front.Get()) return;
  const FrontDocState s = FrontDocState::Of(doc);
  const ToolBarEnabling e = ToolBarEnabling::For(s, Settings::ViewHideComments);
  using ControlSetters::SetControlEnabled;
  // The five new-node buttons are touched only when a front window appears or disappears, since
  // e.newNodes depends on nothing else.
  if (s.hasW != PrevHasW) {
    for (const auto& b : {pbNewElement, pbNewEmpty, pbNewPI, pbNewDTD, pbNewCData})
      SetControlEnabled(b, e.newNodes);
  }
  SetControlEnabled(pbNewComment, e.newComment);
  SetControlEnabled(pbNewText, e.newText);
  pbViewInBrowser->BOEnabled(e.browserItems);
  SetControlEnabled(pbViewObj, e.viewObj);
  SetControlEnabled(pbViewText, e.viewText);
  SetControlEnabled(pbTick, e.tick);
  SetControlEnabled(pbClean, e.clean);
  SetControlEnabled(pbQuickMap, e.quickMap);
  SetControlEnabled(pbRenderView, e.renderView);
  // Delete and Duplicate share one rule: a tree view with a selection, or any source view.
  SetControlEnabled(pbDelete, e.deleteDuplicate);
  SetControlEnabled(pbDuplicate, e.deleteDuplicate);
  ControlSetters::SetControlVis(stXMLSelCount, e.selCountVisible);
  // With no document the selection labels hide and the tips line widens.
  if (!s.hasW) SetLblTextVis(false);
  SetMapTypingTip();
  PrevHasW = s.hasW;
}

// Sets the four text-dependent buttons together, overriding what SetControlsEnabled chose until it
// next runs.
void ToolBarWindow::SetEnableSourceTextExists(Boolean exists) {
  for (const auto& b : {pbTick, pbClean, pbDelete, pbDuplicate}) ControlSetters::SetControlEnabled(b, exists);
}

void ToolBarWindow::EnableMenusForDocWin(const Ref<Window>& w) {
  AppRequests* app = CurrentAppRequests();
  const Ref<Menu> menus = app ? app->MenuBar() : nullptr;
  if (!menus) return;
  auto enable = [&](const char* name, bool on) {
    if (Ref<MenuItem> item = menus->Lookup(name)) item->SetEnabled(on);
  };
  // Menu items copy the buttons' states, so SetControlsEnabled must have run first. The
  // new-element and new-PI items are only switched on here, never off.
  if (pbNewElement->Enabled()) {
    enable("ToolsNewElement", true);
    enable("MenuEnterElement", true);
  }
  if (pbNewPI->Enabled()) {
    enable("ToolsNewProcessingInstruction", true);
    enable("MenuEnterPI", true);
  }
  if (pbNewElement->Enabled() || pbNewPI->Enabled()) enable("NewDialogEntry", true);
  enable("ToolsNewEmptyElement", pbNewEmpty->Enabled());
  enable("ToolsNewExclamEle", pbNewDTD->Enabled());
  enable("ToolsNewString", pbNewText->Enabled());
  enable("ToolsNewComment", pbNewComment->Enabled());
  enable("ToolsNewCDataSection", pbNewCData->Enabled());
  enable("ToolsDuplicate", pbDuplicate->Enabled());
  ToolBarDocument* doc = w ? dynamic_cast<ToolBarDocument*>(w.Get()) : nullptr;
  // Validation stays available for a tree view whose root has children, even while the tick button
  // is off.
  enable("ToolsValidateWithoutDTD", (doc && doc->ModeIsXML() && doc->RootHasChildren()) || pbTick->Enabled());
  enable("ToolsCleanXML", pbClean->Enabled() && pbClean->Visible());
}

void ToolBarWindow::RunCommand(ToolCommand command) {
  Ref<Window> w;
  // Commands go only to the front document; with none, or with its input held, the click is
  // ignored.
  if (ToolBarDocument* doc = CanGetFrontDocWin(w)) doc->RunToolCommand(command);
}

// ---- Selection labels ------------------------------------------------------------------

// Each label is as wide as its usual longest text in its font; the right edges stay, the
// line's label keeps its gap to the byte's, and the click areas lie over their labels.
void ToolBarWindow::FitSelectionLabels() {
  // All of them have the preference font; the byte label's is measured.
  const auto fit = [this](const Ref<HelpLabel>& label, Integer right, const String& widest) {
    // Every width is measured in lblSelByte's font with 4 pixels of room, and each label is placed
    // to end at the given right edge.
    const Integer width = lblSelByte->TextWidthOf(widest) + 4;
    label->SetBounds(right - width, label->Top(), width, label->Height());
  };
  // Taken before the byte label is resized; fit keeps this right edge for both the byte label and
  // the selection count.
  const Integer right = lblSelByte->Left() + lblSelByte->Width();
  fit(lblSelByte, right, "Byte: 99999, for 99999");
  fit(stXMLSelCount, right, "SelCount: 99999 / 99999");
  // Uses the byte label's new left edge, leaving an 8-pixel gap before it.
  fit(lblSelLine, lblSelByte->Left() - 8, "Line: 9999, for 9999");
  btLblSelByte->SetBounds(lblSelByte->Left(), lblSelByte->Top(), lblSelByte->Width(), lblSelByte->Height());
  btlblSel->SetBounds(lblSelLine->Left(), lblSelLine->Top(), lblSelLine->Width(), lblSelLine->Height());
  // Reapplies the current visibility, so the tips line's width follows the moved line label.
  SetLblTextVis(lblSelLine->Visible());
}

void ToolBarWindow::SetLblTextVis(Boolean visible) {
  ControlSetters::SetControlVis(lblSelByte, visible);
  ControlSetters::SetControlVis(lblSelLine, visible);
  ControlSetters::SetControlVis(btLblSelByte, visible);
  ControlSetters::SetControlVis(btlblSel, visible);
  if (visible) {
    // The tips line stops 8 pixels before the line label. With the labels hidden it spans the
    // window less 30.
    ControlSetters::SetControlWidth(stToolTips, lblSelLine->Left() - 8 - stToolTips->Left());
  } else {
    ControlSetters::SetControlWidth(stToolTips, Width() - 30);
  }
}

void ToolBarWindow::UpdateLblSel(Integer a, Integer b, Integer c, Integer d) {
  // The byte start moves up by one only when something is selected (b > 0). The line start gets
  // that shift only when c is 0 or less. For example, a=0, b=5, c=0, d=1 gives "Byte: 1, for 5"
  // and "Line: 1, for 1", while c=3 shows "Line: 3".
  const Integer k = b > 0 ? 1 : 0;
  const Integer k2 = c > 0 ? 0 : k;
  ControlSetters::SetControlText(lblSelByte, "Byte: " + std::to_string(a + k) + ", for " + std::to_string(b));
  ControlSetters::SetControlText(lblSelLine,
                                 "Line: " + std::to_string(c + k2) + ", for " + std::to_string(d));
}

// ---- Toggle faces ----------------------------------------------------------------------

void ToolBarWindow::SetBehaviourTip() {
  const bool on = Settings::SelectInsertedElement;
  pbBehavior->ChangePic(on ? PicSelectInsertedTrue() : PicSelectInsertedFalse());
  ToolTipManager1->ChangeTip(
      pbBehavior, on ? "Inserted elements are auto-selected." : "Inserted elements are not auto-selected.");
}

void ToolBarWindow::SetMapTypingTip() {
  Ref<Window> w;
  ToolBarDocument* doc = CanGetFrontDocWin(w);
  // The button is usable only in a source view; elsewhere it shows the global setting.
  const bool source = doc && doc->ModeIsSource();
  ControlSetters::SetControlEnabled(pbMapTyping, source);
  const bool on = source ? doc->MapTyping() : Settings::MainMapTyping;
  pbMapTyping->ChangePic(on ? picKeyentity() : PicKeynative());
  pbMapTyping->SetChecked(on);
  ToolTipManager1->ChangeTip(pbMapTyping, on ? "Mapping of typed characters to entities is on."
                                             : "Mapping of typed characters to entities is off.");
}

void ToolBarWindow::BuildInsertWhereChecks() {
  Ref<Picture> pic;
  const char* tip;
  // Values outside 1 to 3 are reset to 0, so a bad stored value falls back to inside-at-start.
  switch (Settings::InsertWhere) {
    case 3:
      pic = PicInsertOutBelow(), tip = "New elements go after the current selection.";
      break;
    case 2:
      pic = PicInsertOutAbove(), tip = "New elements go behind the current selection.";
      break;
    case 1:
      pic = PicInsertInBelow(), tip = "New elements go inside the current selection, to the end.";
      break;
    default:
      Settings::InsertWhere = 0;
      pic = PicInsertInAbove(), tip = "New elements go inside the current selection, to the beginning.";
  }
  hcInsertWhere->ChangePic(pic);
  ToolTipManager1->ChangeTip(hcInsertWhere, tip);
  // The matching item is ticked only once the menu has been built by an opening.
  if (hcInsertWhere->MenuRoot) hcInsertWhere->MenuRoot->SetOnlyItemChecked(Settings::InsertWhere);
}

void ToolBarWindow::SetCommentTip() {
  ToolTipManager1->ChangeTip(
      pbNewComment, Settings::ViewHideComments
                        ? "Creates a new comment. (disabled because comments are hidden, this is a view "
                          "setting)"
                        : "Creates a new comment.");
}

// The modifier hint while the pointer is over the bar; without a modifier the line keeps
// its text.
String ToolBarWindow::ModifierHint(bool control, bool option, bool shift) {
  // The keys are checked in the order control, option, shift, so only the first held key's hint
  // shows. The control hint names the opposite of the current setting, for example "don't select"
  // while auto-select is on.
  if (control) {
    return String(
               "Holding the control key temporarily reverses the 'select inserted element' setting. (Now is "
               "'") +
           (Settings::SelectInsertedElement ? "don't select" : "select") + "')";
  }
  if (option) return "Holding the option key makes inserted element's names chosen upon adding.";
  if (shift) {
    // Settings 1 and 3 (inside at end, after) count as the after side; 0 and 2 count as before.
    const bool after = Settings::InsertWhere == 3 || Settings::InsertWhere == 1;
    return String("Holding the shift key temporarily reverses the 'Insert before/after' setting. (Now is '") +
           (after ? "Insert After/End" : "Insert Before/Start") + "')";
  }
  return String();
}

void ToolBarWindow::KeyDownTimer_Action() {
  const String hint =
      ModifierHint(Keyboard::AsyncControlKey(), Keyboard::AsyncOptionKey(), Keyboard::AsyncShiftKey());
  if (!hint.empty()) ControlSetters::SetControlText(stToolTips, hint);
}

// ---- Layout and form ---------------------------------------------------------------------

void ToolBarWindow::Setup() {
  // Needs Event_Open to have run; this refresh passes a null window so the front one is used.
  if (!MyOpened) return;
  SetSize();
  SetControlsEnabled(nullptr);
  HasBeenSetUp = true;
}

void ToolBarWindow::SetSize() {
  // Event_Moved and Event_Resized check the same flag, so the moves and resizes made here don't
  // start another layout.
  if (IsSettingUp) return;
  IsSettingUp = true;
  if (!rDetached) {
    SetMacProcID(2);
    // No title bar shows it; the title names the program in the desktop's window lists.
    ControlSetters::SetWinTitle(this, "Arbolet");
    Ref<DisplayScreen> screen = WindowPlacement::MainScreen();
    // Without a main screen, a bar 1024 wide at the left edge is assumed.
    const Integer width = screen ? screen->AvailableWidth() : 1024;
    const Integer left = screen ? screen->AvailableLeft() : 0;
    // The window's top is its content's: the menu bar it carries lies above.
    const Integer menus = MenuBarWidget() ? MenuBarWidget()->sizeHint().height() : 0;
    const Integer top = (screen ? screen->AvailableTop() : 0) + AppRequests::MenuBarHeight() + menus;
    ControlSetters::SetWinSize(this, left, top, width, Height());
    // Records the docked bar's bottom plus 22 for window placement, then places every window
    // again.
    WindowFrames::toolBarBottom = Top() + Height() + 22;
    WindowPlacement::PlaceAllWindows();
  } else {
    SetMacProcID(0);
    ControlSetters::SetWinTitle(this, "Arbolet Toolbar");
    const Integer x = PreferenceStore::GetPrefInteger("toolbar.x");
    const Integer y = PreferenceStore::GetPrefInteger("toolbar.y");
    // The floating width just covers the buttons up to hcScriptRun plus 4 pixels, so it depends on
    // PositionControls having run.
    const Integer width = hcScriptRun->Left() + hcScriptRun->Width() + 4;
    // A stored 0 counts as unset and keeps the current position.
    Integer left = x ? x : Left(), top = y ? y : Top();
    // On the screen's available area, title bar and menus included: a bar that was docked
    // at the top gets a title bar above its menus.
    if (Ref<DisplayScreen> screen = WindowPlacement::MainScreen()) {
      const Integer menus = MenuBarWidget() ? MenuBarWidget()->sizeHint().height() : 0;
      const Integer minTop = screen->AvailableTop() + TitleBarHeight() + menus;
      const Integer maxTop = screen->AvailableTop() + screen->AvailableHeight() - Height();
      const Integer maxLeft = screen->AvailableLeft() + screen->AvailableWidth() - width;
      // Each upper bound is raised to its lower one when the screen is too small, so clamp never
      // gets an inverted range. For example, minTop 60 and maxTop 40 pin the top at 60.
      top = std::clamp(top, minTop, std::max(minTop, maxTop));
      left = std::clamp(left, screen->AvailableLeft(), std::max(screen->AvailableLeft(), maxLeft));
    }
    ControlSetters::SetWinSize(this, left, top, width, Height());
    WindowFrames::toolBarBottom = -2000000;
  }
  IsSettingUp = false;
}

Integer ToolBarWindow::TitleBarHeight() const {
  // What the window manager gives the window above its client area, once it is framed;
  // before that, a common title bar's height.
  const QWidget* w = Widget();
  // For example, a client top at 128 under a frame top at 100 gives 28.
  const Integer framed = w ? w->geometry().top() - w->frameGeometry().top() : 0;
  return framed > 0 ? framed : kTitleBarAllowance;
}

void ToolBarWindow::PositionControls() {
  // Buttons are laid out left to right from 5, with a gap of 4 inside a group and SepGap 7 at each
  // AddGap between the groups below.
  mv->Init();
  mv->SepGap = 7;
  mv->Gap = 4;
  mv->TopLeft = 5;
  const std::vector<std::vector<Ref<Control>>> groups = {
      {pbViewText, pbViewObj},
      {pbViewInBrowser},
      {pbRenderView, pbNewElement, pbNewEmpty, pbNewPI, pbNewDTD, pbNewText, pbNewComment, pbNewCData,
       pbDuplicate, pbDelete},
      {pbTick, pbClean},
      {pbMapTyping, pbQuickMap},
      {pbBehavior, hcInsertWhere},
      {hcScriptRun}};
  for (size_t g = 0; g < groups.size(); ++g) {
    if (g > 0) mv->AddGap();
    for (const Ref<Control>& c : groups[g]) mv->Add(c);
  }
  mv->Reposition();
}

void ToolBarWindow::SetDetached(Boolean detached) {
  rDetached = detached;
  SetSize();
}

void ToolBarWindow::ToggleVis() {
  UserHatesMe = !UserHatesMe;
  if (MenuBarWidget()) {
    // The menus live on this bar, so the command never hides it: it folds the tool strip
    // away, leaving the menus, and unfolds it again.
    const Integer height = UserHatesMe ? 0 : kStripHeight;
    // Min and max are both set to the new height, since the window's height is otherwise pinned to
    // the strip.
    SetMinSize(MinWidth(), height);
    SetMaxSize(MaxWidth(), height);
    SetHeight(height);
    Show();
    WindowPlacement::PlaceAllWindows();
    return;
  }
  // Without menus on the bar, the command plainly hides or shows it, and other windows are placed
  // again only on showing.
  SetVisible(!UserHatesMe);
  if (!UserHatesMe) WindowPlacement::PlaceAllWindows();
}

// True only while the strip is folded away under the menus; a hidden bar without menus is not
// folded.
Boolean ToolBarWindow::Folded() const { return UserHatesMe && MenuBarWidget(); }

// The bar carries the menus here, so it also shows while no document window is open, and
// whenever the program comes to the front.
void ToolBarWindow::BarShow() {
  // Shown as the program comes to the front or as the bar is made: the window the person
  // brought forward keeps the keyboard.
  if (!UserHatesMe || !FrontDocWindow() || MenuBarWidget()) ShowWithoutActivating();
}

bool ToolBarWindow::Event_CancelClose(bool quitting) {
  if (!quitting) {
    // The bar carries the program's menus: closing it closes the program, as closing the
    // main window of an application does here. The documents are asked first; when one
    // is kept open, the bar stays. The quit closes the bar itself with the quitting flag.
    if (AppRequests* app = CurrentAppRequests(); app && MenuBarWidget()) {
      app->TryQuit();
      return true;
    }
    // Without menus on the bar, a plain close only hides it; an already hidden bar stays hidden.
    if (!UserHatesMe) ToggleVis();
    return true;
  }
  // Only a quitting close gets here: the browser choice and the docking state are saved, and the
  // close goes ahead.
  pbViewInBrowser->SaveToPrefs();
  PreferenceStore::SetPrefBoolean("BarDetatched", rDetached);
  return false;
}

// Modifier hints are polled only while the pointer is over the bar; leaving clears the tips line.
void ToolBarWindow::Event_MouseEnter() { KeyDownTimer->SetMode(Timer::kModeMultiple); }
void ToolBarWindow::Event_MouseExit() {
  KeyDownTimer->SetMode(Timer::kModeOff);
  ControlSetters::SetControlText(stToolTips, String());
}

void ToolBarWindow::Event_Paint(const Ref<Graphics>& g) {
  // Each repaint also checks the screen size, besides the periodic check.
  ScreenSizeHandler1->Check();
  Media::TileWindowWithPic(g, MyPic);
}

void ToolBarWindow::Event_Moved() {
  // A floating bar remembers where it was moved. A docked one is put back by SetSize, unless the
  // move came from SetSize itself.
  if (rDetached) {
    PreferenceStore::SetPrefInteger("toolbar.x", Left());
    PreferenceStore::SetPrefInteger("toolbar.y", Top());
  } else if (!IsSettingUp) {
    SetSize();
  }
}

void ToolBarWindow::Event_Resized() {
  // A resize outside SetSize runs the full setup again, which redoes the size and the enabling.
  if (!IsSettingUp) Setup();
}

void ToolBarWindow::Event_DropObject(const Ref<DragItem>& item, Integer) {
  AppRequests* app = CurrentAppRequests();
  if (!app || !item) return;
  // Every dropped path is opened as a document; a drop with no application or no item does
  // nothing.
  for (const String& path : item->Paths()) app->OpenFile(FileRef::At(path), OpenAs::kDocument);
}

// ---- Tips line and progress ---------------------------------------------------------------

void ToolBarWindow::SetTipsString(const String& text) {
  String t = text;
  // A pending one-time message wins over the given text once, and is then cleared so it shows only
  // once.
  if (Exists(ParseObserver1->UpdateMsg)) {
    t = ParseObserver1->UpdateMsg.ToString();
    ParseObserver1->UpdateMsg = Tessel();
  }
  // Empty text, or the text already shown, leaves the line untouched.
  if (t.empty() || stToolTips->Text() == t) return;
  stToolTips->SetText(t);
}

void ToolBarWindow::ClearTipsString() {
  stToolTips->SetText("");
  ProgressBar1->SetVisible(false);
}

void ToolBarWindow::StartProgress(const String& message) {
  // Only the first start of a run resets the bar. Later calls while it is visible do nothing, not
  // even setting the message.
  if (ProgressBar1->Visible()) return;
  ProgressBar1->SetMaximum(100);
  ProgressBar1->SetValue(0);
  ProgressBar1->SetVisible(true);
  SetTipsString(message);
}

void ToolBarWindow::dispProgress(Integer position, Integer total, const String& message) {
  // The sink turns position and total into the percentage shown against the maximum of 100.
  ProgressBar1->SetValue(ParseObserver::PercentDone(position, total));
  SetTipsString(message);
}

void ToolBarWindow::ProgressEnded() {
  // The end timer is armed and the tips line cleared; the next StartProgress sets the maximum back
  // to 100.
  ProgressBar1->SetMaximum(0);
  CallBackEndTimer->SetMode(Timer::kModeMultiple);
  ClearTipsString();
}

// ---- Update reply --------------------------------------------------------------------------

void ToolBarWindow::UpdateChecker1_PageReceived(const String& content) {
  String version;
  // Failure and no-update notices appear only when NotifyOnFail is set; a newer version always
  // asks before opening the download.
  switch (UpdateReply::Judge(content, AppRequests::Version(), version)) {
    case UpdateVerdict::kGarbage:
      if (UpdateChecker1->NotifyOnFail)
        Files::BeepBox("Unable to connect to the internet to check for updates.");
      return;
    case UpdateVerdict::kNotNewer:
      if (UpdateChecker1->NotifyOnFail) {
        Files::BeepBox("No updates available. You appear to have the latest version!");
      }
      return;
    case UpdateVerdict::kNewer:
      if (AskDialog::BeepYesNo("A new version (" + version +
                               ") is available! Would you like to download it? "
                               "If so, the Arbolet website page will be opened for you.")) {
        ShellCommands::OnlineDownload();
      }
      return;
  }
}

// ---- The single bar --------------------------------------------------------------------------

namespace ToolBar {

namespace {

// The one bar; Bar() replaces it whenever it is missing or closed.
Ref<ToolBarWindow> gBar;

class BarProgressHost : public DTDProgressHost {
 public:
  // Hands out the sink only while the bar exists, is open and is visible, so parses run with the
  // bar hidden report nothing.
  ParseObserverRef VisibleProgressSink() override {
    if (!gBar || gBar->IsClosed() || !gBar->Visible()) return nullptr;
    return gBar->ParseObserver1;
  }
};

BarProgressHost gHost;

bool gInstalled = false;

}  // namespace

Ref<ToolBarWindow> Bar() {
  // A missing or closed bar is replaced by a new one here, and that one checks for updates once as
  // it is made.
  if (!gBar || gBar->IsClosed()) {
    // Known before it opens: its opening writes tips, which look for the bar.
    gBar = New<ToolBarWindow>();
    gBar->EnsureOpen();
    gBar->UpdateChecker1->AutoCheck();
    // The desktop may not tell a program that it came to the front before its first
    // window shows, and the bar holds the menus: it shows once made.
    if (CurrentAppRequests()) gBar->BarShow();
  }
  return gBar;
}

void Install() {
  // Repeated installs do nothing. Uninstall undoes the two registrations in reverse order.
  if (gInstalled) return;
  gInstalled = true;
  AppWindowRoles::SetToolBarAccessor([]() -> Ref<Window> { return Bar(); });
  Dtd::InstallProgressHost(&gHost);
}

Boolean Installed() { return gInstalled; }

void Uninstall() {
  if (!gInstalled) return;
  gInstalled = false;
  Dtd::InstallProgressHost(nullptr);
  AppWindowRoles::SetToolBarAccessor(nullptr);
  // Dropping the reference lets the bar go. A later Bar() call still makes a new one, since Bar()
  // does not check the installed flag.
  gBar = nullptr;
}

OneTimeMessage::OneTimeMessage(const char* text) : text_(text) {
  // Only when installed does it reach the bar, making it if needed; otherwise the message is never
  // set.
  if (Installed()) sink_ = Bar()->ParseObserver1;
  if (sink_) sink_->UpdateMsg = text_;
}

OneTimeMessage::~OneTimeMessage() {
  // Clears the message only if it is still pending and unchanged. A message already shown
  // (SetTipsString clears it) or replaced by someone else is left as it is.
  if (sink_ && Exists(sink_->UpdateMsg) && sink_->UpdateMsg.Equals(text_)) sink_->UpdateMsg = Tessel();
}

}  // namespace ToolBar
