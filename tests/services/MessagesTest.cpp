// The message window's three kinds, the log, exception reports and the text viewer.
#include "AppTestSupport.h"
#include "services/Messages.h"
#include "text/EncodingServices.h"
#include "xml/TextNode.h"
#include "xml/XmlText.h"

namespace apptest {
namespace {

using namespace Diagnostics;
using namespace EncodingServices;
using namespace Messages;

class MessagesTest : public AppTest {
 protected:
  // The log hook and the collected text would otherwise carry over into the next test.
  void TearDown() override {
    SetLogErrWinHook(nullptr);
    ClearCollectedErrWinText();
    AppTest::TearDown();
  }
};

// An empty success message neither counts nor sets a title. Each message with text increases the
// count shown in parentheses, and the title names its kind.
TEST_F(MessagesTest, EachMessageReplacesTheTextAndCountsInTheTitle) {
  ShowSuccess(nullptr, "");
  EXPECT_EQ(ErrorWinMsgCount, 0);
  EXPECT_EQ(shell.MessageWindowTitle(), "");

  ShowError(nullptr, "first");
  EXPECT_EQ(shell.MessageWindowTitle(), "Source Error Found (1)");
  ShowSuccess(nullptr, "second");
  EXPECT_EQ(shell.MessageWindowTitle(), "Message (2)");
  ShowGeneralError(nullptr, "third");
  EXPECT_EQ(shell.MessageWindowTitle(), "Error (3)");
  EXPECT_EQ(shell.MessageWindowText(), "third");
  EXPECT_EQ(ErrorWinMsgCount, 3);
}

// A line logged before the window existed is kept and shown once the log is installed. Later lines
// are appended after a "\r\r" separator, and an empty line adds only the separator. The count
// reaches 3 over the early line, A and B.
TEST_F(MessagesTest, TheLogAppendsToWhatTheWindowShows) {
  LogErrWin("before the window");
  InstallMessageWindowLog();
  EXPECT_EQ(shell.MessageWindowText(), "before the window");

  ShowSuccess(nullptr, "A");
  LogErrWin("B");
  EXPECT_EQ(shell.MessageWindowText(), "A\r\rB");
  EXPECT_EQ(shell.MessageWindowTitle(), "Source Error Found (3)");
  LogErrWin("");
  EXPECT_EQ(shell.MessageWindowText(), "A\r\rB\r\r");
}

// The wording keeps its exact case, such as "Outofbounds". IOException and exceptions from outside
// the program both give "Unknown". GetExType only builds the text and does not beep.
TEST_F(MessagesTest, ExceptionReportsNameTheKindAndThePlace) {
  const std::pair<std::exception_ptr, const char*> cases[] = {
      {std::make_exception_ptr(NilObjectException()), "nilobject exception in: X"},
      {std::make_exception_ptr(OutOfBoundsException()), "Outofbounds exception in: X"},
      {std::make_exception_ptr(TypeMismatchException()), "typemismatch exception in: X"},
      {std::make_exception_ptr(IllegalCastException()), "illegalcast exception in: X"},
      {std::make_exception_ptr(StackOverflowException()), "stackoverflow exception in: X"},
      {std::make_exception_ptr(IOException()), "Unknown exception in: X"},
      {std::make_exception_ptr(std::runtime_error("other")), "Unknown exception in: X"},
  };
  for (const auto& [exception, expected] : cases) {
    try {
      std::rethrow_exception(exception);
    } catch (const std::exception& e) {
      EXPECT_EQ(GetExType(e, "X"), expected);
    }
  }
  EXPECT_EQ(runtime.beeps, 0);
}

// MsgExType uses GetExType's wording, XMLMsgException uses its own, and each one beeps once.
TEST_F(MessagesTest, TheTwoReportsOfANilObjectKeepTheirOwnWording) {
  MsgExType(NilObjectException(), "App.Close event.");
  XmlText::XMLMsgException(NilObjectException(), "WinArbolet.LoadFile");
  ASSERT_EQ(runtime.messages.size(), 2u);
  EXPECT_EQ(runtime.messages[0], "nilobject exception in: App.Close event.");
  EXPECT_EQ(runtime.messages[1], "NilObject exception WinArbolet.LoadFile");
  EXPECT_EQ(runtime.beeps, 2);
}

// A nil node opens nothing. Every call with a node is passed on, even for the same node.
TEST_F(MessagesTest, TheViewerOpensOncePerCallAndNeverForNil) {
  ViewXMLInViewer(nullptr, nullptr);
  EXPECT_TRUE(shell.viewed.empty());
  const NodeRef node = New<TextNode>();
  ViewXMLInViewer(nullptr, node);
  ViewXMLInViewer(nullptr, node);
  EXPECT_EQ(shell.viewed.size(), 2u);
}

}  // namespace
}  // namespace apptest
