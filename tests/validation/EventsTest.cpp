// The validation events: their replies, the socket that carries them and the command
// line that sends them, with and without a running program.
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

#include "EventsTestSupport.h"
#include "ValidationTestSupport.h"
#include "validation/EventSocket.h"
#include "validation/EventSocketWire.h"
#include "validation/GuiValidationHost.h"
#include "platform/gui/Dialogs.h"
#include "validation/ValidationCommandLine.h"
#include "validation/ValidationEvents.h"

using namespace validation_test;

namespace {

class EventsTest : public ValidationTest {
 protected:
  void SetUp() override {
    ValidationTest::SetUp();
    Write("DTDs/list.dtd", "<!ELEMENT list (item)*>\n<!ELEMENT item (#PCDATA)>\n");
    AddRow("-//T//DTD list//EN", "list.dtd");
    ValidationCommandLine::InProcessSetUp() = [] {};
  }
  void TearDown() override {
    ValidationCommandLine::InProcessSetUp() = ValidationCommandLine::DefaultInProcessSetUp;
    ValidationTest::TearDown();
  }

  // The event's result and reply ("<unset>" when no reply was set).
  String Send(const String& cls, const String& id, const String* text, const Ref<FileRef>& file = nullptr,
              Boolean* handled = nullptr) {
    Ref<AppleEvent> event = New<AppleEvent>();
    event->HasTextParam = text != nullptr;
    if (text) event->TextParam = *text;
    event->FileParam = file;
    const Boolean result = ValidationEvents::HandleAppleEvent(event, cls, id);
    if (handled) *handled = result;
    return event->ReplySet ? event->ReplyString : String("<unset>");
  }
  String Vlfp(const String& path) { return Send("vmko", "vlfp", &path); }
  String Vlst(const String& text) { return Send("vmko", "vlst", &text); }

