// A tree list on a shown window with its scroll bar, fed by a small tree model through
// ExpandRow, with a scripted clock and keys, recorded sounds, messages and events.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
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
#include "widgets/TreeListView.h"

namespace treetest {

// A node of the test model: a name (the row text) and children.
struct DemoNode {
  String name;
  std::vector<std::unique_ptr<DemoNode>> kids;
  DemoNode* Add(const String& n) {
    kids.push_back(std::make_unique<DemoNode>());
    kids.back()->name = n;
    return kids.back().get();
  }
};

class TreeWindow : public Window {
 public:
  explicit TreeWindow(Integer width = 300, Integer height = 200) : Window(kFrameDocument, width, height) {
    SetTitle("Tree list");
    sbMain = Add(New<TreeListScrollBar>(), "sbMain", width - 16, 0, 16, height,
                 Control::kLockTop | Control::kLockRight | Control::kLockBottom);
    treeView = Add(New<TreeListView>(), "treeView", 0, 0, width - 16, height, Control::kLockAll);
    treeView->onMyScrollBar = [this] { return sbMain; };
  }
  Ref<TreeListScrollBar> sbMain;
  Ref<TreeListView> treeView;
};

class TreeListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    guitest::ResetListLook();
    ThemeSounds::SetSoundHook([this](const String& request, const String& code) {
      sounds.push_back(request == "play" ? code : request);
    });
    window = NewWindow<TreeWindow>(windowWidth, windowHeight);
    window->Show();
    list = window->treeView;
    input = New<ScriptedTreeListInput>();
    list->SetInput(input);
    // Fixed metrics, so that positions in the tests are exact.
    list->RowHeight = 18;
    list->TextRise = 5;
    list->IsSelMulti = true;
    list->onChange = [this] { events.push_back("Change"); };
    list->onExpansionChanged = [this] { events.push_back("ExpansionChanged"); };
    list->onClickedOnDiffRow = [this] { events.push_back("ClickedOnDiffRow"); };
    list->onClickedOnSameRow = [this] { events.push_back("ClickedOnSameRow"); };
    list->onListDoubleClick = [this] { events.push_back("DoubleClick"); };
    list->onCMMDown = [this](Integer row) { events.push_back("CMMDown " + std::to_string(row)); };
    list->onCollapseRow = [this](Integer row) { events.push_back("CollapseRow " + std::to_string(row)); };
    list->onExpandRow = [this](Integer row) {
      events.push_back("ExpandRow " + std::to_string(row));
      ListChildren(row, expandAll || list->Input()->OptionGesture());
    };
    list->onListDropObject = [this](const Ref<DragItem>& item) {
      (void)item;
      drops.push_back({list->pDraggedRow, list->pDragIntoRow, list->pIsFakeDrag});
    };
  }

  void TearDown() override {
    DragAndDrop::DragFrom = nullptr;
    ThemeSounds::SetSoundHook(nullptr);
    if (window) window->Close();
    guitest::Spin(1);
  }

  // The model's node behind a row (names are unique).
  DemoNode* NodeOf(Integer row) { return byName[list->Cell[row]]; }

  // Inserts the children of the row's node after it; with all, each folder child is
  // expanded in turn, so the whole subtree opens.
  void ListChildren(Integer row, bool all) {
    DemoNode* node = NodeOf(row);
    Integer at = row + 1;
    for (auto& kid : node->kids) at = ListNode(at, kid.get(), list->RowDepth[row] + 1);
    if (!all) return;
    for (Integer r = row + 1; r < at; r += 1 + list->RowProgenyCount(r)) {
      if (list->RowTriangle[r]) list->SetExpanded(r, true);
      at = row + 1 + list->RowProgenyCount(row);
    }
  }
  // Lists node at row `at`; answers the row after it.
  Integer ListNode(Integer at, DemoNode* node, Integer depth) {
    if (at > list->uBoundRows)
      node->kids.empty() ? list->AddRow(node->name) : list->AddFolder(node->name);
    else
      node->kids.empty() ? list->InsertRow(at, node->name) : list->InsertFolder(at, node->name);
    list->RowDepth[at] = depth;
    return at + 1;
  }

  // A model: top-level nodes a..e; b has b1..b3; b2 has b2x, b2y; d has d1, d2.
  void BuildSmallTree() {
    root = std::make_unique<DemoNode>();
    for (const char* n : {"a", "b", "c", "d", "e"}) Remember(root->Add(n));
    DemoNode* b = byName["b"];
    for (const char* n : {"b1", "b2", "b3"}) Remember(b->Add(n));
    for (const char* n : {"b2x", "b2y"}) Remember(byName["b2"]->Add(n));
    for (const char* n : {"d1", "d2"}) Remember(byName["d"]->Add(n));
    FillTopLevel();
  }
  // count top-level nodes with k children each.
  void BuildWideTree(int count, int k) {
    root = std::make_unique<DemoNode>();
    for (int i = 0; i < count; ++i) {
      DemoNode* n = root->Add("node " + std::to_string(i));
      Remember(n);
      for (int j = 0; j < k; ++j) Remember(n->Add("node " + std::to_string(i) + "." + std::to_string(j)));
    }
    FillTopLevel();
  }
  void Remember(DemoNode* n) { byName[n->name] = n; }
  void FillTopLevel() {
    list->VisualLock();
    for (auto& n : root->kids) ListNode(list->uBoundRows + 1, n.get(), 0);
    // Releases the list's opening lock too.
    while (list->LockUpdate > 0) list->VisualUnlock();
    events.clear();
  }

  Integer RowOf(const String& name) {
    for (Integer i = 0; i <= list->uBoundRows; ++i)
      if (list->Cell[i] == name) return i;
    return -1;
  }
  // The middle of a row on screen.
  Integer YOf(Integer row) {
    return 1 + (row - list->ScrollPosition) * list->RowHeight + list->RowHeight / 2;
  }

  std::vector<Integer> Selected() {
    std::vector<Integer> rows;
    for (Integer i = 0; i <= list->uBoundRows; ++i)
      if (list->RowSelected(i)) rows.push_back(i);
    return rows;
  }

  // A press and release at (x, y), `ticks` after the previous input.
  void Click(Integer x, Integer y, Integer ticks = 100) {
    input->ticks += ticks;
    list->Event_MouseDown(x, y);
    list->Event_MouseUp(x, y);
  }

  struct Drop {
    Integer row;
    Boolean into;
    Boolean fake;
  };

  Integer windowWidth = 300, windowHeight = 200;
  RecordingHost host;
  Ref<TreeWindow> window;
  Ref<TreeListView> list;
  Ref<ScriptedTreeListInput> input;
  std::unique_ptr<DemoNode> root;
  std::map<String, DemoNode*> byName;
  bool expandAll = false;
  std::vector<String> events;
  std::vector<String> sounds;
  std::vector<Drop> drops;
};

}  // namespace treetest
