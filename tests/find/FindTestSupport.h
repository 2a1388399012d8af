// A stand-in for the document window as the find windows and the sort reach it: a source
// field "sourceField", a tree view "treeView" with its scroll bar, the tree-find manager
// "FindXMLObject" whose events it answers, the view flag and its own Find command.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "GuiTestSupport.h"
#include "services/Settings.h"
#include "ListLookSettings.h"
#include "services/AppWindowRoles.h"
#include "services/EditorAppCore.h"
#include "find/FindTargetWindow.h"
#include "find/XMLObjFindManager.h"
#include "platform/gui/Window.h"
#include "platform/runtime/RuntimeHost.h"
#include "platform/desktop/ThemeSounds.h"
#include "widgets/SourceField.h"
#include "widgets/DocumentTreeView.h"

namespace findtest {

class FakeDocument : public Window, public DocumentWindowRole, public FindTargetWindow, public XMLListOwner {
 public:
  // The tree view and the source field cover the same area, with the tree leaving 16 pixels on the
  // right for sbMain; Load and FlipMode show one of the two. The find manager reaches this
  // window's root, tree, window and mode through the callbacks set here.
  FakeDocument() : Window(kFrameDocument, 420, 300) {
    SetTitle("Document");
    sourceField = Add(New<SourceField>(true), "sourceField", 0, 0, 420, 300, Control::kLockAll);
    sbMain = Add(New<TreeListScrollBar>(), "sbMain", 404, 0, 16, 300,
                 Control::kLockTop | Control::kLockRight | Control::kLockBottom);
    treeView = Add(New<DocumentTreeView>(), "treeView", 0, 0, 404, 300, Control::kLockAll);
    treeView->onMyScrollBar = [this] { return sbMain; };
    treeView->SetOwner(this);
    FindXMLObject = Add(New<XMLObjFindManager>(), "FindXMLObject");
    FindXMLObject->EvGetRoot = [this] { return root; };
    FindXMLObject->EvGetListBox = [this] { return treeView; };
    FindXMLObject->EvGetWindow = [this] { return Ref<Window>(this); };
    FindXMLObject->EvCanFind = [this] { return modeIsXML; };
  }

  // Shows the document in both views; the tree view is live when inTree.
  void Load(const String& source, bool inTree) {
    // Each Load makes a fresh root, and the parse is expected to succeed, so tests load only
    // well-formed markup.
    root = New<MarkupNode>();
    VerdictRef err;
    root->Parse(Tessel(source), false, err);
    EXPECT_FALSE(err);
    treeView->UseRoot(root);
    while (treeView->LockUpdate > 0) treeView->VisualUnlock();
    sourceField->SetText(source);
    modeIsXML = inTree;
    treeView->SetVisible(inTree);
    sourceField->SetVisible(!inTree);
  }
  // Unlike Load, FlipMode also passes the new visibility to the find manager.
  void FlipMode() {
    modeIsXML = !modeIsXML;
    treeView->SetVisible(modeIsXML);
    sourceField->SetVisible(!modeIsXML);
    FindXMLObject->SetFindVis(modeIsXML);
  }

  Ref<FileRef> DocumentFile() const override { return nullptr; }
  Boolean FindModeIsXML() const override { return modeIsXML; }
  // Counts every call, but opens the tree find window only while the tree is shown.
  void FindCommand() override {
    ++findCommands;
    if (modeIsXML) FindXMLObject->OpenFind();
  }
  void Altered() override { ++altered; }
  // Disposes the find manager and the parsed tree as the window closes, then answers false.
  bool Event_CancelClose(bool quitting) override {
    (void)quitting;
    FindXMLObject->Dispose();
    if (root) root->Dispose();
    return false;
  }

  Ref<SourceField> sourceField;
  Ref<TreeListScrollBar> sbMain;
  Ref<DocumentTreeView> treeView;
  Ref<XMLObjFindManager> FindXMLObject;
  MarkupNodeRef root;
  bool modeIsXML = false;
  int findCommands = 0;
  int altered = 0;
};

class FindTest : public ::testing::Test {
 protected:
  // Each test starts from the same document tree look.
  void SetUp() override { guitest::ResetDocumentTreeLook(); }
  void TearDown() override {
    // Closes every document a test opened and left open, removes any sound hook, then spins the
    // event loop once so the closes are handled.
    for (auto& d : documents)
      if (!d->IsClosed()) d->Close();
    ThemeSounds::SetSoundHook(nullptr);
    guitest::Spin(1);
  }
  Ref<FakeDocument> OpenDocument(const String& source, bool inTree) {
    // The document is shown before Load and kept in documents, so TearDown closes it.
    auto d = NewWindow<FakeDocument>();
    d->Show();
    d->Load(source, inTree);
    documents.push_back(d);
    return d;
  }

  // Counts beeps and collects messages; tests set beeps to 0 just before the step they check.
  RecordingHost host;
  std::vector<Ref<FakeDocument>> documents;
};

}  // namespace findtest
