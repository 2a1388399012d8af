// The Windows menu's list of windows, the finders of the front window of each kind,
// closing one window, and the refreshes that reach every window.
#include "WindowTestSupport.h"
#include "services/AppWindowList.h"
#include "platform/gui/EditField.h"
#include "platform/gui/MenuDispatch.h"

namespace apptest {
namespace {

using M = AppWindowList;

// A find window with no overrides, so that FindWinFindString has a window of its kind to pick.
class TestFind : public PlainWindow, public FindReplaceWindowRole {
 public:
  TestFind() : PlainWindow("Find") {}
};

// The Name of each FollowingField, in the order font updates reach them.
// SettingsRefreshesReachEveryWindow clears it before use.
std::vector<String> gFontOrder;

// Only edit fields that take this role are recorded; a plain EditField is passed over.
class FollowingField : public EditField, public FontFollowingControl {
 public:
  void UpdateFonts() override { gFontOrder.push_back(Name()); }
};

// A floating, untitled tool bar that only counts or keeps what the window list asks of it.
class TestToolBar : public PlainWindow, public ToolBarWindowRole {
 public:
  TestToolBar() : PlainWindow("", kFrameFloating) {}
  void ToggleVis() override { ++toggles; }
  Boolean Detached() const override { return detached; }
  void SetDetached(Boolean d) override { detached = d; }
  void SetCommentTip() override { ++tips; }
  void SetControlsEnabled(const Ref<Window>& document) override { enabledFor = document; }
  int toggles = 0, tips = 0;
  bool detached = false;
  Ref<Window> enabledFor;
};

class WindowListTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    bar = New<MenuBar>();
    windows = New<MenuItem>("Windows");
    bar->Append(windows);
    Item("WindowsToggleToolBar", "Toggle ToolBar");
    separator = Item("windowsep", "-");
    // The hidden template. Items that BuildWindowsMenu adds share its name with indices from 1,
    // which is why WindowItems skips index 0.
    Item("WindowsMenu", "Unnamed")->SetVisible(false);
    Item("MenuAbout", "About Arbolet");
    MenuDispatch::SetMenuBar(bar);
    // The list's count and items start empty, so a menu left by an earlier test is not counted.
    M::WindowMenuCount = 0;
    M::WindowMenuItems.Clear();
  }
  void TearDown() override {
    MenuDispatch::SetMenuBar(nullptr);
    // The accessor that SettingsRefreshesReachEveryWindow installs captures a local by reference,
    // so it must not outlive the test.
    AppWindowRoles::SetToolBarAccessor(nullptr);
    WindowsTest::TearDown();
  }

  Ref<MenuItem> Item(const String& name, const String& text) {
    Ref<MenuItem> item = New<MenuItem>(text);
    item->SetName(name);
    windows->Append(item);
    return item;
  }

  // The window items in menu order, as "text" with "*" for the check mark.
  std::vector<String> WindowItems() const {
    std::vector<String> texts;
    for (Integer i = 0; i < windows->Count(); ++i) {
      Ref<MenuItem> item = windows->Item(i);
      if (item->Name() != "WindowsMenu" || item->Index() == 0) continue;
      // Every listed window item must be enabled and visible.
      EXPECT_TRUE(item->Enabled());
      EXPECT_TRUE(item->Visible());
      texts.push_back(item->Text() + (item->Checked() ? "*" : ""));
    }
    return texts;
  }

  Ref<MenuBar> bar;
  Ref<MenuItem> windows, separator;
};

