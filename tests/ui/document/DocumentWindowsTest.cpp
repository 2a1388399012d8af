#include <gtest/gtest.h>

#include "DocumentTestSupport.h"
#include "app/Main.h"
#include "ui/document/DocumentWindows.h"

namespace doctest {
namespace {

// The application's documents go to document windows once they are installed: a file opens
// in its own window (once), and the untouched untitled window of the start-up goes away.
TEST_F(DocumentTest, TheApplicationOpensFilesInDocumentWindows) {
  DocumentWindows::Install();
  Write("one.xml", "<one/>");
  AppWindowsHost& host = CurrentAppWindowsHost();
  ASSERT_TRUE(Main::StartupStep);
  Main::StartupStep("NewDoc");
  host.NewDoc();
  Ref<WinXHTMLEditor> untitled = TryCast<WinXHTMLEditor>(MainWindowList::FindWinXHTMLEditor());
  ASSERT_TRUE(untitled);
  EXPECT_TRUE(untitled->firstUntitled);

  EXPECT_TRUE(host.AttemptOpenWorked(File("one.xml"), false));
  EXPECT_TRUE(untitled->IsClosed());
  Ref<Window> opened = MainWindowList::FindWinXHTMLEditorFile(File("one.xml"));
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->Title(), "one.xml");
  EXPECT_TRUE(host.AttemptOpenWorked(File("one.xml"), false));
  EXPECT_EQ(MainWindowList::FindWinXHTMLEditor(opened), nullptr);  // no second window
  ASSERT_FALSE(MainCore::RecentFiles.Count() == 0);
  EXPECT_EQ(MainCore::RecentFiles[0]->Name(), "one.xml");

  // A new document made later is never closed that way.
  host.NewDoc();
  Ref<WinXHTMLEditor> later = TryCast<WinXHTMLEditor>(MainWindowList::FindWinXHTMLEditor(opened));
  ASSERT_TRUE(later);
  EXPECT_FALSE(later->firstUntitled);
  InstallAppWindowsHost(nullptr);
}

}  // namespace
}  // namespace doctest