  static String Valid() { return kValidDoc; }
  static constexpr const char* kValidDoc =
      "<?xml version=\"1.0\"?><!DOCTYPE list PUBLIC \"-//T//DTD list//EN\" \"\"><list><item>1</item></list>";
  static constexpr const char* kInvalidDoc =
      "<?xml version=\"1.0\"?><!DOCTYPE list PUBLIC \"-//T//DTD list//EN\" \"\"><list><list/></list>";
};

TEST_F(EventsTest, Replies) {
  const String valid = Path("docs/valid.xml");
  Write("docs/valid.xml", kValidDoc);
  Write("docs/empty.xml", "");
  Write("docs/bad-utf8.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xc3\x28</a>");
  Dir("docs/folder.xml");
  const String fdne = ValidationEvents::kFileDoesNotExist;
  const String noXML = ValidationEvents::kNoXML;

  EXPECT_EQ(Vlfp(""), fdne);
  EXPECT_EQ(Vlfp(Path("docs/gone.xml")), fdne);
  EXPECT_EQ(Vlfp("docs/valid.xml"), fdne);  // not an absolute path
  EXPECT_EQ(Vlfp(valid), "");
  EXPECT_EQ(Vlfp(Path("docs/empty.xml")), noXML);
  EXPECT_EQ(Vlfp(Path("docs/folder.xml")), noXML);
  EXPECT_EQ(Vlfp(Path("docs/bad-utf8.xml")), "Invalid UTF-8 at the bytepos: 42");
  EXPECT_EQ(Send("vmko", "vlfo", nullptr, nullptr), fdne);
  EXPECT_EQ(Send("vmko", "vlfo", nullptr, New<FileRef>(valid)), "");
  EXPECT_EQ(Send("VMKO", "VLFP", &valid), "");

  Boolean handled = false;
  EXPECT_EQ(Send("vmko", "zzzz", &valid, nullptr, &handled), fdne);
  EXPECT_TRUE(handled);

  EXPECT_EQ(Vlst(""), noXML);
  EXPECT_EQ(Vlst("<?xml version=\"1.0\"?><a/>"), DocumentValidation::kWellFormed);
  EXPECT_EQ(Vlst(kValidDoc), "");
  EXPECT_EQ(Vlst(kInvalidDoc).rfind("XML-Validity: ", 0), 0u);
  MarkupNodeRef doc;
  VerdictRef error;
  ASSERT_FALSE(XmlText::ParseXMLSource(Tessel("<a><b></a>"), doc, error));
  // The reply names where the parse stopped.
  EXPECT_EQ(Vlst("<a><b></a>"), TextOf(error->Reason) + " At byte 6, line 1, column 7.");
}

TEST_F(EventsTest, PreferencesAndForeignEvents) {
  class PrefsHost : public ScriptedHost {
   public:
    void ShowPreferences() override { ++shown; }
    int shown = 0;
  } host;
  Boolean handled = false;
  EXPECT_EQ(Send("aevt", "pref", nullptr, nullptr, &handled), "<unset>");
  EXPECT_TRUE(handled);
  EXPECT_EQ(host.shown, 1);
  EXPECT_EQ(Send("aevt", "odoc", nullptr, nullptr, &handled), "<unset>");
  EXPECT_FALSE(handled);
  EXPECT_EQ(Send("misc", "vlfp", nullptr, nullptr, &handled), "<unset>");
  EXPECT_FALSE(handled);
  EXPECT_EQ(host.shown, 1);
}

TEST_F(EventsTest, WireFormatRejectsWhatItDidNotWrite) {
  Ref<AppleEvent> event = New<AppleEvent>();
  event->EventClass = "vmko";
  event->EventID = "vlst";
  event->HasTextParam = true;
  event->TextParam = String("<a>\0</a>", 8);
  const String wire = EventSocket::EncodeRequest(*event);
  AppleEvent back;
  Boolean bad = false;
  EXPECT_FALSE(EventSocket::DecodeRequest(wire.substr(0, wire.size() - 1), back, bad));
  EXPECT_FALSE(bad);
  ASSERT_TRUE(EventSocket::DecodeRequest(wire, back, bad));
  EXPECT_EQ(back.EventID, "vlst");
  EXPECT_EQ(back.TextParam, event->TextParam);

  String huge = wire.substr(0, 13) + String("\x7f\xff\xff\xff", 4);
  EXPECT_FALSE(EventSocket::DecodeRequest(huge, back, bad));
  EXPECT_TRUE(bad);
  EXPECT_FALSE(EventSocket::DecodeRequest("GET / HTTP/1.0\r\n", back, bad));
  EXPECT_TRUE(bad);
}

TEST_F(EventsTest, SocketLivesInAPrivatePlace) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const String keep = saved ? saved : "";
  ::setenv("XDG_RUNTIME_DIR", Dir("run")->NativePath().c_str(), 1);
  EXPECT_EQ(EventSocket::SocketPath(), Path("run/arbolet-events.sock"));
  ::unsetenv("XDG_RUNTIME_DIR");
  const String fallback = EventSocket::SocketPath();
  EXPECT_EQ(fallback, "/tmp/arbolet-" + std::to_string(::getuid()) + "/arbolet-events.sock");
  struct stat st;
  ASSERT_EQ(::stat(("/tmp/arbolet-" + std::to_string(::getuid())).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  if (saved) ::setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
}

TEST_F(EventsTest, CommandLineAnsweredInProcess) {
  Write("docs/valid.xml", kValidDoc);
  Write("docs/wf.xml", "<?xml version=\"1.0\"?><a/>");
  Write("docs/frag.xml", "<a/>");
  const String noServer = Path("run/none.sock");

  CommandResult r = RunCommand({"--validate", Path("docs/valid.xml"), Path("docs/wf.xml")}, "", noServer);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "\nwell-formed\n");

  r = RunCommand({"--validate", Path("docs/wf.xml"), Path("docs/frag.xml"), Path("docs/gone.xml")}, "",
                 noServer);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "well-formed\n" + String(DocumentValidation::kNoDeclaration) + "\nFile doesn't exist\n");

