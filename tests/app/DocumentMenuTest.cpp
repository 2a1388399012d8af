// The document contextual menu: its entries, their captions and the menu-bar items they
// mirror, and where the holders' submenus go.
#include "AppTestSupport.h"
#include "app/MainDocumentMenu.h"
#include "platform/gui/MenuDispatch.h"

namespace apptest {
namespace {

using AppEditorModule::XCMM;

// Each test starts with a menu bar whose single Edit menu holds the named items the document menu
// mirrors; TearDown clears the bar, the menu factory and XCMM so no test sees another's menu.
class DocumentMenuTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    bar = New<MenuBar>();
    // Name and caption of each item; in the Insert Basic submenu expected below the captions gain
    // an "Insert " prefix, and "CData Section" appears as "Insert CData".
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
    // InitXMLCMM reads captions and items from this bar.
    MenuDispatch::SetMenuBar(bar);
  }
  void TearDown() override {
    MenuDispatch::SetMenuBar(nullptr);
    AppEditorModule::SetDocumentMenuFactory(nullptr);
    XCMM = nullptr;
    AppTest::TearDown();
  }

  // Each entry as its text, followed by " -> " and the mirrored item's name when it has one.
  static std::vector<String> Entries(const Ref<MirrorMenu>& menu) {
    std::vector<String> out;
    for (Integer i = 0; i < menu->Count(); ++i) {
      Ref<MirrorMenuEntry> e = menu->Entry(i);
      // UserData holds the mirrored menu-bar item, so its name shows which item an entry runs.
      out.push_back(e->UserData ? e->Text + " -> " + e->UserData->Name() : e->Text);
    }
    return out;
  }

  Ref<MenuBar> bar;
};

TEST_F(DocumentMenuTest, EntriesMirrorTheMenuBarItems) {
  // Separators appear as "-" entries; "Insert Basic" is a submenu entry with no mirrored item.
  MainDocumentMenu::InitXMLCMM();
  ASSERT_TRUE(XCMM);
  EXPECT_EQ(Entries(XCMM), (std::vector<String>{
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
  // Index 7 counts from 0 in the list above: the Insert Basic entry.
  Ref<MirrorMenu> insert = XCMM->Entry(7)->Submenu;
  ASSERT_TRUE(insert);
  EXPECT_EQ(insert->Title(), "Insert Basic");
  EXPECT_EQ(Entries(insert), (std::vector<String>{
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
  EXPECT_EQ(insert->Entry(6)->UserData, bar->Lookup("ToolsNewComment"));
}

TEST_F(DocumentMenuTest, HolderSubmenusGoAfterTheFirstSeparator) {
  MainDocumentMenu::InitXMLCMM();
  // Stored position 7 is the index just after the first separator, at 6.
  EXPECT_EQ(XCMM->StoredPos(), 7);
  // Adding there moves Insert Basic from 7 to 8 and leaves the separator in place.
  XCMM->AddHierAtStoredPos(New<MirrorMenu>("Group"));
  EXPECT_EQ(XCMM->Entry(6)->Text, "-");
  EXPECT_EQ(XCMM->Entry(7)->Text, "Group");
  EXPECT_EQ(XCMM->Entry(8)->Text, "Insert Basic");
}

TEST_F(DocumentMenuTest, RootCaptionsAreTakenFromTheBarAndAFactoryMakesTheMenu) {
  // The bar is changed before InitXMLCMM, showing that entries follow the bar as it is when the
  // menu is made.
  bar->Lookup("EditCut")->SetText("Cut Node");
  bar->Lookup("ToolsDuplicate")->Close();
  int made = 0;
  AppEditorModule::SetDocumentMenuFactory([&] {
    ++made;
    return New<MirrorMenu>();
  });
  // XCMM is preset so the test can show that InitXMLCMM replaces it with the factory's menu, made
  // once.
  Ref<MirrorMenu> earlier = XCMM = New<MirrorMenu>();
  MainDocumentMenu::InitXMLCMM();
  EXPECT_EQ(made, 1);
  EXPECT_NE(XCMM, earlier);
  // The caption comes from the bar, not from the table in SetUp.
  EXPECT_EQ(XCMM->Entry(0)->Text, "Cut Node");
  // No entry for an item the bar lacks.
  EXPECT_EQ(XCMM->Entry(2)->Text, "Paste");
}

}  // namespace
}  // namespace apptest
