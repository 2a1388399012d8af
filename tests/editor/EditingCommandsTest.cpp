// The document window's editing commands: where a new node goes in the tree, the
// commands that must change nothing, the source view's clipboard, and the tool bar's and
// holders' ways into the window.
#include "DocumentTestSupport.h"
#include "services/AppClipboard.h"
#include "platform/runtime/RuntimeHost.h"
#include "ui/toolbar/ToolBarDocument.h"

namespace doctest {
namespace {

class EditingCommandsTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    Settings::MaxXMLUndos = 5;
    Settings::SelectInsertedElement = true;
    Settings::InsertWhere = 1;
  }
  void TearDown() override {
    Settings::InsertWhere = 1;
    DocumentTest::TearDown();
  }
  static void Deselect(const Ref<DocumentWindow>& w) {
    for (Integer row = 0; row <= w->treeView->uBoundRows; ++row) w->treeView->SetSelected(row, false);
  }
  // Every row shown, so that each node has one.
  static void ExpandAll(const Ref<DocumentWindow>& w) {
    Deselect(w);
    w->treeView->SetSelected(0, true);
    w->mExpandFull();
    Deselect(w);
  }
  // The first row whose node has that name ("#text": the first text row).
  static Integer RowNamed(const Ref<DocumentWindow>& w, const std::string& name) {
    for (Integer row = 0; row <= w->treeView->uBoundRows; ++row) {
      const NodeRef node = w->treeView->NodeOfRow(row);
      if (!node) continue;
      if (name == "#text" ? static_cast<bool>(TryCast<TextNode>(node)) : node->Text.ToString() == name)
        return row;
    }
    return -1;
  }
  static void SelectOnly(const Ref<DocumentWindow>& w, const std::string& name) {
    Deselect(w);
    const Integer row = RowNamed(w, name);
    ASSERT_GE(row, 0) << name;
    w->treeView->SetSelected(row, true);
  }
  // "parent/index" of every selected node, top to bottom.
  static std::string SelectedPlaces(const Ref<DocumentWindow>& w) {
    Array<NodeRef> nodes;
    w->GetSelected(nodes);
    std::string out;
    for (const NodeRef& node : nodes) {
      const NodeRef parent = node->Parent;
      const std::string name = parent && parent.Get() != w->Doc().Root().Get() ? parent->Text.ToString() : "#doc";
      out += (out.empty() ? "" : " ") + name + "/" + std::to_string(parent ? parent->FindChildPos(node) : -1);
    }
    return out;
  }
};

