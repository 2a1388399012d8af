// The document contextual menu: built from the menu bar at start-up, showing at each
// click only what the enabling pass enables and the window does not veto, with the
// holders' submenus, and the choice handed back to the window.
#include <gtest/gtest.h>

#include <set>

#include "GuiTestSupport.h"
#include "services/MainDocumentMenu.h"
#include "platform/gui/MenuDispatch.h"
#include "widgets/DocumentContextMenu.h"
#include "widgets/DocumentMenuLink.h"

namespace {

using MenuManager::MenuChoice;
using MenuManager::MenuPresentation;

// Enables, in every enabling pass, the items named in its set.
class Enabler : public MenuHandlerTarget {
 public:
  // Looks up each remembered name in the menu bar installed at the time of the pass and enables
  // that item; a name the bar does not hold is skipped. Removing a name from enabled leaves that
  // item disabled in the next pass.
  void EnableMenuItems() override {
    for (const String& name : enabled)
      if (Ref<MenuItem> item = MenuDispatch::CurrentMenuBar()->Lookup(name)) item->Enable();
  }
  // SetUp puts every item name in here, so by default every item of the Edit menu is enabled.
  std::set<String> enabled;
};

// Builds a one-menu bar whose only target is the enabler, builds the shared document menu from it,
// and swaps the menu presenter for one that stores what it was given in shown and returns answer,
// so Open never puts a real menu on screen.
class DocumentContextMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bar = New<MenuBar>();
    Ref<MenuItem> menu = New<MenuItem>("Edit");
    bar->Append(menu);
    // Each pair is the item's name, which Lookup, the veto and the events use, and its menu text,
    // which the context menu copies.
    const std::pair<const char*, const char*> items[] = {
        {"EditCut", "Cut"},
        {"EditCopy", "Copy"},
        {"ToolsDuplicate", "Duplicate"},
        {"EditPaste", "Paste"},
        {"EditClear", "Clear"},
        {"EditSelectAll", "Select All"},
        {"ToolsNewElement", "Element"},
        {"ToolsNewEmptyElement", "Empty Element"},
        {"ToolsNewProcessingInstruction", "Processing Instruction"},
        {"ToolsNewExclamEle", "'!' Tag"},
        {"ToolsNewString", "String"},
        {"ToolsNewComment", "Comment"},
        {"ToolsNewCDataSection", "CData Section"},
        {"MenuSelOpenFile", "Open File From Selection"},
        {"MenuEditDocDTD", "Edit Document's DTD"},
        {"ToolsValidateSelection", "Validate Selection"},
    };
    for (const auto& [name, text] : items) {
      Ref<MenuItem> item = New<MenuItem>(text);
      item->SetName(name);
      menu->Append(item);
      enabler.enabled.insert(name);
    }
    // The bar and the target chain go in before Build because Build reads the bar: the root
    // entries' UserData must be the bar's own items.
    MenuDispatch::SetMenuBar(bar);
    previousChain =
        MenuDispatch::SetTargetChain([this] { return std::vector<MenuHandlerTarget*>{&enabler}; });
    // Must run before Build so that Shared is made as a DocumentContextMenu; otherwise the TryCast
    // below gives null and every test's xcmm checks fail.
    DocumentContextMenu::UseForDocumentMenu();
    MainDocumentMenu::Build();
    xcmm = TryCast<DocumentContextMenu>(MainDocumentMenu::Shared);
    // The previous presenter is kept so TearDown can put it back.
    previousPresenter = MenuManager::SetPresenter([this](const MenuPresentation& p) {
      shown = p;
      return answer;
    });
    // The link turns a chosen bar item into "menu <name>" and a chosen holder submenu into "holder
    // <title>", so the tests can read back which way a choice went.
    cmm = New<DocumentMenuLink>();
    cmm->onMenuSelected = [this](const Ref<MenuItem>& item) { events.push_back("menu " + item->Name()); };
    cmm->onMenuTreeSelected = [this](const Ref<MenuTree>& m) { events.push_back("holder " + m->Title); };
  }
  // Undoes SetUp in reverse and disposes Shared, so the next test's Build starts from no document
  // menu.
  void TearDown() override {
    MenuManager::SetPresenter(previousPresenter);
    MenuDispatch::SetTargetChain(previousChain);
    MenuDispatch::SetMenuBar(nullptr);
    MainDocumentMenu::SetDocumentMenuFactory(nullptr);
    if (MainDocumentMenu::Shared) MainDocumentMenu::Shared->Dispose();
    MainDocumentMenu::Shared = nullptr;
  }
  // The texts of a shown menu, in order.
  std::vector<String> Texts(size_t menu) const {
    // Separators read as "-". A menu index the last presentation lacks gives an empty list, so a
    // test can ask for a submenu that was left out.
    std::vector<String> out;
    if (menu < shown.menus.size())
      for (const auto& i : shown.menus[menu].items) out.push_back(i.separator ? "-" : i.text);
    return out;
  }

  Ref<MenuBar> bar;
  Enabler enabler;
  MenuDispatch::TargetChain previousChain;
  MenuManager::Presenter previousPresenter;
  Ref<DocumentContextMenu> xcmm;
  Ref<DocumentMenuLink> cmm;
  MenuPresentation shown;
  // With None as the answer, Open only records the presentation and no event is raised.
  MenuChoice answer = MenuChoice::None();
  std::vector<String> events;
};