  r = RunCommand({"--validate-text"}, kInvalidDoc, noServer);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.rfind(
                "XML-Validity: Your XML is a well-formed document, but it conflicts with the DTD:\\r\\r", 0),
            0u);
  EXPECT_EQ(RunCommand({"--validate-text"}, "", noServer).out, "No XML to validate\n");

  // Nothing waits for a person: a missing DTD is reported at once.
  ScriptedHost host;
  r = RunCommand({"--validate-text"},
                 "<?xml version=\"1.0\"?><!DOCTYPE a PUBLIC \"-//T//none//EN\" \"none.dtd\"><a/>", noServer);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(host.questions.empty());

  for (const auto& args :
       std::vector<std::vector<String>>{{"--validate"}, {"--validate-text", "x"}, {"--check", "a.xml"}, {}}) {
    r = RunCommand(args, "", noServer);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("arbolet --validate [--] PATH..."), String::npos);
  }
}

// --help names both ways to run the program; --version prints the project's version. Both
// answer on the standard output and succeed.
TEST_F(EventsTest, HelpNamesTheEditorAndVersionPrintsTheVersion) {
  const String noServer = Path("run/none.sock");
  for (const char* option : {"--help", "-h"}) {
    const CommandResult r = RunCommand({option}, "", noServer);
    EXPECT_EQ(r.status, 0) << option;
    EXPECT_EQ(r.out.rfind("usage: arbolet [FILE...]", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("arbolet --validate [--] PATH..."), String::npos) << r.out;
    EXPECT_NE(r.out.find("--version"), String::npos) << r.out;
    EXPECT_EQ(r.err, "");
  }
  const CommandResult v = RunCommand({"--version"}, "", noServer);
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, "Arbolet 2.41\n");
  EXPECT_EQ(v.err, "");
  EXPECT_TRUE(ValidationCommandLine::Wanted("--version"));
}

// Answered in-process, a file is read with the default encoding the preferences name
// (UTF-8 without one), as the running program reads it: a document that names UTF-8 but
// is not falls back to that default.
TEST_F(EventsTest, CommandLineInProcessTakesTheDefaultEncodingOfThePreferences) {
  ValidationCommandLine::InProcessSetUp() = ValidationCommandLine::DefaultInProcessSetUp;
  ValidationHost* previous = InstallValidationHost(nullptr);
  // An ASCII head, so the guess says UTF-8; the Mac Roman byte 8E after it is not UTF-8.
  const String head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>" + String(300, 'x');
  Write("docs/roman.xml", head + "\x8E</a>");
  const String badPos = std::to_string(head.size() + 1);
  struct Case {
    const char* prefs;  // nullptr: no preference file
    const char* reply;
  };
  const String invalid = "Invalid UTF-8 at the bytepos: " + badPos;
  const String mismatch = String(DocumentValidation::kEncodingMismatch) +
                          EncodingCatalog::Get(Encodings::MacRoman())->UTFStartName();
  const String roman = "<defenc>" + EncodingCatalog::Get(Encodings::MacRoman())->Name() + "</defenc>";
  for (const Case& c : {Case{nullptr, invalid.c_str()}, Case{"<defenc>UTF-8</defenc>", invalid.c_str()},
                        Case{roman.c_str(), mismatch.c_str()}}) {
    std::filesystem::remove_all(Path("config"));
    if (c.prefs) Write("config/arbolet/Arbolet", c.prefs);
    const CommandResult r = RunCommand({"--validate", Path("docs/roman.xml")}, "", Path("run/none.sock"));
    EXPECT_EQ(r.out, String(c.reply) + "\n") << (c.prefs ? c.prefs : "no preferences");
  }
  EncodingStuff::AssumedUTFIn = nullptr;
  EncodingServices::SkipUTF8Validation = false;
  InstallValidationHost(previous);
}

