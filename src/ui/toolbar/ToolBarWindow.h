// The tool bar: the single strip (docked under the top of the screen, or floating as a
// palette) whose buttons run the front document window's commands. It carries the
// application's menu bar, the tips line "stToolTips" that is the program's one status
// line, the selection labels of the front document, the progress display fed by the sink
// ParseObserver1, and the update checker.
#pragma once

#include <functional>

#include "services/AppWindowRoles.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/ProgressBar.h"
#include "platform/gui/Timer.h"
#include "platform/gui/Window.h"
#include "widgets/MenuButton.h"
#include "widgets/PictureButton.h"
#include "widgets/ScreenSizeHandler.h"
#include "widgets/SelfMovingControlList.h"
#include "widgets/HelpLabel.h"
#include "widgets/ToolTipManager.h"
#include "ui/toolbar/ToolBarDocument.h"
#include "ui/toolbar/ToolBarEnabling.h"
#include "ui/toolbar/UpdateChecker.h"
#include "xml/ParseObserver.h"

class BrowserOpener;
class ScriptsHandler;
class ToolBarWindow;

// The bar's progress sink: its events drive the progress bar and the tips line.
class ToolBarWindowCallBack : public ParseObserver {
 public:
  explicit ToolBarWindowCallBack(ToolBarWindow* bar) : bar_(bar) {}
  void Detach() { bar_ = nullptr; }

 protected:
  void ParseProgress(Integer done, Integer total, const Tessel& message) override;
  void EndParse() override;
  void RenderProgress(Integer done, Integer total, const Tessel& message) override;
  void EndRender() override;

 private:
  ToolBarWindow* bar_;
};

class ToolBarWindow : public Window, public ToolBarWindowRole {
 public:
  ToolBarWindow();
  ~ToolBarWindow() override;

  // The front-most visible document window; tests install their own finder (an empty
  // one restores the window list's).
  using FrontFinder = std::function<Ref<Window>()>;
  static FrontFinder SetFrontFinder(FrontFinder finder);
  static Ref<Window> FrontDocWindow();
  // The front document window's tool-bar side; nil when there is none.
  static ToolBarDocument* CanGetFrontDocWin(Ref<Window>& w);

  // The height of the strip of tools under the menus.
  static constexpr Integer kStripHeight = 44;
  // Room left above a detached bar for a title bar the window manager has not drawn yet.
  static constexpr Integer kTitleBarAllowance = 30;

  // ToolBarWindowRole. Where the bar carries the menus, ToggleVis folds the tool strip
  // away instead of hiding the bar (and unfolds it again).
  void ToggleVis() override;
  // The tool strip is folded away, the menus left.
  Boolean Folded() const;
  Boolean Detached() const override { return rDetached; }
  void SetDetached(Boolean detached) override;
  void SetCommentTip() override;
  void SetControlsEnabled(const Ref<Window>& w) override;
  void Setup() override;
  void BarShow() override;

  void SetLblTextVis(Boolean visible);
  // Sizes the selection labels and their click areas to their texts in the labels' font.
  void FitSelectionLabels();
  void UpdateLblSel(Integer a, Integer b, Integer c, Integer d);
  void SetEnableSourceTextExists(Boolean exists);
  // The document window's share of the New, Edit and Tools menus, from the buttons.
  void EnableMenusForDocWin(const Ref<Window>& w);
  void SetBehaviourTip();
  void SetMapTypingTip();
  void BuildInsertWhereChecks();
  void SetSize();
  void PositionControls();

  // Tips line and progress.
  void SetTipsString(const String& text);
  void ClearTipsString();
  void StartProgress(const String& message);
  void dispProgress(Integer position, Integer total, const String& message);
  void ProgressEnded();

  // The hint for the modifier keys held (Control before Option before Shift); empty for none.
  static String ModifierHint(bool control, bool option, bool shift);

  // The reply of the update check.
  void UpdateChecker1_PageReceived(const String& content);

