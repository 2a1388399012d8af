/*
 * Drives a menu bar through MenuDispatch, the process-wide hub that holds the current bar and the
 * target chain. Targets in the chain answer an enabling pass and take chosen commands in order:
 * focused control, window, application. Shortcut and Qt-menu triggers each run that pass before
 * they match or dispatch. The fixture swaps its own bar and chain into MenuDispatch and restores
 * the previous ones afterwards. The later tests use real windows, fields and modal dialogs to
 * check the same routing end to end and that no command runs while a modal dialog is up.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "GuiTestSupport.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/EditField.h"
#include "platform/gui/LayerServices.h"
#include "platform/gui/MenuBar.h"
#include "platform/gui/MenuDispatch.h"
#include "platform/gui/MenuItem.h"
#include "platform/gui/MenuTarget.h"
#include "platform/gui/Window.h"

namespace {

// Names the item for lookup and dispatch and sets its caption. The shortcut defaults to empty,
// since most items here carry none.
Ref<MenuItem> Item(const String& name, const String& text, const String& shortcut = "") {
  Ref<MenuItem> item = New<MenuItem>(text);
  item->SetName(name);
  item->SetKeyboardShortcut(shortcut);
  return item;
}

// A target that records what it was asked and answers from a table.
class Target : public MenuHandlerTarget {
 public:
  // Holds the label and the log by pointer: the label is a literal, and the log is the fixture's
  // vector. All three targets share that vector, so their entries interleave in call order.
  Target(const char* label, std::vector<String>* log) : label_(label), log_(log) {}
  // The call is logged before the optional hook runs, so the log shows chain order even when the
  // hook is empty.
  void EnableMenuItems() override {
    log_->push_back(String(label_) + ".Enable");
    if (enable) enable();
  }
  // Set per test to enable items during the pass. An empty hook enables nothing.
  std::function<void()> enable;

 private:
  const char* label_;
  std::vector<String>* log_;
};

// Cmd+Shift+A is given to two items in different menus, EditDeselect and ViewSettingsAttributes,
// for the shared-shortcut test. "Recent" holds the list template MenuRecentArray, which has index
// 0.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    guitest::App();
    bar = New<MenuBar>();
    Ref<MenuItem> file = Item("FileMenu", "File");
    bar->Append(file);
    file->Append(Item("FileNew", "New...", "Cmd+N"));
    file->Append(Item("FileSave", "Save", "Cmd+S"));
    file->Append(Item("Sep1", "-"));
    Ref<MenuItem> recent = Item("FileRecent", "Recent");
    file->Append(recent);
    recent->Append(Item("MenuRecentArray", "RecentArray"));
    file->Append(Item("FileCheckForUpdates", "Check For Updates"));
    Ref<MenuItem> edit = Item("EditMenu", "Edit");
    bar->Append(edit);
    edit->Append(Item("EditCopy", "Copy", "Cmd+C"));
    edit->Append(Item("EditDeselect", "Deselect", "Cmd+Shift+A"));
    Ref<MenuItem> tools = Item("ToolsMenu", "Tools");
    bar->Append(tools);
    Ref<MenuItem> settings = Item("ToolsViewSettings", "View Settings");
    tools->Append(settings);
    settings->Append(Item("ViewSettingsAttributes", "Inline Attributes", "Cmd+Shift+A"));

    // MenuDispatch state is global, so the previous bar and chain are kept here for TearDown;
    // otherwise this bar would leak into later tests.
    previousBar = MenuDispatch::CurrentMenuBar();
    MenuDispatch::SetMenuBar(bar);
    // The lambda reads focused on every call, so a test that sets focused to nullptr changes the
    // chain without installing a new one.
    previousChain = MenuDispatch::SetTargetChain([this] {
      return std::vector<MenuHandlerTarget*>{focused, &window, &app};
    });
  }
  // Restores in the reverse order of SetUp.
  void TearDown() override {
    MenuDispatch::SetTargetChain(previousChain);
    MenuDispatch::SetMenuBar(previousBar);
  }

  std::vector<String> log;
  Target control{"control", &log}, window{"window", &log}, app{"app", &log};
  MenuHandlerTarget* focused = &control;
  Ref<MenuBar> bar, previousBar;
  MenuDispatch::TargetChain previousChain;
};

// The second argument of Lookup is a list index: the template is entry 0, and no entry 1 exists
// until clones are installed.
TEST_F(MenuTest, ItemsAreFoundByNameIgnoringCaseAtAnyDepth) {
  EXPECT_EQ(bar->Lookup("filesave")->Text(), "Save");
  EXPECT_EQ(bar->Lookup("VIEWSETTINGSATTRIBUTES")->Text(), "Inline Attributes");
  EXPECT_EQ(bar->Lookup("MenuRecentArray", 0)->Text(), "RecentArray");
  EXPECT_FALSE(bar->Lookup("MenuRecentArray", 1));
  EXPECT_FALSE(bar->Lookup("NoSuchItem"));
  EXPECT_EQ(bar->Child("editmenu")->Child("EditCopy")->Text(), "Copy");
  EXPECT_FALSE(bar->Child("EditCopy"));  // Child looks one level only
}

// save is enabled again by the window's hook during the pass. copy was enabled beforehand, but the
// pass resets it. fresh has AutoEnable.
TEST_F(MenuTest, EnablingPassResetsItemsThenAsksControlWindowApplication) {
  Ref<MenuItem> save = bar->Lookup("FileSave"), copy = bar->Lookup("EditCopy"),
                fresh = bar->Lookup("FileNew");
  fresh->AutoEnable = true;
  save->Enable();
  copy->Enable();
  window.enable = [&] { save->Enable(); };
  // UpdateMenus calls each target's EnableMenuItems in chain order.
  MenuDispatch::UpdateMenus();
  EXPECT_EQ(log, (std::vector<String>{"control.Enable", "window.Enable", "app.Enable"}));
  EXPECT_TRUE(save->Enabled());
  EXPECT_FALSE(copy->Enabled());                   // nobody enabled it in this pass
  EXPECT_TRUE(fresh->Enabled());                   // AutoEnable starts it enabled
  EXPECT_TRUE(bar->Child("EditMenu")->Enabled());  // the menus themselves are left alone
}

// A handler that returns false declines, and the command moves on to the next target; one that
// returns true stops it there.
TEST_F(MenuTest, CommandGoesToControlThenWindowThenApplication) {
  control.AddMenuHandler("EditCopy", [&] {
    log.push_back("control.copy");
    return false;  // declines
  });
  window.AddMenuHandler("EditCopy", [&] {
    log.push_back("window.copy");
    return true;
  });
  app.AddMenuHandler("EditCopy", [&] {
    log.push_back("app.copy");
    return true;
  });
  EXPECT_TRUE(MenuDispatch::Choose(bar->Lookup("EditCopy")));
  EXPECT_EQ(log, (std::vector<String>{"control.copy", "window.copy"}));

  // With no focused control and a window that has no handler, the application gets it.
  log.clear();
  // The chain now yields nullptr, window, app, and the test expects the empty slot to be skipped.
  focused = nullptr;
  window.RemoveMenuHandler("EditCopy");
  EXPECT_TRUE(MenuDispatch::Choose(bar->Lookup("EditCopy")));
  EXPECT_EQ(log, (std::vector<String>{"app.copy"}));

  // Nobody handles it: nothing happens.
  EXPECT_FALSE(MenuDispatch::Choose(bar->Lookup("FileSave")));
}

TEST_F(MenuTest, HandlerNamesMatchIgnoringCaseAndListEntriesPassTheirIndex) {
  bool checked = false;
  // The handler is registered as "fileCheckForUpdates" and still matches the item
  // "FileCheckForUpdates". The assignment yields true, so the handler claims the command.
  app.AddMenuHandler("fileCheckForUpdates", [&] { return checked = true; });
  EXPECT_TRUE(MenuDispatch::Choose(bar->Lookup("FileCheckForUpdates")));
  EXPECT_TRUE(checked);

  Integer chosen = -1;
  // Handlers for list entries take the index of the entry that was chosen.
  app.AddMenuHandler("MenuRecentArray", [&](Integer index) {
    chosen = index;
    return true;
  });
  for (const char* text : {"a.xml", "b.xml", "c.xml"}) {
    Ref<MenuItem> entry = Item("MenuRecentArray", "RecentArray");
    // Each clone joins the template's submenu and gets the next index: 1, 2, 3 in install order.
    // SetText afterwards changes only that clone's caption.
    bar->InstallClone(entry);
    entry->SetText(text);
  }
  // The third clone installed, so its index is 3.
  Ref<MenuItem> third = bar->Lookup("MenuRecentArray", 3);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->Text(), "c.xml");
  EXPECT_TRUE(MenuDispatch::Choose(third));
  EXPECT_EQ(chosen, 3);
}

TEST_F(MenuTest, RunTimeListEntriesFollowTheirTemplateAndAreNumberedFromOne) {
  Ref<MenuItem> recent = bar->Lookup("FileRecent");
  // Walks backwards so that closing an entry never shifts an item still to be visited. Entry 0,
  // the template, is kept.
  auto rebuild = [&](std::vector<String> texts) {
    for (Integer i = recent->Count() - 1; i >= 0; --i)
      if (recent->Item(i)->Index() > 0) recent->Item(i)->Close();
    for (const String& t : texts) {
      Ref<MenuItem> entry = Item("MenuRecentArray", "RecentArray");
      bar->InstallClone(entry);
      entry->SetText(t);
      entry->Enable();
    }
  };
  rebuild({"one", "two", "three"});
  // One template plus three entries.
  ASSERT_EQ(recent->Count(), 4);
  for (Integer i = 0; i < 4; ++i) EXPECT_EQ(recent->Item(i)->Index(), i);
  EXPECT_FALSE(bar->Lookup("MenuRecentArray", 4));

  // Closing entry 2 takes it out of lookup at once.
  bar->Lookup("MenuRecentArray", 2)->Close();
  EXPECT_FALSE(bar->Lookup("MenuRecentArray", 2));
  // The rebuild closes entries 1 and 3, and the new entry gets index 1 again, so the count is
  // template plus one, that is 2.
  rebuild({"four"});
  EXPECT_EQ(recent->Count(), 2);
  EXPECT_EQ(bar->Lookup("MenuRecentArray", 1)->Text(), "four");

  // An item whose name has no template in the bar cannot be cloned into a list.
  EXPECT_THROW(bar->InstallClone(Item("NoTemplate", "x")), NilObjectException);

  // Entries cloned from the (hidden) template carry its caption and show.
  bar->Lookup("MenuRecentArray", 0)->SetVisible(false);
  // The name matches ignoring case. The next index after "four" at 1 is 2. The caption comes from
  // the template, not from the last entry, and the clone is visible although the template is
  // hidden.
  Ref<MenuItem> cloned = bar->NewListEntry("menurecentarray");
  EXPECT_EQ(cloned->Index(), 2);
  EXPECT_EQ(cloned->Text(), "RecentArray");
  EXPECT_TRUE(cloned->Visible());
  EXPECT_EQ(cloned->Parent(), recent.Get());
}

TEST_F(MenuTest, ShortcutRunsTheEnablingPassBeforeMatching) {
  bool saved = false;
  window.AddMenuHandler("FileSave", [&] { return saved = true; });
  // FileSave is disabled now; only the pass enables it.
  EXPECT_FALSE(bar->Lookup("FileSave")->Enabled());
  window.enable = [&] { bar->Lookup("FileSave")->Enable(); };
  // "Cmd+S" is stored as Control+S, so Ctrl+S matches it.
  EXPECT_TRUE(MenuDispatch::HandleShortcut(Qt::Key_S, Qt::ControlModifier));
  EXPECT_TRUE(saved);
  // The pass ran before the handler, starting at the head of the chain.
  EXPECT_EQ(log.front(), "control.Enable");

  // When the pass leaves it disabled the key is not taken.
  saved = false;
  // Without the hook, the pass leaves FileSave disabled and the key is not consumed.
  window.enable = nullptr;
  EXPECT_FALSE(MenuDispatch::HandleShortcut(Qt::Key_S, Qt::ControlModifier));
  EXPECT_FALSE(saved);

  // A key no item carries runs no pass.
  log.clear();
  // No item carries Ctrl+K, so matching fails before any pass and the log stays empty.
  EXPECT_FALSE(MenuDispatch::HandleShortcut(Qt::Key_K, Qt::ControlModifier));
  EXPECT_TRUE(log.empty());
}

// EditDeselect has a handler but nobody enables it, so only ViewSettingsAttributes can take
// Cmd+Shift+A. Its parent submenu must be enabled as well.
TEST_F(MenuTest, SharedShortcutGoesToTheItemThatIsEnabled) {
  String got;
  window.AddMenuHandler("EditDeselect", [&] { return got = "deselect", true; });
  window.AddMenuHandler("ViewSettingsAttributes", [&] { return got = "attributes", true; });
  window.enable = [&] {
    bar->Lookup("ToolsViewSettings")->Enable();
    bar->Lookup("ViewSettingsAttributes")->Enable();
  };
  EXPECT_TRUE(MenuDispatch::HandleShortcut(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier));
  EXPECT_EQ(got, "attributes");
  // An enabled item inside a disabled submenu cannot be reached.
  window.enable = [&] { bar->Lookup("ViewSettingsAttributes")->Enable(); };
  EXPECT_FALSE(MenuDispatch::HandleShortcut(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier));
}

TEST_F(MenuTest, ASecondKeyChoosesTheItemToo) {
  String got;
  window.AddMenuHandler("EditCopy", [&] { return got = "copy", true; });
  window.enable = [&] { bar->Lookup("EditCopy")->Enable(); };
  // Adds Cmd+Y alongside Cmd+C; both keys choose the item.
  bar->Lookup("EditCopy")->SetAlternateShortcut("Cmd+Y");
  EXPECT_TRUE(MenuDispatch::HandleShortcut(Qt::Key_Y, Qt::ControlModifier));
  EXPECT_EQ(got, "copy");
  got.clear();
  EXPECT_TRUE(MenuDispatch::HandleShortcut(Qt::Key_C, Qt::ControlModifier));
  EXPECT_EQ(got, "copy");
  // An extra Shift makes no match: the modifiers must be exactly the shortcut's.
  EXPECT_FALSE(MenuDispatch::HandleShortcut(Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier));
}

// Worked example: File takes "f", Edit "e", Tools "t". For "F&onts" the "f" is already taken, so
// the next letter, "o", is used.
TEST_F(MenuTest, EachMenuOfTheBarHasTheFirstLetterOfItsTitleThatNoMenuBeforeTookAsMnemonic) {
  Ref<MenuItem> fonts = Item("FontsMenu", "F&onts");
  bar->Append(fonts);
  fonts->Append(Item("FontsBig", "Big"));
  EXPECT_EQ(MenuMnemonic(*bar->Lookup("FileMenu")), 'f');
  EXPECT_EQ(MenuMnemonic(*bar->Lookup("EditMenu")), 'e');
  EXPECT_EQ(MenuMnemonic(*bar->Lookup("ToolsMenu")), 't');
  EXPECT_EQ(MenuMnemonic(*fonts), 'o');
  // Only the bar's own menus get mnemonics.
  EXPECT_EQ(MenuMnemonic(*bar->Lookup("FileSave")), 0);  // items inside menus have none
  QMenuBar qbar;
  bar->AttachTo(&qbar);
  // The title's own "&" shows as itself.
  EXPECT_EQ(fonts->QtMenu()->title(), "F&&&onts");
  MenuDispatch::SetMenuBar(bar);
  // The mnemonic opens the Fonts popup. A letter no menu owns returns false.
  EXPECT_TRUE(MenuDispatch::HandleMnemonic('o'));
  EXPECT_EQ(QApplication::activePopupWidget(), fonts->QtMenu());
  // Closes the popup so that it does not stay active once the test is over.
  fonts->QtMenu()->close();
  EXPECT_FALSE(MenuDispatch::HandleMnemonic('z'));
  // Detaches before the local qbar is destroyed at the end of the scope.
  bar->DetachFrom(&qbar);
}

TEST_F(MenuTest, QtMenusMirrorTheItemsAndTriggerDispatch) {
  QMenuBar qbar;
  bar->AttachTo(&qbar);
  ASSERT_EQ(qbar.actions().size(), 3);
  // The "&" before "F" is the mnemonic Qt shows.
  EXPECT_EQ(qbar.actions()[0]->text(), "&File");  // Alt+F opens it
  QMenu* fileMenu = qbar.actions()[0]->menu();
  ASSERT_TRUE(fileMenu);
  QList<QAction*> items = fileMenu->actions();
  // New, Save, the separator, the Recent submenu and Check For Updates.
  ASSERT_EQ(items.size(), 5);
  // Qt's text is the caption, a tab and the shortcut, with Cmd shown as Ctrl.
  EXPECT_EQ(items[1]->text(), "Save\tCtrl+S");
  EXPECT_TRUE(items[2]->isSeparator());
  EXPECT_TRUE(items[3]->menu());  // "Recent" is a submenu
  // No pass has run yet, so Save starts disabled.
  EXPECT_FALSE(items[1]->isEnabled());

  // Opening a menu of the bar runs the pass first.
  window.enable = [&] { bar->Lookup("FileSave")->Enable(); };
  // Emits aboutToShow, as Qt does before a popup, which runs the enabling pass.
  emit fileMenu->aboutToShow();
  EXPECT_TRUE(items[1]->isEnabled());

  bool saved = false;
  app.AddMenuHandler("FileSave", [&] { return saved = true; });
  // The trigger goes through MenuDispatch. Control and window have no FileSave handler here, so
  // the app takes it.
  items[1]->trigger();
  EXPECT_TRUE(saved);

  // Later changes show: a hidden item, a new caption, a new menu.
  bar->Lookup("FileNew")->SetVisible(false);
  bar->Lookup("FileSave")->SetText("Save & Close");
  bar->Append(Item("WindowsMenu0", "Windows"));
  EXPECT_FALSE(items[0]->isVisible());
  // The caption's "&" is doubled so that Qt does not take it as a mnemonic.
  EXPECT_EQ(items[1]->text(), "Save && Close\tCtrl+S");
  EXPECT_EQ(qbar.actions().size(), 4);

  // A closed entry leaves the Qt menu at once.
  Ref<MenuItem> entry = Item("MenuRecentArray", "x");
  // The clone joins Recent next to the template, giving two actions.
  bar->InstallClone(entry);
  QMenu* recent = items[3]->menu();
  EXPECT_EQ(recent->actions().size(), 2);
  // Closing the entry removes its action at once.
  entry->Close();
  EXPECT_EQ(recent->actions().size(), 1);
}

TEST_F(MenuTest, KeyPressReachesTheMenuBeforeTheWidget) {
  // Installs an application-wide filter that matches key presses against menu shortcuts before
  // widgets see them.
  MenuDispatch::InstallShortcutFilter();
  struct KeyWidget : QWidget {
    int keys = 0;
    // Modifier keys pressed on their own (as typing does before the letter) do not count.
    void keyPressEvent(QKeyEvent* e) override { keys += e->key() != Qt::Key_Control; }
  } widget;
  bool copied = false;
  control.AddMenuHandler("EditCopy", [&] { return copied = true; });
  control.enable = [&] { bar->Lookup("EditCopy")->Enable(); };

  QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, "c");
  // Sent straight to the widget, the filter still sees it first. Ctrl+C is consumed, so the widget
  // counts nothing.
  QApplication::sendEvent(&widget, &press);
  EXPECT_TRUE(copied);
  EXPECT_EQ(widget.keys, 0);

  // A key that no enabled item takes goes on to the widget.
  QKeyEvent other(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier, "n");
  QApplication::sendEvent(&widget, &other);
  EXPECT_EQ(widget.keys, 1);

  // A key typed on screen reaches the window system's window first, then the same event
  // goes to the widget; it is matched there.
  widget.show();
  widget.activateWindow();
  widget.setFocus();
  guitest::Spin(20);
  ASSERT_NE(widget.windowHandle(), nullptr);
  copied = false;
  // Sent through the window handle, as typing is. The count stays 1 because Ctrl+C is taken and
  // the lone Control press is ignored.
  QTest::keyClick(widget.windowHandle(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(copied);
  EXPECT_EQ(widget.keys, 1);
}

TEST_F(MenuTest, HandlerErrorsAreReportedNotThrown) {
  // ScriptedDialogs records message requests instead of showing them.
  ConnectLayerServices(guitest::App());
  ScriptedDialogs dialogs;
  // The window handler throws. Choose still returns true, one message names the item, and the app
  // handler runs after it.
  window.AddMenuHandler("FileSave", []() -> bool { throw NilObjectException(); });
  bool appGotIt = false;
  app.AddMenuHandler("FileSave", [&] { return appGotIt = true; });
  EXPECT_TRUE(MenuDispatch::Choose(bar->Lookup("FileSave")));
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].message, "NilObject exception in: FileSave");
  EXPECT_TRUE(appGotIt);
}

TEST(MenuItemTest, CloneKeepsKindsChildrenAndProperties) {
  Ref<MenuItem> edit = New<MenuItem>("Edit");
  Ref<MenuItem> prefs = New<PrefsMenuItem>("Preferences...");
  prefs->SetName("EditPreferences");
  prefs->SetKeyboardShortcut("Cmd+;");
  prefs->SetChecked(true);
  edit->Append(prefs);
  // A deep copy: the child is a new object of the same kind, with its shortcut and check mark, and
  // its parent is the copy.
  Ref<MenuItem> copy = edit->Clone();
  ASSERT_EQ(copy->Count(), 1);
  EXPECT_TRUE(IsA<PrefsMenuItem>(copy->Item(0)));
  EXPECT_EQ(copy->Item(0)->KeyboardShortcut(), "Cmd+;");
  EXPECT_TRUE(copy->Item(0)->Checked());
  EXPECT_EQ(copy->Item(0)->Parent(), copy.Get());
  EXPECT_NE(copy->Item(0), prefs);
  // Appending an item into its own child would make a cycle, and is refused.
  EXPECT_THROW(prefs->Append(edit), RuntimeException);  // no cycles
}

// Worked mapping: "Cmd" is Control, "Option" is Alt and "Control" is Meta. "Cmd++" reads the final
// "+" as the key.
TEST(MenuItemTest, ShortcutTexts) {
  struct Case {
    const char* text;
    int key;
    int mods;
  } cases[] = {
      {"Cmd+N", Qt::Key_N, Qt::ControlModifier},
      {"Cmd+Shift+Option+R", Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier},
      {"Cmd+`", Qt::Key_QuoteLeft, Qt::ControlModifier},
      {"Cmd+;", Qt::Key_Semicolon, Qt::ControlModifier},
      {"Cmd+=", Qt::Key_Equal, Qt::ControlModifier},
      {"Cmd+[", Qt::Key_BracketLeft, Qt::ControlModifier},
      {"Cmd+1", Qt::Key_1, Qt::ControlModifier},
      {"Control+X", Qt::Key_X, Qt::MetaModifier},
      {"Cmd++", Qt::Key_Plus, Qt::ControlModifier},
  };
  for (const Case& c : cases) {
    int key = 0, mods = 0;
    EXPECT_TRUE(ParseMenuShortcut(c.text, key, mods)) << c.text;
    EXPECT_EQ(key, c.key) << c.text;
    EXPECT_EQ(mods, c.mods) << c.text;
  }
  int key, mods;
  // An empty text and an unknown modifier name both fail.
  EXPECT_FALSE(ParseMenuShortcut("", key, mods));
  EXPECT_FALSE(ParseMenuShortcut("Hyper+X", key, mods));
}

// The application's own chain: the front window's focused control, the front
// window, the application; and keys typed in a window reach the bar first.
class DocWindow : public Window {
 public:
  // The field sits at 10,10. The window handles copy and save by logging them.
  DocWindow(std::vector<String>* log) : log_(log) {
    field = Add(New<EditField>(), "sourceField", 10, 10, 200, 22);
    AddMenuHandler("EditCopy", [this] {
      log_->push_back("window copy");
      return true;
    });
    AddMenuHandler("FileSave", [this] {
      log_->push_back("window save");
      return true;
    });
  }
  // Every enabling pass through this window enables FileSave on the current bar.
  void EnableMenuItems() override {
    log_->push_back("window enable");
    if (Ref<MenuBar> bar = MenuDispatch::CurrentMenuBar()) bar->Lookup("FileSave")->Enable();
  }
  Ref<EditField> field;

 private:
  std::vector<String>* log_;
};

TEST(MenuRouting, RealWindowsAndControlsAnswerInOrder) {
  Application& app = guitest::App();
  ConnectLayerServices(app);
  std::vector<String> log;
  Ref<MenuBar> bar = New<MenuBar>();
  Ref<MenuItem> file = Item("FileMenu", "File"), edit = Item("EditMenu", "Edit");
  bar->Append(file);
  bar->Append(edit);
  file->Append(Item("FileSave", "Save", "Cmd+S"));
  edit->Append(Item("EditCopy", "Copy", "Cmd+C"));
  Ref<MenuBar> previous = MenuDispatch::CurrentMenuBar();
  MenuDispatch::SetMenuBar(bar);

  Ref<DocWindow> w = NewWindow<DocWindow>(&log);
  // Gives the window a Qt menu bar built from the shared bar.
  w->SetMenuBar(bar->NewQtMenuBar());
  w->Show();
  w->field->SetFocus();
  app.AddMenuHandler("EditCopy", [&log] {
    log.push_back("app copy");
    return true;
  });

  // The focused field declines (its own Copy is taken away): the window takes it.
  w->field->RemoveMenuHandler("EditCopy");
  EXPECT_TRUE(MenuDispatch::Choose(bar->Lookup("EditCopy")));
  // The field now answers first.
  w->field->AddMenuHandler("EditCopy", [&log] {
    log.push_back("field copy");
    return true;
  });
  EXPECT_TRUE(MenuDispatch::Choose(bar->Lookup("EditCopy")));
  // With the window closed, the chain leaves only the application, which logs "app copy".
  w->Close();
  EXPECT_TRUE(MenuDispatch::Choose(bar->Lookup("EditCopy")));
  EXPECT_EQ(log, (std::vector<String>{"window copy", "field copy", "app copy"}));

  // Cmd+S typed into a field of a new window: the pass runs, the window saves,
  // and the field never sees the key.
  log.clear();
  // The second window gets no Qt bar of its own. Its field counts the keys it receives.
  Ref<DocWindow> w2 = NewWindow<DocWindow>(&log);
  w2->Show();
  w2->field->SetFocus();
  int fieldKeys = 0;
  w2->field->onKeyDown = [&fieldKeys](const String&) {
    ++fieldKeys;
    return false;
  };
  // Ctrl+S runs the pass, which enables FileSave, and then the window's save. The field's count
  // stays 0.
  guitest::Key(w2->field->Widget(), Qt::Key_S, "s", Qt::ControlModifier);
  EXPECT_EQ(log, (std::vector<String>{"window enable", "window save"}));
  EXPECT_EQ(fieldKeys, 0);
  w2->Close();

  // The app handler is removed and the previous bar restored so that later tests start without
  // them.
  app.RemoveMenuHandler("EditCopy");
  MenuDispatch::SetMenuBar(previous);
}

// While a modal dialog is up no menu command runs: Ctrl+W typed in a file dialog that
// belongs to a document window must not close that window under the dialog (which then
// freed its widgets twice), and no key typed in the dialog reaches the window.
TEST(MenuRouting, NoCommandRunsWhileAModalDialogIsUp) {
  Application& app = guitest::App();
  ConnectLayerServices(app);
  MenuDispatch::InstallShortcutFilter();
  std::vector<String> log;
  Ref<MenuBar> bar = New<MenuBar>();
  Ref<MenuItem> file = Item("FileMenu", "File");
  bar->Append(file);
  file->Append(Item("FileClose", "Close", "Cmd+W"));
  file->Append(Item("FileSave", "Save", "Cmd+S"));
  // AutoEnable keeps FileClose enabled through the pass, so only the modal check can stop it.
  bar->Lookup("FileClose")->AutoEnable = true;
  Ref<MenuBar> previous = MenuDispatch::CurrentMenuBar();
  MenuDispatch::SetMenuBar(bar);

  Ref<DocWindow> w = NewWindow<DocWindow>(&log);
  // The handler closes the window it belongs to, which is what must not happen under a dialog.
  w->AddMenuHandler("FileClose", [&log, &w] {
    log.push_back("window close");
    w->Close();
    return true;
  });
  w->Show();
  w->field->SetFocus();
  int windowKeys = 0;
  w->field->onKeyDown = [&windowKeys](const String&) {
    ++windowKeys;
    return false;
  };

  // Each kind of modal dialog, shown without blocking, its keys typed into it.
  struct Case {
    const char* label;
    std::function<QWidget*()> open;
  };
  Ref<Window> question;
  // Each case returns the widget expected to become the active modal widget.
  const Case cases[] = {
      {"file dialog",
       [&] {
         auto* d = new QFileDialog(w->Widget());
         // A non-native dialog is a Qt widget, so keys can be sent to it and activeModalWidget
         // reports it.
         d->setOption(QFileDialog::DontUseNativeDialog);
         d->setWindowModality(Qt::ApplicationModal);
         d->show();
         return static_cast<QWidget*>(d);
       }},
      {"message box",
       [&] {
         auto* b = new QMessageBox(QMessageBox::Question, "t", "m", QMessageBox::Ok | QMessageBox::Cancel,
                                   w->Widget());
         b->setWindowModality(Qt::ApplicationModal);
         b->show();
         return static_cast<QWidget*>(b);
       }},
      {"modal window of ours",
       [&] {
         question = NewWindow<Window>(Window::kFrameMovableModal, 200, 100);
         question->Show();
         return question->Widget();
       }},
  };
  for (const Case& c : cases) {
    log.clear();
    QWidget* dialog = c.open();
    // Spins so the dialog becomes the active modal widget.
    guitest::Spin(20);
    ASSERT_EQ(QApplication::activeModalWidget(), dialog) << c.label;
    // Keys go to the dialog's focused child if it has one.
    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    guitest::Key(target, Qt::Key_W, "w", Qt::ControlModifier);
    guitest::Key(target, Qt::Key_S, "s", Qt::ControlModifier);
    guitest::Key(target, Qt::Key_Delete);
    // FileClose is enabled through AutoEnable, yet Choose refuses while the dialog is up.
    EXPECT_FALSE(MenuDispatch::Choose(bar->Lookup("FileClose"))) << c.label;
    EXPECT_TRUE(log.empty()) << c.label << ": " << (log.empty() ? "" : log[0]);
    EXPECT_EQ(windowKeys, 0) << c.label;
    EXPECT_FALSE(w->IsClosed()) << c.label;
    // question is set only in the third case. The other dialogs are deleted directly, and question
    // is cleared so the next case's check is right.
    if (question)
      question->Close();
    else
      delete dialog;
    question = nullptr;
    guitest::Spin(5);
  }

  // The file dialog the program really shows, blocking, with Ctrl+W typed while it is up.
  QtDialogHost qt;
  // Installs real Qt dialogs. The previous host that is returned is reinstalled after the blocking
  // call.
  DialogHost* scripted = InstallDialogHost(&qt);
  bool typed = false;
  // A timer looks for the dialog until it is up, however long that takes, types Ctrl+W into it,
  // and closes it on a later turn.
  QTimer poll;
  // GetOpenFileRef blocks in its own loop, so a timer running inside that loop does the typing and
  // the closing.
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d) return;
    // The first tick with the dialog up types Ctrl+W. A later tick rejects it, so the key is
    // handled before the dialog closes.
    if (!typed) {
      typed = true;
      guitest::Key(d->focusWidget() ? d->focusWidget() : d, Qt::Key_W, "w", Qt::ControlModifier);
      return;
    }
    poll.stop();
    d->reject();
  });
  poll.start();
  w->Show();
  w->field->SetFocus();
  guitest::Spin(20);
  // A rejected dialog yields no file.
  EXPECT_FALSE(GetOpenFileRef("", nullptr));
  InstallDialogHost(scripted);
  EXPECT_TRUE(typed);
  EXPECT_FALSE(w->IsClosed());
  EXPECT_TRUE(log.empty());

  // With the dialog gone, the same key closes the window.
  guitest::Key(w->field->Widget(), Qt::Key_W, "w", Qt::ControlModifier);
  // The pass runs first, through the window's EnableMenuItems, and then the close handler.
  EXPECT_EQ(log, (std::vector<String>{"window enable", "window close"}));
  EXPECT_TRUE(w->IsClosed());
  MenuDispatch::SetMenuBar(previous);
}

}  // namespace