// The command line admits the platform encodings only when a document asks for one: set up
// from an empty list, it still reads documents that declare them, and the default encoding
// the preferences name.
TEST_F(EventsTest, CommandLineInProcessAdmitsThePlatformEncodingsWhenAsked) {
  ValidationCommandLine::InProcessSetUp() = ValidationCommandLine::DefaultInProcessSetUp;
  ValidationHost* previous = InstallValidationHost(nullptr);
  Write("docs/latin1.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>");
  Write("docs/utf8.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>caf\xC3\xA9</a>");
  // Mac Roman's 8E after an ASCII head that names UTF-8: read with the default encoding.
  const String head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>" + String(300, 'x');
  Write("docs/roman.xml", head + "\x8E</a>");
  const String mismatch = String(DocumentValidation::kEncodingMismatch) + "(Unknown encoding)";
  struct Case {
    const char* prefs;  // nullptr: no preference file
    const char* file;
    const char* reply;
  };
  for (const Case& c : {Case{nullptr, "docs/utf8.xml", "well-formed"}, Case{nullptr, "docs/latin1.xml", "well-formed"},
                        Case{"<defenc>Mac Roman (MACINTOSH)</defenc>", "docs/roman.xml", mismatch.c_str()}}) {
    EncodingCatalog::Clear();
    std::filesystem::remove_all(Path("config"));
    if (c.prefs) Write("config/arbolet/Arbolet", c.prefs);
    const CommandResult r = RunCommand({"--validate", Path(c.file)}, "", Path("run/none.sock"));
    EXPECT_EQ(r.out, String(c.reply) + "\n") << c.file;
    EXPECT_EQ(EncodingCatalog::Count(), 20) << c.file;
  }
  EncodingStuff::AssumedUTFIn = nullptr;
  EncodingServices::SkipUTF8Validation = false;
  InstallValidationHost(previous);
}

TEST_F(EventsTest, CommandLineAnsweredByTheRunningProgram) {
  App();
  Write("docs/valid.xml", kValidDoc);
  Write("docs/frag.xml", "<a/>");
  const String socketPath = Dir("run")->NativePath() + "/events.sock";
  // A socket left behind by a program that ended is taken over.
  Write("run/events.sock", "");
  EventSocket::EventServer server;
  ASSERT_TRUE(server.Start(socketPath));
  struct stat st;
  ASSERT_EQ(::stat(socketPath.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A second program does not take the socket from the first.
  EventSocket::EventServer second;
  EXPECT_FALSE(second.Start(socketPath));

  bool inProcess = false;
  ValidationCommandLine::InProcessSetUp() = [&] { inProcess = true; };
  CommandResult r =
      RunAgainstServer({"--validate", Path("docs/valid.xml"), Path("docs/frag.xml")}, "", socketPath);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "\n" + String(DocumentValidation::kNoDeclaration) + "\n");
  EXPECT_EQ(server.EventsAnswered(), 2);

  r = RunAgainstServer({"--validate-text"}, kValidDoc, socketPath);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "\n");
  EXPECT_EQ(server.EventsAnswered(), 3);
  EXPECT_FALSE(inProcess);

  // The answer comes once the event's validation job has ended: while the job's DTD parse
  // is held, the client waits; let go, it has its verdict.
  DocumentValidation::SetDTDCache(nullptr);
  {
    HeldDTDParse parse;
    bool held = false;
    r = RunAgainstServer({"--validate-text"}, kValidDoc, socketPath, [&] {
      if (held || parse.Entered() == 0) return;
      held = true;
      EXPECT_EQ(server.EventsAnswered(), 3);
      parse.Release();
    });
    EXPECT_TRUE(held);
  }
  EXPECT_EQ(r.out, "\n");
  EXPECT_EQ(r.err, "");  // nobody was asked: the client was not told to wait
  EXPECT_EQ(server.EventsAnswered(), 4);

  server.Stop();
  r = RunCommand({"--validate-text"}, "<?xml version=\"1.0\"?><a/>", socketPath);
  EXPECT_EQ(r.out, "well-formed\n");
  EXPECT_TRUE(inProcess);
}