TEST_F(EditingCommandsTest, ANewNodeGoesWhereTheInsertSettingSays) {
  struct Case {
    const char* selected;  // "": nothing selected
    Integer where;
    const char* place;  // of the new node
  };
  const Case cases[] = {
      {"b", 0, "b/0"},
      {"b", 1, "b/1"},
      {"b", 2, "a/0"},
      {"b", 3, "a/1"},
      {"", 0, "#doc/0"},
      {"", 2, "#doc/0"},
      {"", 1, "#doc/1"},
      {"", 3, "#doc/1"},
      // A text holds no children: "inside" puts the node right after it.
      {"#text", 0, "a/2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.selected) + " " + std::to_string(c.where));
    Write("a.xml", "<a><b><x/></b>text<c/></a>");
    Ref<DocumentWindow> w = Open("a.xml");
    ASSERT_TRUE(w);
    ExpandAll(w);
    if (*c.selected) SelectOnly(w, c.selected);
    Settings::InsertWhere = c.where;
    w->LastChangedEleName = "n";
    w->mNewEmpty();
    EXPECT_EQ(SelectedPlaces(w), c.place);
    EXPECT_TRUE(w->Doc().Modified());
    EXPECT_EQ(w->Doc().UndoIndex(), 0);
    w->Doc().SetModified(false);
    w->Close();
  }
}

TEST_F(EditingCommandsTest, TwoSelectedSiblingsEachGetANodeAndTheFirstInstructionOpensTheDocument) {
  Settings::InsertWhere = 3;
  Write("a.xml", "<a><b/><c/></a>");
  Ref<DocumentWindow> w = Open("a.xml");
  ASSERT_TRUE(w);
  ExpandAll(w);
  w->treeView->SetSelected(RowNamed(w, "b"), true);
  w->treeView->SetSelected(RowNamed(w, "c"), true);
  w->LastChangedEleName = "n";
  w->mNewElement();
  EXPECT_EQ(SelectedPlaces(w), "a/1 a/3");

  // No instruction at the top level yet: the new one opens the document whatever the
  // setting says; the next one follows the setting.
  Deselect(w);
  w->mNewPI();
  EXPECT_EQ(SelectedPlaces(w), "#doc/0");
  Deselect(w);
  w->mNewPI();
  EXPECT_EQ(SelectedPlaces(w), "#doc/2");
}

TEST_F(EditingCommandsTest, ClearAndCopyWithNothingSelectedChangeNothing) {
  Write("a.xml", "<a><b/></a>");
  Ref<DocumentWindow> w = Open("a.xml");
  ASSERT_TRUE(w);
  ExpandAll(w);
  const std::string before = w->Doc().Text();

  // Tree view: a beep, no change, no modified mark, no snapshot.
  Deselect(w);
  {
    RecordingHost host;
    w->mClear();
    EXPECT_EQ(host.beeps, 1);
  }
  EXPECT_EQ(w->Doc().Text(), before);
  EXPECT_FALSE(w->Doc().Modified());
  EXPECT_EQ(w->Doc().UndoIndex(), -1);

  // Source view with a row still selected in the hidden tree: an empty source selection
  // copies nothing and cuts nothing.
  w->treeView->SetSelected(RowNamed(w, "b"), true);
  ASSERT_TRUE(w->FlipMode());
  ASSERT_TRUE(w->ModeIsSource);
  const std::string text = w->sourceField->Text();
  w->sourceField->ChangeSelection(1, 0);
  AppClipboard::SetClipBoard("kept");
  w->mCopy();
  w->mCut();
  w->mClear();
  EXPECT_EQ(AppClipboard::GetClipBoard(), "kept");
  EXPECT_EQ(w->sourceField->Text(), text);
  EXPECT_FALSE(w->Doc().Modified());

  // With a selection they act on the field.
  w->sourceField->ChangeSelection(1, 1);
  w->mCut();
  EXPECT_EQ(AppClipboard::GetClipBoard(), "a");
  EXPECT_EQ(w->sourceField->Text(), text.substr(0, 1) + text.substr(2));
  EXPECT_TRUE(w->Doc().Modified());
}

TEST_F(EditingCommandsTest, SourceTemplatesSelectTheirPart) {
  Write("a.xml", "<a>xy</a>");
  Ref<DocumentWindow> w = Open("a.xml");
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->FlipMode());
  const Integer at = static_cast<Integer>(w->sourceField->Text().find("xy"));
  ASSERT_GE(at, 0);
  w->sourceField->ChangeSelection(at, 2);
  w->sourceField->SetSelText("x]]>y");

  w->sourceField->ChangeSelection(at, 5);
  w->mNewCData();
  EXPECT_NE(w->sourceField->Text().find("<![CDATA[x]]&gt;y]]>"), std::string::npos);
  EXPECT_EQ(w->SelText(), "x]]&gt;y");

  w->sourceField->ChangeSelection(0, 0);
  w->mNewElement();
  EXPECT_EQ(w->sourceField->Text().substr(0, 20), "<unnamed></unnamed><");
  EXPECT_EQ(w->sourceField->SelStart(), 9);
  EXPECT_EQ(w->sourceField->SelLength(), 0);

  // The holders' way in: "***" selects the whole text written.
  HolderDocumentTarget* holder = dynamic_cast<HolderDocumentTarget*>(w.Get());
  ASSERT_NE(holder, nullptr);
  EXPECT_TRUE(holder->ModeIsSource());
  w->sourceField->ChangeSelection(0, 0);
  holder->SetSelText("<é/>", "", "***");
  EXPECT_EQ(holder->SelText(), "<é/>");

  // Duplicate: the text twice, the second copy selected.
  w->sourceField->ChangeSelection(0, 2);
  w->mDuplicateSelectedXML();
  EXPECT_EQ(w->sourceField->Text().substr(0, 6), "<é<é");
  EXPECT_EQ(w->sourceField->SelStart(), 2);
  EXPECT_EQ(w->SelText(), "<é");
}