// The root is the six edit items, a separator, the Insert Basic holder, a separator, two file
// items, a separator and Validate Selection: 13 entries.
TEST_F(DocumentContextMenuTest, ThirteenRootEntriesAndTheInsertSubmenu) {
  ASSERT_TRUE(xcmm);
  ASSERT_EQ(xcmm->Items.size(), 13u);
  const char* const root[] = {"Cut",
                              "Copy",
                              "Duplicate",
                              "Paste",
                              "Clear",
                              "Select All",
                              "-",
                              "Insert Basic",
                              "-",
                              "Open File From Selection",
                              "Edit Document's DTD",
                              "-",
                              "Validate Selection"};
  for (size_t i = 0; i < 13; ++i) EXPECT_EQ(xcmm->Items[i]->Text, root[i]);
  // HCPos is the index of Insert Basic, where AddHierAtStoredPos puts new holders.
  EXPECT_EQ(xcmm->HCPos, 7);
  // An entry's UserData is the bar item it stands for, which is how a choice finds its command.
  EXPECT_EQ(TryCast<MenuItem>(xcmm->Items[3]->UserData), bar->Lookup("EditPaste"));
  // The insert submenu holds the seven insert commands, with a separator after the fourth, so
  // Comment is at index 6.
  Ref<MenuTree> insert = xcmm->Items[7]->HierMenu;
  ASSERT_TRUE(insert);
  EXPECT_EQ(insert->Items.size(), 8u);
  EXPECT_EQ(insert->Items[3]->Text, "Insert '!' Tag");
  EXPECT_TRUE(insert->Items[4]->IsSeparator());
  EXPECT_EQ(TryCast<MenuItem>(insert->Items[6]->UserData), bar->Lookup("ToolsNewComment"));

  // Everything enabled, no veto: all of it shows.
  cmm->Open();
  // Presentation menu 0 is the root and menu 1 the insert submenu.
  EXPECT_EQ(Texts(0).size(), 13u);
  EXPECT_EQ(Texts(1).size(), 8u);
}