// A client that leaves before its answer, and a server stopped before it: the event's job
// is stopped (its held parse lets go by itself), nothing is sent, and the server serves on.
TEST_F(EventsTest, AnEventsJobStopsWhenItsClientOrTheServerGoes) {
  App();
  const String socketPath = Dir("run")->NativePath() + "/events.sock";
  EventSocket::EventServer server;
  ASSERT_TRUE(server.Start(socketPath));
  AppleEvent event;
  event.EventClass = "vmko";
  event.EventID = "vlst";
  event.HasTextParam = true;
  event.TextParam = kValidDoc;
  const String request = EventSocket::EncodeRequest(event);
  const auto pumpUntil = [](const std::function<bool()>& done) {
    const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done() && std::chrono::steady_clock::now() < bound) App().processEvents(QEventLoop::AllEvents, 5);
    return done();
  };
  for (const bool stopServer : {false, true}) {
    SCOPED_TRACE(stopServer ? "the server stopped" : "the client gone");
    DocumentValidation::SetDTDCache(nullptr);
    HeldDTDParse parse;
    Boolean busy = false;
    const int fd = EventSocket::Wire::ConnectTo(socketPath, busy);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    ASSERT_TRUE(pumpUntil([&] { return parse.Entered() > 0; }));
    const int dropped = server.ConnectionsDropped();
    if (stopServer) {
      server.Stop();
    } else {
      ::close(fd);
      EXPECT_TRUE(pumpUntil([&] { return server.ConnectionsDropped() > dropped; }));
    }
    ValidationJobs::Settle();
    EXPECT_FALSE(parse.TimedOut());
    EXPECT_EQ(server.EventsAnswered(), 0);
    EXPECT_EQ(server.OpenConnections(), 0);
    if (stopServer) {
      char bytes[64];
      const ssize_t n = ::recv(fd, bytes, sizeof bytes, 0);
      EXPECT_EQ(n, 0) << String(bytes, n > 0 ? n : 0);  // closed with nothing sent
      ::close(fd);
    }
  }
  ASSERT_TRUE(server.Start(socketPath));
  EXPECT_EQ(RunAgainstServer({"--validate-text"}, kValidDoc, socketPath).out, "\n");
  EXPECT_EQ(server.EventsAnswered(), 1);
}

TEST_F(EventsTest, ASocketJobsQuestionClosesWhenItsClientGoes) {
  // A request whose DTD is missing asks the person; the client goes while the question is up:
  // the job stops and its question closes, never to be answered.
  App();
  const String socketPath = Dir("run")->NativePath() + "/events.sock";
  EventSocket::EventServer server;
  ASSERT_TRUE(server.Start(socketPath));
  GuiValidationHost host;
  host.beepYesNo = [](const String& question) { return MsgBox(question, 4) == 6; };
  ValidationHost* const previous = InstallValidationHost(&host);
  ScriptedDialogs dialogs;
  dialogs.Queue(DialogAnswer::UntilDismissed());
  AppleEvent event;
  event.EventClass = "vmko";
  event.EventID = "vlst";
  event.HasTextParam = true;
  event.TextParam = "<?xml version=\"1.0\"?><!DOCTYPE list SYSTEM \"nowhere.dtd\"><list/>";
  const String request = EventSocket::EncodeRequest(event);
  Boolean busy = false;
  const int fd = EventSocket::Wire::ConnectTo(socketPath, busy);
  ASSERT_GE(fd, 0);
  dialogs.whileShown = [fd](const DialogRequest&) { ::close(fd); };
  ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (dialogs.requests.empty() && std::chrono::steady_clock::now() < bound)
    App().processEvents(QEventLoop::AllEvents, 5);
  ValidationJobs::Settle();
  InstallValidationHost(previous);
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.dismissed, 1);
  EXPECT_TRUE(dialogs.requests[0].dropsEarlyKeys);
  EXPECT_EQ(dialogs.requests[0].title, "arbolet --validate-text");  // no window is its
  EXPECT_EQ(server.EventsAnswered(), 0);
  EXPECT_EQ(server.OpenConnections(), 0);
}

}  // namespace
