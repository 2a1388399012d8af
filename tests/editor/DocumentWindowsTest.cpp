#include <gtest/gtest.h>

#include "DocumentTestSupport.h"
#include "services/AppWindowList.h"
#include "shell/ShellWindows.h"

namespace doctest {
namespace {

// The program's windows host makes document windows for the application's documents.
TEST_F(DocumentTest, TheDocumentsHostMakesNewAndOpenedDocumentWindows) {
  Write("one.xml", "<one/>");
  ShellWindowsHost host;
  host.NewDoc();
  Ref<DocumentWindow> untitled = TryCast<DocumentWindow>(AppWindowList::FindDocumentWindow());
  ASSERT_TRUE(untitled);
  EXPECT_TRUE(untitled->Visible());

  EXPECT_TRUE(host.OpenWindowFor(File("one.xml"), OpenAs::kDocument));
  Ref<Window> opened = AppWindowList::FindDocumentWindowFile(File("one.xml"));
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->Title(), "one.xml");
  EXPECT_FALSE(host.OpenWindowFor(File("missing.xml"), OpenAs::kDocument));
}

// The save question comes before the program quits; after Don't Save the close asks nothing.
TEST_F(DocumentTest, QuittingAsksOnceAndACancelKeepsTheWindow) {
  Settings::OpenFileInTree = false;
  Write("doc.xml", "<a/>");
  Ref<DocumentWindow> w = Open("doc.xml");
  ASSERT_TRUE(w);
  w->sourceField->SetText("<b/>");
  ScriptedDialogs dialogs;
  dialogs.Queue(DialogAnswer::Button(2));  // Cancel
  EXPECT_FALSE(w->ReadyToQuit());
  dialogs.Queue(DialogAnswer::Button(1));  // Don't Save
  EXPECT_TRUE(w->ReadyToQuit());
  EXPECT_TRUE(w->Close());
  EXPECT_EQ(dialogs.requests.size(), 2u);
  EXPECT_EQ(Read("doc.xml"), "<a/>");
}

}  // namespace
}  // namespace doctest