TEST_F(WindowListTest, WindowsMenuListsVisibleWindowsThatDoNotFloat) {
  Ref<Window> spaces = Shown<TestDocument>("   ");
  Ref<Window> padded = Shown<TestDocument>(" a ");
  NewWindow<TestDocument>("hidden");
  Shown<PlainWindow>("Messages", Window::kFrameFloating);

  M::BuildWindowsMenu();
  // The title of spaces shows as "No title", " a " keeps its spaces, and the front window is
  // checked. The hidden window and the floating one are not listed.
  EXPECT_EQ(WindowItems(), (std::vector<String>{" a *", "No title"}));
  EXPECT_EQ(M::WindowMenuCount, 2);
  EXPECT_TRUE(separator->Visible());
  // Items go in before the last item, so About stays at the end.
  EXPECT_EQ(windows->Item(windows->Count() - 1)->Name(), "MenuAbout");

  padded->Close();
  M::BuildWindowsMenu();
  EXPECT_EQ(WindowItems(), std::vector<String>{"No title*"});

  spaces->Close();
  M::BuildWindowsMenu();
  EXPECT_TRUE(WindowItems().empty());
  EXPECT_EQ(M::WindowMenuCount, 0);
  EXPECT_FALSE(separator->Visible());
}

TEST_F(WindowListTest, ChoosingAWindowItemBringsThatWindowForward) {
  Ref<Window> a = Shown<TestDocument>("A");
  Ref<Window> b = Shown<TestDocument>("B");
  M::BuildWindowsMenu();
  // The menu is B, A with B in front, so item 2 is A.
  EXPECT_TRUE(M::_WindowsMenu_Action(2));
  EXPECT_EQ(M::FrontNonFloater(), a);

  M::BuildWindowsMenu();  // A, B
  b->Close();
  // Item 2 now names B, which has just closed. The action still counts as handled, but the closed
  // window does not come back and A stays in front.
  EXPECT_TRUE(M::_WindowsMenu_Action(2));
  EXPECT_EQ(M::FrontNonFloater(), a);
  EXPECT_TRUE(b->IsClosed());
  EXPECT_EQ(WindowCount(), 1);
}

TEST_F(WindowListTest, FindersPickTheFrontWindowOfTheirKind) {
  const String path = (DesktopDir() / "doc.xml").string();
  Ref<Window> untitled = Shown<TestDocument>("untitled");
  Ref<Window> titled = Shown<TestDocument>("doc.xml", New<FileRef>(path));
  Ref<Window> find = Shown<TestFind>();
  Ref<Window> prefs = Shown<PlainWindow>("Preferences", Window::kFrameMovableModal);
  Ref<Window> palette = Shown<PlainWindow>("Holder", Window::kFrameFloating);
  Ref<Window> hidden = NewWindow<TestDocument>("hidden");  // front-most, not shown

  // The modal Preferences window counts as a non-floater, while the hidden front-most document is
  // passed over.
  EXPECT_EQ(M::FrontNonFloater(), prefs);
  Ref<Window> front = palette;
  // The argument is replaced by the front document window, titled, whatever it held before.
  EXPECT_TRUE(M::CanGetFrontDocWin(front));
  EXPECT_EQ(front, titled);
  // Unlike FrontNonFloater, FindDocumentWindow returns the hidden document. Given a window, it
  // returns the next document behind it instead.
  EXPECT_EQ(M::FindDocumentWindow(), hidden);
  EXPECT_EQ(M::FindDocumentWindow(hidden), titled);
  // A file is matched by its path; a different path or no file finds nothing.
  EXPECT_EQ(M::FindDocumentWindowFile(New<FileRef>(path)), titled);
  EXPECT_EQ(M::FindDocumentWindowFile(New<FileRef>(path + "x")), nullptr);
  EXPECT_EQ(M::FindDocumentWindowFile(nullptr), nullptr);
  EXPECT_EQ(M::FindWinFindString(), find);
  // The hidden document, the find window and both documents; not the modal or floating one.
  EXPECT_EQ(M::NonFloaterCount(), 4);

  for (const Ref<Window>& w : {untitled, titled, find, prefs}) w->Close();
  EXPECT_EQ(M::FrontNonFloater(), nullptr);
  // On failure the argument is set to null.
  EXPECT_FALSE(M::CanGetFrontDocWin(front));
  EXPECT_EQ(front, nullptr);
  EXPECT_EQ(M::FindDocumentWindow(hidden), nullptr);
  EXPECT_EQ(M::FindWinFindString(), nullptr);
}

