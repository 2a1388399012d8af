// Commands run as argument lists, the refusal of bytes above 127, the download page and
// the clipboard's text.
#include <QClipboard>
#include <QGuiApplication>
#include <filesystem>

#include "AppTestSupport.h"
#include "WindowTestSupport.h"
#include "services/Messages.h"
#include "services/Settings.h"
#include "services/ShellCommands.h"
#include "services/AppClipboard.h"
#include "platform/gui/Launch.h"

namespace apptest {
namespace {

using ShellCommands::ExecuteScript;
using ShellCommands::ShellCommand;

class ShellServicesTest : public WindowsTest {};

TEST_F(ShellServicesTest, HostileNamesReachTheScriptLiterally) {
  namespace fs = std::filesystem;
  // Names that a shell would act on if they were spliced into a command line.
  const fs::path folder = DesktopDir() / "a'b\"c $(touch pwned1) `touch pwned2`; touch pwned3 &";
  fs::create_directories(folder);
  const fs::path script = folder / "run me.sh";
  WriteBytes(script, "#!/bin/sh\nprintf '%s|%s' \"$ARBOLET_DOCUMENT\" \"$#\"\n");
  // A newline would end a shell command line, and "$( )" would start a new one.
  const String document = (folder / "doc $HOME;|x\n$(touch pwned4)\"\n.xml").string();

  Ref<Shell> chmod = ExecuteScript({{"chmod", "+x", script.string()}, {}}, "'shell script directory/name'");
  ASSERT_TRUE(chmod);
  EXPECT_EQ(chmod->ErrorCode(), 0) << chmod->Result();

  Ref<Shell> run =
      ExecuteScript({{script.string()}, {{"ARBOLET_DOCUMENT", document}}}, "'document directory/name'");
  ASSERT_TRUE(run);
  EXPECT_EQ(run->ErrorCode(), 0);
  EXPECT_EQ(run->Result(), document + "|0");
  for (const char* marker : {"pwned1", "pwned2", "pwned3", "pwned4"}) {
    EXPECT_FALSE(fs::exists(DesktopDir() / marker)) << marker;
    EXPECT_FALSE(fs::exists(folder / marker)) << marker;
    EXPECT_FALSE(fs::exists(fs::current_path() / marker)) << marker;
  }
}

TEST_F(ShellServicesTest, HighBytesRefuseACommandThatCarriesAKind) {
  const ShellCommand command{{"printf", "%s", "ok"}, {{"ARBOLET_DOCUMENT", "/tmp/caf\xC3\xA9.xml"}}};
  EXPECT_FALSE(ExecuteScript(command, "'document directory/name'"));
  EXPECT_EQ(shell.MessageWindowTitle(), "Error (1)");
  EXPECT_EQ(shell.MessageWindowText(),
            "This 'document directory/name' contained high ASCII: '\xC3', ASCII value 195, and so cannot be "
            "passed to the unix shell.\r\rARBOLET_DOCUMENT=/tmp/caf\xC3\xA9.xml printf %s ok");

  // Without a kind every byte passes; a pure ASCII command runs with any kind.
  Ref<Shell> run = ExecuteScript(command, "");
  ASSERT_TRUE(run);
  EXPECT_EQ(run->Result(), "ok");
  run = ExecuteScript({{"printf", "%s", "ok"}, {}}, "'document directory/name'");
  ASSERT_TRUE(run);
  EXPECT_EQ(run->Result(), "ok");
  EXPECT_EQ(Messages::ErrorWinMsgCount, 1);
}

TEST_F(ShellServicesTest, TheDownloadPageGoesToTheDesktopsBrowser) {
  std::vector<String> opened;
  SetShowURLHook([&](const String& url) { return opened.push_back(url), true; });
  ShellCommands::OnlineDownload();
  SetShowURLHook(nullptr);
  EXPECT_EQ(opened, std::vector<String>{Settings::DownloadPage});
}

class TestClipViewer : public PlainWindow, public ClipboardViewerRole {
 public:
  TestClipViewer() : PlainWindow("Clipboard") {}
  void ShowClip() override { shown.push_back(AppClipboard::GetClipBoard()); }
  std::vector<String> shown;
};

TEST_F(ShellServicesTest, ClipboardTextRoundTripsAsUTF8) {
  Ref<TestClipViewer> viewer = NewWindow<TestClipViewer>();
  AppClipboard::OpenClip = viewer;
  // The desktop gets LF line ends.
  AppClipboard::SetClipBoard("caf\xC3\xA9 \xE2\x82\xAC <a>\r<b>\r\n");
  const String text = "caf\xC3\xA9 \xE2\x82\xAC <a>\n<b>\n";
  EXPECT_EQ(AppClipboard::GetClipBoard(), text);
  EXPECT_EQ(viewer->shown, std::vector<String>{text});

  // An empty text leaves the clipboard and the viewer alone.
  AppClipboard::SetClipBoard("");
  EXPECT_EQ(AppClipboard::GetClipBoard(), text);
  EXPECT_EQ(viewer->shown.size(), 1u);
  AppClipboard::OpenClip = nullptr;

  // Text another program put there arrives as UTF-8.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("\xC3\xBC\xC3\xA9"));
  EXPECT_EQ(AppClipboard::GetClipBoard(), "\xC3\xBC\xC3\xA9");
}

}  // namespace
}  // namespace apptest
