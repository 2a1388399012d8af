// The XML tree view on a shown window with its scroll bar, a fake owner that records what
// the view tells it, a scripted clock and keys, and recorded beeps and messages. The
// consistency check runs after every change the view makes; Check() also asks it directly.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "services/DragAndDrop.h"
#include "services/Settings.h"
#include "ListLookSettings.h"
#include "services/EditorAppCore.h"
#include "platform/gui/Window.h"
#include "platform/runtime/RuntimeHost.h"
#include "platform/desktop/ThemeSounds.h"
#include "widgets/DocumentTreeView.h"

namespace xmltreetest {

// Records the view's calls to its window.
struct FakeOwner : XMLListOwner {
  void SelectData(Integer selCount, Boolean textSelected, Boolean elementSelected, Integer clickType,
                  Integer count, Boolean ownerOnly) override {
    (void)ownerOnly;
    selectData.push_back({selCount, textSelected, elementSelected, clickType, count});
  }
  void RowsDataChanged(Integer row, const NodeRef& node) override {
    (void)node;
    rowsDataChanged.push_back(row);
  }
  void Altered() override { ++altered; }
  void ParsingErrOccurred(const String& text) override { parseErrors.push_back(text); }

  struct Sel {
    Integer selCount;
    Boolean text, element;
    Integer clickType, count;
  };
  std::vector<Sel> selectData;
  std::vector<Integer> rowsDataChanged;
  int altered = 0;
  std::vector<String> parseErrors;
};

template <class List>
class XMLTreeWindowOf : public Window {
 public:
  explicit XMLTreeWindowOf(Integer width = 300, Integer height = 200)
      : Window(kFrameDocument, width, height) {
    SetTitle("Tree view");
    sbMain = Add(New<TreeListScrollBar>(), "sbMain", width - 16, 0, 16, height,
                 Control::kLockTop | Control::kLockRight | Control::kLockBottom);
    treeView = Add(New<List>(), "treeView", 0, 0, width - 16, height, Control::kLockAll);
    treeView->onMyScrollBar = [this] { return sbMain; };
  }
  Ref<TreeListScrollBar> sbMain;
  Ref<List> treeView;
};

template <class List = DocumentTreeView>
class XMLListTestOf : public ::testing::Test {
 protected:
  void SetUp() override {
    guitest::ResetDocumentTreeLook();
    Settings::TreeViewInlineElements = false;
    window = NewWindow<XMLTreeWindowOf<List>>(windowWidth, windowHeight);
    window->Show();
    list = window->treeView;
    input = New<ScriptedTreeListInput>();
    list->SetInput(input);
    list->RowHeight = 18;
    list->TextRise = 5;
    list->SetOwner(&owner);
    list->UseDebugTreeStructure = true;
  }

  void TearDown() override {
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    DragAndDrop::DragFrom = nullptr;
    ThemeSounds::SetSoundHook(nullptr);
    Settings::ViewHideComments = false;
    if (window) window->Close();
    guitest::Spin(1);
  }

  // Shows the document (parsed with white space kept when keepWhite) and releases the
  // list's opening lock.
  void Load(const String& source, bool keepWhite = false) {
    auto root = New<MarkupNode>();
    VerdictRef err;
    root->Parse(Tessel(source), keepWhite, err);
    ASSERT_FALSE(err) << err->Reason.ToString();
    list->UseRoot(root);
    while (list->LockUpdate > 0) list->VisualUnlock();
    owner.selectData.clear();
    owner.altered = 0;
  }

  // The rows as "depth:text" strings.
  std::vector<String> Rows() {
    std::vector<String> out;
    for (Integer r = 0; r <= list->uBoundRows; ++r)
      out.push_back(std::to_string(list->RowDepth[r]) + ":" + list->Cell[r]);
    return out;
  }
  Integer RowOf(const String& text) {
    for (Integer r = 0; r <= list->uBoundRows; ++r)
      if (list->Cell[r] == text) return r;
    return -1;
  }
  std::vector<Integer> Selected() {
    std::vector<Integer> rows;
    for (Integer r = 0; r <= list->uBoundRows; ++r)
      if (list->RowSelected(r)) rows.push_back(r);
    return rows;
  }
  // The names of an element's children (texts as their text).
  static String Children(const NodeRef& node) {
    String out;
    for (Integer i = 0; i <= node->UboundChild(); ++i) {
      const NodeRef& c = node->Children()[i];
      if (!out.empty()) out += ",";
      if (auto e = TryCast<MarkupNode>(c))
        out += e->Name().ToString();
      else
        out += c->Text.ToString();
    }
    return out;
  }
  Integer YOf(Integer row) {
    return 1 + (row - list->ScrollPosition) * list->RowHeight + list->RowHeight / 2;
  }
  void Click(Integer row, Integer x = 80) {
    input->ticks += 100;
    list->Event_MouseDown(x, YOf(row));
    list->Event_MouseUp(x, YOf(row));
  }
  // A selection made as by the user: accepted through the Change event.
  void Select(std::initializer_list<Integer> rows) {
    list->UnSelect();
    for (Integer r : rows) list->SetSelected(r, true);
  }
  void Check() { EXPECT_EQ(list->AssertTreeStructureSub(), ""); }

  Integer windowWidth = 300, windowHeight = 200;
  RecordingHost host;
  FakeOwner owner;
  Ref<XMLTreeWindowOf<List>> window;
  Ref<List> list;
  Ref<ScriptedTreeListInput> input;
};

using XMLListTest = XMLListTestOf<>;

}  // namespace xmltreetest