TEST_F(EditingCommandsTest, TheToolBarsCommandsReachTheWindow) {
  Write("a.xml", "<html><b/></html>");
  Ref<DocumentWindow> w = Open("a.xml");
  ASSERT_TRUE(w);
  ToolBarDocument* doc = dynamic_cast<ToolBarDocument*>(static_cast<Window*>(w.Get()));
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->ModeIsXML());
  EXPECT_FALSE(doc->ModeIsSource());
  EXPECT_TRUE(doc->RootHasChildren());
  EXPECT_EQ(doc->File().Get(), w->Doc().File().Get());

  Deselect(w);
  EXPECT_FALSE(doc->IsAnySelected());
  Settings::InsertWhere = 0;
  doc->RunToolCommand(ToolCommand::kNewDTD);
  EXPECT_TRUE(doc->IsAnySelected());
  const MarkupNodeRef decl = TryCast<MarkupNode>(w->Doc().Root()->Child[0]);
  ASSERT_TRUE(decl);
  EXPECT_EQ(decl->Text.ToString(), "!DOCTYPE");
  EXPECT_NE(w->Doc().Text().find("<!DOCTYPE html"), std::string::npos);
  EXPECT_TRUE(w->Doc().Modified());

  doc->RunToolCommand(ToolCommand::kViewText);
  EXPECT_TRUE(doc->ModeIsSource());
  EXPECT_TRUE(doc->SourceTextExists());
  doc->RunToolCommand(ToolCommand::kViewObj);
  EXPECT_TRUE(doc->ModeIsXML());
}

TEST_F(EditingCommandsTest, AHolderItemOfSeveralNodesGoesInThroughTheFrontWindow) {
  Write("a.xml", "<a/>");
  Ref<DocumentWindow> w = Open("a.xml");
  ASSERT_TRUE(w);
  Deselect(w);
  HolderDocumentTarget* holder = HolderDocuments::FindDocumentWindow();
  ASSERT_EQ(holder, dynamic_cast<HolderDocumentTarget*>(w.Get()));
  EXPECT_FALSE(holder->ModeIsSource());
  MarkupNodeRef item = New<MarkupNode>();
  VerdictRef err;
  item->Parse(Tessel("<p/><q/>"), true, nullptr, err, nullptr);
  ASSERT_FALSE(err);
  holder->InsertInXML(item);
  EXPECT_EQ(SelectedPlaces(w), "#doc/1 #doc/2");
  EXPECT_EQ(w->Doc().UndoIndex(), 0);  // one after-change step for the whole item
  EXPECT_TRUE(w->Doc().Modified());
}

TEST_F(EditingCommandsTest, TheDialogsRejectBadNamesAndRememberGoodOnes) {
  Write("a.xml", "<a/>");
  Ref<DocumentWindow> w = Open("a.xml");
  ASSERT_TRUE(w);
  Deselect(w);
  ScriptedDialogs dialogs;
  dialogs.Queue(DialogAnswer::Text("bad name"));
  const std::string before = w->Doc().Text();
  w->mNewDialogElement();
  EXPECT_EQ(w->Doc().Text(), before);
  EXPECT_FALSE(w->Doc().Modified());

  dialogs.Queue(DialogAnswer::Text("good"));
  w->mNewDialogElement();
  EXPECT_EQ(w->LastChangedEleName, "good");
  EXPECT_EQ(SelectedPlaces(w), "#doc/1");

  dialogs.Queue(DialogAnswer::Text("XML"));
  Deselect(w);
  w->mNewDialogPI();
  EXPECT_NE(w->Doc().Text().find("<?XML version=\"1.0\""), std::string::npos) << w->Doc().Text();
}

}  // namespace
}  // namespace doctest