class ThrowingWindow : public PlainWindow {
 public:
  ThrowingWindow() : PlainWindow("throws") {}
  // Only an ordinary close throws; while quitting it lets itself close.
  bool Event_CancelClose(bool quitting) override {
    if (!quitting) throw NilObjectException();
    return false;
  }
};

// Closing it shows a message in a new window, so the number of windows stays the same.
class ReportingWindow : public PlainWindow {
 public:
  ReportingWindow() : PlainWindow("reports") {}
  bool Event_CancelClose(bool) override {
    NewWindow<PlainWindow>("Messages")->Show();
    return false;
  }
};

TEST_F(WindowListTest, CouldCloseWinAnswersWhetherTheWindowReallyClosed) {
  // No window gives false.
  EXPECT_FALSE(M::CouldCloseWin(nullptr));

  Ref<Window> refusing = NewWindow<RefusingWindow>("keeps");
  Ref<Window> other = Shown<PlainWindow>("other");
  // A window that refuses closing gives false and stays open.
  EXPECT_FALSE(M::CouldCloseWin(refusing));
  EXPECT_FALSE(refusing->IsClosed());
  // It was brought forward so that its question would show over the others.
  EXPECT_EQ(M::FrontNonFloater(), refusing);

  EXPECT_TRUE(M::CouldCloseWin(other));
  EXPECT_TRUE(other->IsClosed());
  // The answer is true even though the message window keeps the window count unchanged.
  EXPECT_TRUE(M::CouldCloseWin(NewWindow<ReportingWindow>()));

  Ref<Window> throwing = NewWindow<ThrowingWindow>();
  EXPECT_FALSE(M::CouldCloseWin(throwing));
  // The exception is caught and reported as one message naming CouldCloseWin.
  ASSERT_EQ(runtime.messages.size(), 1u);
  EXPECT_EQ(runtime.messages[0], "nilobject exception in: App.CouldCloseWin.");
}

TEST_F(WindowListTest, SettingsRefreshesReachEveryWindow) {
  gFontOrder.clear();
  Ref<TestDocument> doc = Shown<TestDocument>("doc");
  doc->Add(New<FollowingField>(), "efFirst", 0, 0, 50, 20);
  doc->Add(New<EditField>(), "efPlain", 0, 30, 50, 20);
  doc->Add(New<FollowingField>(), "efLast", 0, 60, 50, 20);
  Ref<Window> plain = Shown<PlainWindow>("plain");

  M::UpdateAllWindows();
  // The two following fields are reached last-added first, and the plain field is skipped. The
  // document's own UpdateFonts runs once.
  EXPECT_EQ(gFontOrder, (std::vector<String>{"efLast", "efFirst"}));
  EXPECT_EQ(doc->fontUpdates, 1);
  M::RefreshArbolets();
  // RefreshArbolets calls ReshowTree once on the document.
  EXPECT_EQ(doc->reshown, 1);

  // The stand-in accessor finds the tool bar but never makes one.
  EXPECT_FALSE(M::HasToolBarWindow());
  // With no tool bar the toggle action still reports itself handled.
  EXPECT_TRUE(M::_WindowsToggleToolBar_Action());
  Ref<TestToolBar> toolBar;
  AppWindowRoles::SetToolBarAccessor([&]() -> Ref<Window> {
    if (!toolBar) toolBar = Shown<TestToolBar>();
    return toolBar;
  });
  M::RefreshToolBar();
  ASSERT_TRUE(toolBar);
  EXPECT_TRUE(M::HasToolBarWindow());
  EXPECT_EQ(toolBar->tips, 1);
  // RefreshToolBar sets the tip once and enables the controls for the front document.
  EXPECT_EQ(toolBar->enabledFor, doc);
  M::_WindowsToggleToolBar_Action();
  M::_WindowsDetachToolbar_Action();
  // Toggling reaches ToggleVis once, and detaching turns detached on from false.
  EXPECT_EQ(toolBar->toggles, 1);
  EXPECT_TRUE(toolBar->detached);

  doc->Close();
  M::RefreshToolBar();
  // With no document left, refreshing does not set the tip again.
  EXPECT_EQ(toolBar->tips, 1);
}

}  // namespace
}  // namespace apptest
