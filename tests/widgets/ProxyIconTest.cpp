// The title bar's file proxy and modified mark of a document window.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "platform/desktop/WindowProxy.h"
#include "widgets/ProxyIcon.h"
#include "widgets/WindowPlacement.h"

namespace {

TEST(ProxyIconTest, TheProxyIsTheFilesPathAndTheMarkFollowsTheState) {
  Ref<Window> w = NewWindow<Window>();
  w->SetTitle("a\\b c.xml");
  // A name holding a backslash keeps it: the path is passed as it is.
  Ref<FileRef> file = New<FileRef>("/tmp/docs/a\\b c.xml");
  ProxyIcon::ProxyFromFile(*w, file);
  EXPECT_EQ(WindowProxy::WindowProxyPath(*w), "/tmp/docs/a\\b c.xml");
  ProxyIcon::ProxyFromFile(*w, nullptr);
  EXPECT_EQ(WindowProxy::WindowProxyPath(*w), "");

  ProxyIcon::SetProxyState(*w, false);
  EXPECT_TRUE(WindowProxy::IsWindowModified(*w));
  ProxyIcon::SetProxyState(*w, true);
  EXPECT_FALSE(WindowProxy::IsWindowModified(*w));
  WindowProxy::SetWindowModified(*w, true);
  EXPECT_TRUE(WindowProxy::IsWindowModified(*w));
  w->Close();
}

}  // namespace