// In the first case the separator in the insert submenu goes because nothing follows it. In the
// second no insert command is left, so Insert Basic and both file items go, and the two separators
// that would meet are shown as one.
TEST_F(DocumentContextMenuTest, OnlyWhatTheEnablingPassAndTheWindowAllowShows) {
  struct Case {
    const char* what;
    std::vector<const char*> disabled;
    std::vector<const char*> vetoed;
    std::vector<String> root, insert;
  };
  const std::vector<const char*> inserts = {
      "ToolsNewElement", "ToolsNewEmptyElement", "ToolsNewProcessingInstruction", "ToolsNewExclamEle",
      "ToolsNewString",  "ToolsNewComment",      "ToolsNewCDataSection"};
  const Case cases[] = {
      {"disabled items are left out, not dimmed",
       {"EditCut", "EditPaste", "ToolsNewString", "ToolsNewComment", "ToolsNewCDataSection"},
       {"MenuSelOpenFile"},
       {"Copy", "Duplicate", "Clear", "Select All", "-", "Insert Basic", "-", "Edit Document's DTD", "-",
        "Validate Selection"},
       {"Insert Element", "Insert Empty Element", "Insert Processing Instruction", "Insert '!' Tag"}},
      {"no insert command: no insert submenu",
       inserts,
       {"MenuSelOpenFile", "MenuEditDocDTD"},
       {"Cut", "Copy", "Duplicate", "Paste", "Clear", "Select All", "-", "Validate Selection"},
       {}},
  };
  for (const Case& c : cases) {
    // Names are removed before the case and put back after it, so each case starts with everything
    // enabled.
    for (const char* name : c.disabled) enabler.enabled.erase(name);
    std::set<String> vetoed(c.vetoed.begin(), c.vetoed.end());
    // The veto is asked with the bar item and answers by its Name.
    cmm->onDontShowMenu = [&](const Ref<MenuItem>& item) { return vetoed.count(item->Name()) > 0; };
    cmm->Open();
    EXPECT_EQ(Texts(0), c.root) << c.what;
    if (!c.insert.empty()) EXPECT_EQ(Texts(1), c.insert) << c.what;
    if (c.insert.empty()) EXPECT_EQ(shown.menus.size(), 1u) << c.what;
    for (const char* name : c.disabled) enabler.enabled.insert(name);
  }
}

// Each holder goes in at HCPos, so B, added later, sits before A, and Insert Basic moves from 7 to
// 9.
TEST_F(DocumentContextMenuTest, HolderSubmenusAndTheChoiceReachTheWindow) {
  Ref<MenuTree> a = xcmm->AddHierAtStoredPos("A");
  a->NewItem("para")->UserData = New<RefObject>();
  Ref<MenuTree> b = xcmm->AddHierAtStoredPos("B");
  b->NewItem("-");
  EXPECT_EQ(xcmm->Items[6]->Text, "-");
  EXPECT_EQ(xcmm->Items[7]->Text, "B");
  EXPECT_EQ(xcmm->Items[8]->Text, "A");
  EXPECT_EQ(xcmm->Items[9]->Text, "Insert Basic");

  // B holds only a separator, so it is left out; A shows as menu 1001.
  answer = MenuChoice::Item(1001, 1);
  cmm->Open();
  EXPECT_EQ(Texts(0)[6], "-");
  EXPECT_EQ(Texts(0)[7], "A");
  EXPECT_EQ(Texts(0)[8], "Insert Basic");
  // The insert submenu follows A's: 1003; its seventh line (the separator counts) is Insert Comment.
  answer = MenuChoice::Item(1003, 7);
  cmm->Open();
  EXPECT_EQ(events, (std::vector<String>{"holder A", "menu ToolsNewComment"}));

  // A disabled item answers nothing.
  events.clear();
  // A disabled line of a holder raises no event when it is chosen.
  a->Items[0]->Enabled = false;
  answer = MenuChoice::Item(1001, 1);
  cmm->Open();
  EXPECT_TRUE(events.empty());

  // Removal: only root items.
  const size_t before = xcmm->Items.size();
  // An item of a holder is not a root entry, so the size stays the same. Removing root entry 8 (A)
  // takes one entry off and leaves A with no items.
  xcmm->XRemoveHier(a->Items[0]);
  EXPECT_EQ(xcmm->Items.size(), before);
  xcmm->XRemoveHier(xcmm->Items[8]);
  EXPECT_EQ(xcmm->Items.size(), before - 1);
  EXPECT_FALSE(a->HasItems());
}

// AddMenuNameToRoot adds a second root entry for the Open item at the end. UpdateMenu with that
// item renames only this last entry, and the original entry at 9 keeps its text. A null item is
// accepted.
TEST_F(DocumentContextMenuTest, UpdateMenuRenamesTheLastEntryOfThatItem) {
  Ref<MenuItem> open = bar->Lookup("MenuSelOpenFile");
  xcmm->AddMenuNameToRoot(open, "Open File From Selection");
  open->SetText("Open \"a.xml\"");
  xcmm->UpdateMenu(nullptr);
  xcmm->UpdateMenu(open);
  EXPECT_EQ(xcmm->Items[9]->Text, "Open File From Selection");
  EXPECT_EQ(xcmm->Items.back()->Text, "Open \"a.xml\"");
}

}  // namespace
