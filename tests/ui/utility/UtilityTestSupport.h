// Shared by the utility windows' tests: a fresh preference store, a stand-in document
// window holding a tree, and closing every window a test left open.
#pragma once

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "services/AppWindowRoles.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowList.h"
#include "platform/bytes/Tessel.h"
#include "widgets/CommonTestSupport.h"
#include "xml/XmlText.h"
#include "xml/MarkupNode.h"

namespace utilitytest {

inline void CloseAllWindows() {
  for (Integer i = WindowCount() - 1; i >= 0; --i)
    if (Ref<Window> w = WindowAt(i)) w->Close();
  guitest::Spin(5);
}

// What the utility windows see of a document window: its file, its tree and its view.
class FakeDocumentWindow : public Window, public DocumentWindowRole {
 public:
  FakeDocumentWindow() : Window(kFrameDocument, 300, 200) { SetTitle("document"); }
  Ref<FileRef> DocumentFile() const override { return file; }
  MarkupNodeRef DocumentRoot() const override { return root; }
  Boolean DocumentModeIsXML() const override { return modeIsXML; }
  bool Event_CancelClose(bool) override {
    if (root) root->Dispose();
    return false;
  }

  Ref<FileRef> file;
  MarkupNodeRef root;
  Boolean modeIsXML = true;
};

// A document window showing source (parsed) in its tree view.
inline Ref<FakeDocumentWindow> OpenDocument(const String& source, bool treeView = true) {
  Ref<FakeDocumentWindow> w = NewWindow<FakeDocumentWindow>();
  EXPECT_TRUE(XmlText::ParseXMLSource(Tessel(source), w->root)) << source;
  w->modeIsXML = treeView;
  w->Show();
  return w;
}

class UtilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    commontest::FreshPrefs();
    CloseAllWindows();
  }
  void TearDown() override { CloseAllWindows(); }
};

}  // namespace utilitytest
