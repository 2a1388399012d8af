// The Edit DTD submenu: its entries rebuilt from the DTDs folder at every pass, and what
// choosing an entry opens.
#include "ValidationTestSupport.h"
#include "platform/runtime/DesktopHost.h"
#include "validation/DtdResolverEditMenu.h"
#include "validation/ValidationMenuHandlers.h"

using namespace validation_test;

namespace {

class EditDTDMenuTest : public ValidationTest {
 protected:
  void SetUp() override {
    ValidationTest::SetUp();
    bar_ = New<MenuBar>();
    Ref<MenuItem> dtdMenu = New<MenuItem>("DTD");
    dtdMenu->SetName("DTDMenu");
    bar_->Append(dtdMenu);
    submenu_ = New<MenuItem>("Edit DTD");
    submenu_->SetName("DTDEditDTD");
    dtdMenu->Append(submenu_);
    Ref<MenuItem> doc = New<MenuItem>("Edit Document's DTD");
    doc->SetName("MenuEditDocDTD");
    submenu_->Append(doc);
    submenu_->Append(New<MenuItem>("-"));
    Ref<MenuItem> tmpl = New<MenuItem>("Unnamed");
    tmpl->SetName("MenuEditDTD");
    tmpl->SetVisible(false);
    submenu_->Append(tmpl);
    DtdResolver::DTDEditMenuCount = 0;
    DtdResolver::DTDEditMenuFiles.Clear();
    previousOpen_ = DtdResolver::OpenAsDocument;
    DtdResolver::OpenAsDocument = [this](const Ref<FileRef>& f) {
      opened_.push_back(f->Name());
      return f->Name() != "refuses.dtd";
    };
  }
  void TearDown() override {
    DtdResolver::OpenAsDocument = previousOpen_;
    DtdResolver::DTDEditMenuFiles.Clear();
    DtdResolver::DTDEditMenuCount = 0;
    ValidationTest::TearDown();
  }
  // A pass: items disabled as the enabling pass leaves them, then the list rebuilt.
  std::vector<String> Pass() {
    for (const Ref<MenuItem>& item : bar_->Descendants())
      if (!item->AutoEnable) item->Disable();
    DtdResolver::BuildDTDEditMenu(*bar_);
    std::vector<String> entries;
    for (Integer i = 0; i < submenu_->Count(); ++i) {
      Ref<MenuItem> item = submenu_->Item(i);
      if (MenuItem::SameName(item->Name(), "MenuEditDTD") && item->Index() > 0) {
        EXPECT_EQ(item->Index(), static_cast<Integer>(entries.size()) + 1);
        EXPECT_TRUE(item->Enabled() && item->Visible());
        entries.push_back(item->Text());
      }
    }
    EXPECT_EQ(DtdResolver::DTDEditMenuCount, static_cast<Integer>(entries.size()));
    return entries;
  }

  Ref<MenuBar> bar_;
  Ref<MenuItem> submenu_;
  std::vector<String> opened_;
  RecordingDesktopHost desktop_;
  std::function<Boolean(const Ref<FileRef>&)> previousOpen_;
};

TEST_F(EditDTDMenuTest, TheFolderIsListedAtEveryPass) {
  // Only the Cached folder (made at start-up) and a "cached" of another case: no entry.
  Dir("DTDs/cached");
  EXPECT_TRUE(Pass().empty());
  EXPECT_FALSE(submenu_->Enabled());

  Write("DTDs/b.dtd", "");
  Write("DTDs/.hidden.dtd", "");
  Dir("DTDs/Sets");
  EXPECT_EQ(Pass(), (std::vector<String>{"Sets  ( f )", "b.dtd"}));
  EXPECT_TRUE(submenu_->Enabled());
  EXPECT_EQ(Pass(), (std::vector<String>{"Sets  ( f )", "b.dtd"}));  // the same again
  Write("DTDs/a.dtd", "");
  EXPECT_EQ(Pass(), (std::vector<String>{"Sets  ( f )", "a.dtd", "b.dtd"}));
  // The template stays in its place, hidden.
  EXPECT_FALSE(bar_->Lookup("MenuEditDTD", 0)->Visible());

  // Without the DTDs folder the last entries stay, not enabled by the pass.
  std::filesystem::remove_all(DtdResolver::DTDFolder()->NativePath());
  EXPECT_EQ(DtdResolver::DTDEditMenuCount, 3);
  DtdResolver::BuildDTDEditMenu(*bar_);
  EXPECT_TRUE(bar_->Lookup("MenuEditDTD", 3));
}

TEST_F(EditDTDMenuTest, ChoosingAnEntry) {
  Write("DTDs/doc.dtd", "");
  Write("DTDs/refuses.dtd", "");
  Write("DTDs/soon-gone.dtd", "");
  Dir("DTDs/Sets");
  ASSERT_EQ(Pass(), (std::vector<String>{"Sets  ( f )", "doc.dtd", "refuses.dtd", "soon-gone.dtd"}));

  EXPECT_TRUE(DtdResolver::_MenuEditDTD_Action(2));
  EXPECT_EQ(opened_, std::vector<String>{"doc.dtd"});
  EXPECT_TRUE(recording_.messages.empty());

  EXPECT_TRUE(DtdResolver::_MenuEditDTD_Action(3));
  ASSERT_EQ(recording_.messages.size(), 1u);
  EXPECT_EQ(recording_.messages[0], "The file 'refuses.dtd' could not be found.");

  // A folder opens in the file manager, never as a document.
  opened_.clear();
  EXPECT_TRUE(DtdResolver::_MenuEditDTD_Action(1));
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(desktop_.requests, (std::vector<String>{"open " + Path("DTDs/Sets"), "activate"}));

  // An entry whose file went away after the menu was built: nothing at all.
  std::filesystem::remove(Path("DTDs/soon-gone.dtd"));
  EXPECT_TRUE(DtdResolver::_MenuEditDTD_Action(4));
  EXPECT_TRUE(DtdResolver::_MenuEditDTD_Action(9));
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(recording_.messages.size(), 1u);
}

TEST_F(EditDTDMenuTest, TheApplicationsHandlers) {
  Write("DTDs/doc.dtd", "");
  ASSERT_EQ(Pass(), std::vector<String>{"doc.dtd"});
  MenuHandlerTarget application;
  ValidationMenuHandlers::AddMenuHandlers(application);
  EXPECT_TRUE(application.HandleMenuAction("menueditdtd", 1));
  EXPECT_EQ(opened_, std::vector<String>{"doc.dtd"});
  EXPECT_TRUE(application.HasMenuHandler("ToolsBatchValidate"));
}

}  // namespace