  // Controls, by their names.
  Ref<ToolBarWindowCallBack> ParseObserver1;
  Ref<ToolTipManager> ToolTipManager1;
  Ref<Canvas> btLblSelByte, btlblSel;
  Ref<HelpLabel> stToolTips, lblSelByte, lblSelLine, stXMLSelCount;
  Ref<ProgressBar> ProgressBar1;
  Ref<PictureButton> pbNewElement, pbDuplicate, pbNewText, pbNewPI, pbNewComment, pbNewDTD, pbNewCData,
      pbNewEmpty, pbDelete, pbClean, pbViewText, pbViewObj, pbTick, pbBehavior, pbMapTyping, pbRenderView;
  Ref<BrowserOpener> pbViewInBrowser;
  Ref<MenuButton> hcInsertWhere, pbQuickMap;
  // A popup for the default encoding of text files of unknown format; made hidden and
  // never laid out, its menu stays empty.
  Ref<MenuButton> pbUTF;
  // Re-places every window when the main screen's size changed: checked when the bar
  // opens and paints, and every few seconds (a monitor unplugged leaves nothing to paint).
  Ref<ScreenSizeHandler> ScreenSizeHandler1;
  // Lays the buttons out in one row: 4 pixels apart, groups 11 apart.
  Ref<SelfMovingControlList> mv;
  // The background tile "toolbar.pict" of the pictures folder; nil when there is none.
  Ref<Picture> MyPic;
  Ref<ScriptsHandler> hcScriptRun;
  Ref<Timer> SetupTimer, CallBackEndTimer, KeyDownTimer;
  Ref<UpdateChecker> UpdateChecker1;

  Boolean HasBeenSetUp = false;
  Boolean PrevHasW = false;
  Boolean MyOpened = false;

 protected:
  void Event_Open() override;
  bool Event_CancelClose(bool quitting) override;
  void Event_MouseEnter() override;
  void Event_MouseExit() override;
  void Event_Paint(const Ref<Graphics>& g) override;
  void Event_Moved() override;
  void Event_Resized() override;
  void Event_DropObject(const Ref<DragItem>& item, Integer action) override;

 private:
  Ref<PictureButton> AddButton(const String& name, Ref<Picture> (*pic)(), Integer left, bool enabled);
  template <class T>
  Ref<T> AddButtonOf(const Ref<T>& button, const String& name, Ref<Picture> (*pic)(), Integer left,
                     bool enabled);
  void RegisterTips();
  void RunCommand(ToolCommand command);
  void KeyDownTimer_Action();
  // The height of the title bar above the window's menus.
  Integer TitleBarHeight() const;
  void pbUTF_Open() {}
  void pbUTF_BeforeMenuChoose() {}
  void pbUTF_MenuChosen(const Ref<MenuTree>&) {}

  Boolean IsSettingUp = false;
  Boolean UserHatesMe = false;
  Boolean rDetached = false;
};

namespace ToolBar {

// The single tool-bar window, made (hidden) on first use.
Ref<ToolBarWindow> Bar();
// Makes the bar the program's tool bar: the window services' accessor and the DTD
// validation's progress host (the program's update check then goes to the bar). The
// executable calls it at start-up; a second call does nothing.
void Install();
// Drops the bar at the end of the run.
void Uninstall();
// Install has run (and Uninstall not since): the program has a tool bar.
Boolean Installed();

// A label for a long run of work, put into the bar's one-time message for the scope: the tips
// line shows it in place of the run's first progress message. One that no progress consumed
// goes with the scope, so no later run shows it. Sink() is the bar's progress sink for the
// work (nil when the program has no bar).
class OneTimeMessage {
 public:
  explicit OneTimeMessage(const char* text);
  ~OneTimeMessage();
  OneTimeMessage(const OneTimeMessage&) = delete;
  OneTimeMessage& operator=(const OneTimeMessage&) = delete;
  ParseObserverRef Sink() const { return sink_; }

 private:
  Ref<ToolBarWindowCallBack> sink_;
  Tessel text_;
};

}  // namespace ToolBar
