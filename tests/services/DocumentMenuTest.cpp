// The document contextual menu: its entries, their captions and the menu-bar items they
// mirror, and where the holders' submenus go.
#include "AppTestSupport.h"
#include "services/MainDocumentMenu.h"
#include "platform/gui/MenuDispatch.h"

namespace apptest {
namespace {

// Keeps what the application object puts into it, as "text -> item name" lines.
class RecordingMenu : public MirrorMenu {
 public:
  // The title records the caption of the submenu this menu was made for.
  explicit RecordingMenu(String title = String()) : title(std::move(title)) {}
  // The three vectors are kept parallel: entry i in each describes the same line. An entry with no
  // item, such as the "-" separator, is stored as its bare text.
  void AddMirrorItem(const String& text, const Ref<MenuItem>& item) override {
    entries.push_back(item ? text + " -> " + item->Name() : text);
    items.push_back(item);
    submenus.push_back(nullptr);
  }
  // A submenu entry has its caption in entries, nil in items and the new menu in submenus, so
  // tests can reach it by index.
  Ref<MirrorMenu> AddMirrorSubmenu(const String& text) override {
    Ref<RecordingMenu> sub = New<RecordingMenu>(text);
    entries.push_back(text);
    items.push_back(nullptr);
    submenus.push_back(sub);
    return sub;
  }
  // This records how many entries exist at the moment of the call, which is the index of the entry
  // added next.
  void SaveHCPos() override { storedPos = static_cast<Integer>(entries.size()); }
  void Dispose() override { entries.clear(); }

  String title;
  std::vector<String> entries;
  std::vector<Ref<MenuItem>> items;
  std::vector<Ref<RecordingMenu>> submenus;
  Integer storedPos = -1;
};

class DocumentMenuTest : public AppTest {
 protected:
  // This builds a bar with one Edit menu of sixteen items. The built document menu finds these
  // items by their names, and each caption is the text shown in the bar.
  void SetUp() override {
    AppTest::SetUp();
    bar = New<MenuBar>();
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
    Ref<MenuItem> menu = New<MenuItem>("Edit");
    bar->Append(menu);
    for (const auto& [name, text] : items) {
      Ref<MenuItem> item = New<MenuItem>(text);
      item->SetName(name);
      menu->Append(item);
    }
    MenuDispatch::SetMenuBar(bar);
    // Every menu the application object builds comes from this factory, and made counts the calls.
    MainDocumentMenu::SetDocumentMenuFactory([this] {
      ++made;
      return New<RecordingMenu>();
    });
  }
  // The bar, factory and shared menu are global, so they are cleared before the base TearDown and
  // the next test starts from none.
  void TearDown() override {
    MenuDispatch::SetMenuBar(nullptr);
    MainDocumentMenu::SetDocumentMenuFactory(nullptr);
    MainDocumentMenu::Shared = nullptr;
    AppTest::TearDown();
  }
  // The cast holds only while Shared was made by this fixture's factory.
  RecordingMenu& Root() { return static_cast<RecordingMenu&>(*MainDocumentMenu::Shared); }

  Ref<MenuBar> bar;
  int made = 0;
};

TEST_F(DocumentMenuTest, EntriesMirrorTheMenuBarItems) {
  MainDocumentMenu::Build();
  ASSERT_TRUE(MainDocumentMenu::Shared);
  EXPECT_EQ(Root().entries, (std::vector<String>{
                                "Cut -> EditCut",
                                "Copy -> EditCopy",
                                "Duplicate -> ToolsDuplicate",
                                "Paste -> EditPaste",
                                "Clear -> EditClear",
                                "Select All -> EditSelectAll",
                                "-",
                                "Insert Basic",
                                "-",
                                "Open File From Selection -> MenuSelOpenFile",
                                "Edit Document's DTD -> MenuEditDocDTD",
                                "-",
                                "Validate Selection -> ToolsValidateSelection",
                            }));
  // Holder submenus go where the insert submenu went.
  EXPECT_EQ(Root().storedPos, 7);
  // Index 7 is "Insert Basic": six items and a separator come before it, and the parallel vectors
  // make the same index its submenu.
  Ref<RecordingMenu> insert = Root().submenus[7];
  ASSERT_TRUE(insert);
  EXPECT_EQ(insert->title, "Insert Basic");
  // Captions here are written out rather than copied from the bar; "Insert CData" mirrors the item
  // the bar calls "CData Section". With the separator at index 4, "Insert Comment" lands at index
  // 6.
  EXPECT_EQ(insert->entries, (std::vector<String>{
                                 "Insert Element -> ToolsNewElement",
                                 "Insert Empty Element -> ToolsNewEmptyElement",
                                 "Insert Processing Instruction -> ToolsNewProcessingInstruction",
                                 "Insert '!' Tag -> ToolsNewExclamEle",
                                 "-",
                                 "Insert String -> ToolsNewString",
                                 "Insert Comment -> ToolsNewComment",
                                 "Insert CData -> ToolsNewCDataSection",
                             }));
  // The entry carries the menu-bar item itself, so choosing it runs that item's command.
  EXPECT_EQ(insert->items[6], bar->Lookup("ToolsNewComment"));
}

// Renaming EditCut shows that root captions are read from the bar at build time. Closing
// ToolsDuplicate removes it from the bar, so Paste moves up to index 2. Build replaces any earlier
// shared menu with a new one from the factory.
TEST_F(DocumentMenuTest, RootCaptionsAreTakenFromTheBarAndAFactoryMakesTheMenu) {
  bar->Lookup("EditCut")->SetText("Cut Node");
  bar->Lookup("ToolsDuplicate")->Close();
  Ref<MirrorMenu> earlier = MainDocumentMenu::Shared = New<RecordingMenu>();
  MainDocumentMenu::Build();
  EXPECT_EQ(made, 1);
  EXPECT_NE(MainDocumentMenu::Shared, earlier);
  EXPECT_EQ(Root().entries[0], "Cut Node -> EditCut");
  // No entry for an item the bar lacks.
  EXPECT_EQ(Root().entries[2], "Paste -> EditPaste");

  // Without a factory there is no menu.
  MainDocumentMenu::SetDocumentMenuFactory(nullptr);
  MainDocumentMenu::Build();
  EXPECT_FALSE(MainDocumentMenu::Shared);
}

}  // namespace
}  // namespace apptest
