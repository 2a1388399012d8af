/*
 * Checks that WindowProxy stores a window's proxy file and mirrors its path into the Qt widget's
 * windowFilePath, and that the modified mark sets and clears without touching the window's own
 * title. It also checks that the menu bar height is positive.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "ToolboxTestSupport.h"
#include "platform/gui/Window.h"
#include "platform/desktop/WindowProxy.h"

namespace {

TEST(WindowProxy, ProxyFileAndModifiedMarkFollowTheCalls) {
  toolboxtest::EnsureApp();
  Ref<Window> w = NewWindow<Window>();
  w->SetTitle("page.xhtml");
  WindowProxy::SetWindowProxy(*w, FileRef::At("/tmp/site/page.xhtml"));
  EXPECT_EQ(WindowProxy::WindowProxyPath(*w), "/tmp/site/page.xhtml");
  EXPECT_EQ(w->Widget()->windowFilePath(), "/tmp/site/page.xhtml");
  // A null file clears the proxy, so the path reads back empty.
  WindowProxy::SetWindowProxy(*w, nullptr);
  EXPECT_EQ(WindowProxy::WindowProxyPath(*w), "");

  WindowProxy::SetWindowModified(*w, true);
  EXPECT_TRUE(WindowProxy::IsWindowModified(*w));
  EXPECT_EQ(w->Title(), "page.xhtml");  // the program's title is unchanged
  WindowProxy::SetWindowModified(*w, false);
  EXPECT_FALSE(WindowProxy::IsWindowModified(*w));
  w->Close();

  EXPECT_GT(GetMBarHeight(), 0);
}

}  // namespace
