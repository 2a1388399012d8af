// Writing a document out as a person does, when the tree is deep or cannot be rendered: a
// deep element duplicated and saved gives a whole file, and a render that fails never
// reaches a file, leaves the view as it was and the document modified.
#include <algorithm>

#include "ProgramHarness.h"
#include "editor/DocumentWindow.h"
#include "xml/MarkupNode.h"

namespace program {
namespace {

class DeepSaveTest : public ProgramTest {
 protected:
  Ref<DocumentWindow> StartOn(const std::string& name, const std::string& bytes) {
    path = DocsDir() / name;
    return TryCast<DocumentWindow>(StartOnDocument(name, bytes));
  }
  static void SelectOnlyRow(const Ref<DocumentWindow>& w, Integer row) {
    for (Integer r = 0; r <= w->treeView->uBoundRows; ++r) w->treeView->SetSelected(r, false);
    w->treeView->SetSelected(row, true);
  }
  bool Said(const String& start) const {
    const std::vector<String> said = Messages(dialogs);
    return std::any_of(said.begin(), said.end(), [&](const String& m) { return m.rfind(start, 0) == 0; });
  }
  std::filesystem::path path;
};

std::string WithoutWhiteSpace(std::string text) {
  text.erase(
      std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n' || c == '\r'; }),
      text.end());
  return text;
}

// The root of a document 30,000 elements deep, duplicated with Ctrl+D and saved with
// Ctrl+S: the file holds the document and its copy, whole, and the document is saved.
TEST_F(DeepSaveTest, ADeepRootDuplicatedAndSavedIsWrittenWhole) {
  constexpr int kDepth = 30000;
  std::string text;
  for (int i = 0; i < kDepth; ++i) text += "<a>";
  for (int i = 0; i < kDepth; ++i) text += "</a>";
  Ref<DocumentWindow> w = StartOn("deep.xml", text);
  ASSERT_TRUE(w);
  SelectOnlyRow(w, 0);
  Key(Qt::Key_D, Qt::ControlModifier);
  ASSERT_EQ(w->Doc().Root()->UboundChild(), 1);
  ASSERT_TRUE(w->Doc().Modified());
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(Messages(dialogs).empty()) << Messages(dialogs).front();
  EXPECT_FALSE(w->Doc().Modified());
  const std::string saved = ReadFile(path);
  // The document as it was read, then its copy, laid out with white space only.
  EXPECT_EQ(saved.compare(0, text.size(), text), 0);
  EXPECT_TRUE(WithoutWhiteSpace(saved) == text + text) << saved.size() << " bytes";
}

// A tree that cannot be rendered (a node the writer meets a run-time error in): Save, Save
// As over another file and the switch to the source view each stop with a message; no file
// changes, the tree stays in view and modified, and no empty snapshot is taken for Undo.
// Once the node is mended, Save writes the document.
TEST_F(DeepSaveTest, ARenderThatFailsNeverReachesAFile) {
  const std::string original = "<doc><p a=\"1\">one</p></doc>";
  Ref<DocumentWindow> w = StartOn("doc.xml", original);
  ASSERT_TRUE(w);
  const auto other = WriteDoc("other.xml", "<other/>");
  MarkupNodeRef p = w->Doc().Root()->XMLChild(0)->XMLChild(0);
  ASSERT_TRUE(p);
  p->AttribAlter(Tessel("a"), Tessel("2"));
  p->AttribVals()[0] = Tessel();
  w->SetAlteredFromFile(true);

  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(Said("Unable to save!"));
  EXPECT_EQ(ReadFile(path), original);
  EXPECT_TRUE(w->Doc().Modified());

  dialogs.requests.clear();
  dialogs.Queue(DialogAnswer::Path(other.string()));
  ASSERT_TRUE(Choose("FileSaveAs"));
  EXPECT_TRUE(Said("Unable to save!"));
  EXPECT_EQ(ReadFile(other), "<other/>");
  EXPECT_EQ(w->Title(), "doc.xml");
  EXPECT_TRUE(w->Doc().Modified());

  dialogs.requests.clear();
  Choose("ToolsViewMode");
  EXPECT_FALSE(Messages(dialogs).empty());
  EXPECT_TRUE(w->ModeIsXML);

  const Integer snapshots = w->Doc().SnapshotCount();
  EXPECT_FALSE(w->mAppendXMLUndoCache());
  EXPECT_EQ(w->Doc().SnapshotCount(), snapshots);

  p->AttribVals()[0] = Tessel("2");
  dialogs.requests.clear();
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(Messages(dialogs).empty()) << Messages(dialogs).front();
  EXPECT_EQ(ReadFile(path), "<doc><p a=\"2\">one</p></doc>");
  EXPECT_FALSE(w->Doc().Modified());
}

}  // namespace
}  // namespace program
