// Hostile input to the command line and to the running program's socket: items that are
// not regular files, input that is too large or not UTF-8, option errors, DTDs edited
// under the cache, and servers and clients that misbehave. The limits are made small
// through the settings the code reads; nothing here waits on a clock to decide a result.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <thread>

#include "EventsTestSupport.h"
#include "ValidationTestSupport.h"
#include "platform/runtime/FileSystemCalls.h"
#include "validation/EventSocket.h"
#include "validation/ValidationCommandLine.h"
#include "validation/ValidationEvents.h"

using namespace validation_test;

namespace {

const char kWellFormedDoc[] = "<?xml version=\"1.0\"?><a/>";
const char kBrokenDoc[] = "<?xml version=\"1.0\"?><a><b></a>";

String NotRegular(const String& name) {
  return "The file '" + name + "' is not a regular file and was not read.";
}

String NotUTF8(int position) {
  return "Invalid UTF-8 at the bytepos: " + std::to_string(position) +
         " (the text is not UTF-8, and it declares no encoding)";
}

// ASCII text in a Unicode form, after its byte-order mark.
String Encoded(const String& ascii, int unitBytes, bool bigEndian) {
  String bom;
  if (unitBytes == 1) bom = "\xEF\xBB\xBF";
  if (unitBytes == 2) bom = bigEndian ? String("\xFE\xFF") : String("\xFF\xFE");
  if (unitBytes == 4) bom = bigEndian ? String("\0\0\xFE\xFF", 4) : String("\xFF\xFE\0\0", 4);
  String out = bom;
  for (const char c : ascii) {
    String unit(static_cast<std::size_t>(unitBytes), '\0');
    unit[bigEndian ? unit.size() - 1 : 0] = c;
    out += unit;
  }
  return out;
}

int ConnectRaw(const String& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A request head announcing length bytes of text.
String RequestHead(std::uint32_t length) {
  String head = "AEV1vmkovlst";
  head += '\1';
  for (int shift = 24; shift >= 0; shift -= 8) head += static_cast<char>((length >> shift) & 0xFF);
  return head;
}

// The peer closed the connection (after the bytes it sent, if any).
bool ClosedByPeer(int fd) {
  char buffer[256];
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) return true;
    if (n < 0) return errno == ECONNRESET;
  }
}

// Runs the event loop until done() holds (a safety bound keeps a broken build from
// hanging the suite; the result never depends on the time taken).
bool ServeUntil(const std::function<bool()>& done) {
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done() && std::chrono::steady_clock::now() < bound) App().processEvents(QEventLoop::AllEvents, 5);
  return done();
}

// A program at the socket that misbehaves: each connection's request is read, then
// behave(fd) runs and the connection is closed.
class FakeServer {
 public:
  FakeServer(const String& path, std::function<void(int)> behave) : behave_(std::move(behave)) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ::unlink(path.c_str());
    ok_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 8) == 0;
    thread_ = std::thread([this] {
      for (;;) {
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        char buffer[4096];
        pollfd p{c, POLLIN, 0};
        while (::poll(&p, 1, 50) > 0 && ::recv(c, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
        }
        behave_(c);
        ::close(c);
      }
    });
  }
  ~FakeServer() {
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }
  bool ok() const { return ok_; }

 private:
  std::function<void(int)> behave_;
  int fd_ = -1;
  bool ok_ = false;
  std::thread thread_;
};

void SendAll(int fd, const String& bytes) { ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

// Waits for the client to close the connection.
void UntilClientCloses(int fd) {
  char c;
  while (::recv(fd, &c, 1, 0) > 0) {
  }
}

class HostileTest : public ValidationTest {
 protected:
  void SetUp() override {
    ValidationTest::SetUp();
    saved_ = EventSocket::CurrentLimits();
    ValidationCommandLine::InProcessSetUp() = [] {};
    noServer_ = Path("run/none.sock");
    Dir("run");
  }
  void TearDown() override {
    EventSocket::CurrentLimits() = saved_;
    ValidationCommandLine::InProcessSetUp() = ValidationCommandLine::DefaultInProcessSetUp;
    ValidationTest::TearDown();
  }
  CommandResult Validate(std::vector<String> paths) {
    paths.insert(paths.begin(), "--validate");
    return RunCommand(paths, "", noServer_);
  }
  String Fifo(const String& name) {
    Dir("docs");
    EXPECT_EQ(::mkfifo(Path(name).c_str(), 0600), 0);
    return Path(name);
  }

  EventSocket::Limits saved_;
  String noServer_;
};

TEST_F(HostileTest, OnlyRegularFilesAreReadAndNothingBlocks) {
  const String fifo = Fifo("docs/pipe.xml");
  const String link = Path("docs/zero.xml");
  ASSERT_EQ(::symlink("/dev/zero", link.c_str()), 0);
  String longPath = Path("docs");
  while (longPath.size() <= 4200) longPath += "/d123456789";
  longPath += "/doc.xml";

  const CommandResult r = Validate({fifo, "/dev/zero", link, "/dev/null", longPath});
  EXPECT_EQ(r.status, 1);
  const String tooLong = "The path of the file 'doc.xml' is longer than 4095 bytes and was not read.";
  EXPECT_EQ(r.out, NotRegular("pipe.xml") + "\n" + NotRegular("zero") + "\n" + NotRegular("zero.xml") + "\n" +
                       NotRegular("null") + "\n" + tooLong + "\n");

  // The reader refuses them whoever asks; the other whole-file readers get nothing.
  VerdictRef error;
  Ref<Encoding> encoding;
  EXPECT_EQ(Files::ReadDocumentUTF8(New<FileRef>(fifo), encoding, error), "");
  ASSERT_TRUE(error);
  EXPECT_EQ(TextOf(error->Reason), NotRegular("pipe.xml"));
  EXPECT_EQ(Files::ReadFileBytes(New<FileRef>(link), -1), "");
  EXPECT_FALSE(Files::CanReadFile(New<FileRef>(fifo)));

  // A preference file that is a link to a device is not read: the defaults hold.
  ValidationCommandLine::InProcessSetUp() = ValidationCommandLine::DefaultInProcessSetUp;
  Dir("config/arbolet");
  ASSERT_EQ(::symlink("/dev/zero", Path("config/arbolet/Arbolet").c_str()), 0);
  Write("docs/wf.xml", kWellFormedDoc);
  EXPECT_EQ(Validate({Path("docs/wf.xml")}).out, "well-formed\n");
  EncodingStuff::AssumedUTFIn = nullptr;
}

TEST_F(HostileTest, StandardInputIsCappedAndReadLikeAFile) {
  EventSocket::CurrentLimits().maxRequestBytes = 1000;
  CommandResult r = RunCommand({"--validate-text"}, String(1001, ' '), noServer_);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "The standard input is larger than 1000 bytes and was not read.\n");
  EXPECT_EQ(RunCommand({"--validate-text"}, "<a>" + String(993, ' ') + "</a>", noServer_).out,
            String(DocumentValidation::kNoDeclaration) + "\n");

  // A byte-order mark, and bytes that are not UTF-8, get the same verdict from standard
  // input as from a file.
  struct Case {
    String bytes;
    String verdict;
  };
  const std::vector<Case> cases = {
      {Encoded(kWellFormedDoc, 1, false), DocumentValidation::kWellFormed},
      {Encoded(kWellFormedDoc, 2, false), DocumentValidation::kWellFormed},
      {Encoded(kWellFormedDoc, 2, true), DocumentValidation::kWellFormed},
      {Encoded(kWellFormedDoc, 4, false), DocumentValidation::kWellFormed},
      {Encoded(kWellFormedDoc, 4, true), DocumentValidation::kWellFormed},
      {"<a>\xFF\xFE\xC3</a>", NotUTF8(4)},
      {"<a>\xC0\xBC</a>", NotUTF8(4)},
      {"<a>x\xED\xA0\x80</a>", NotUTF8(5)},
  };
  EventSocket::CurrentLimits() = saved_;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const String file = Write("docs/case" + std::to_string(i) + ".xml", cases[i].bytes)->NativePath();
    EXPECT_EQ(Validate({file}).out, cases[i].verdict + "\n");
    EXPECT_EQ(RunCommand({"--validate-text"}, cases[i].bytes, noServer_).out, cases[i].verdict + "\n");
  }

  // The editor may still open such a document: the text comes in the default encoding.
  VerdictRef error;
  Ref<Encoding> encoding;
  EncodingStuff::AssumedUTFIn = EncodingCatalog::Get(Encodings::MacRoman());
  const String text = Files::ReadDocumentUTF8(Write("docs/roman.xml", "<a>\x8E</a>"), encoding, error);
  EncodingStuff::AssumedUTFIn = nullptr;
  ASSERT_TRUE(error);
  EXPECT_EQ(TextOf(error->Reason), NotUTF8(4));
  EXPECT_EQ(error->CharPos, 4);
  EXPECT_EQ(text, "<a>\xC3\xA9</a>");
  // A document that names its 8-bit encoding is read in it.
  EXPECT_EQ(Validate({Write("docs/named.xml", "<?xml version=\"1.0\" encoding=\"macintosh\"?><a>\x8E</a>")
                          ->NativePath()})
                .out,
            "well-formed\n");
}

TEST_F(HostileTest, OptionErrorsAndOneLinePerFile) {
  for (const std::vector<String>& args : std::vector<std::vector<String>>{{"--validate=a.xml"},
                                                                          {"--VALIDATE", "a.xml"},
                                                                          {"--bogus"},
                                                                          {"--validate", "-x", "a.xml"},
                                                                          {"--validate", "--"},
                                                                          {"--validate-text", "a.xml"},
                                                                          {"--validate-text", "--x"}}) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : String()));
    const CommandResult r = RunCommand(args, "", noServer_);
    EXPECT_EQ(r.status, ValidationCommandLine::kUsage);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("arbolet --validate [--] PATH..."), String::npos);
  }
  for (const char* option : {"--bogus", "-x", "--VALIDATE", "--validate=a.xml", "--help"})
    EXPECT_TRUE(ValidationCommandLine::Wanted(option)) << option;
  for (const char* option : {"--", "-", "a.xml", "-platform", "--style=fusion", "-reverse"})
    EXPECT_FALSE(ValidationCommandLine::Wanted(option)) << option;

  // "--" ends the options: a file may begin with "-".
  Write("docs/-x.xml", kWellFormedDoc);
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(Path("docs"));
  const CommandResult r = Validate({"--", "-x.xml", "--"});
  std::filesystem::current_path(cwd);
  EXPECT_EQ(r.out, "well-formed\nFile doesn't exist\n");

  // A reply holding line ends (here a file name) stays on its line, and can be read back.
  const String fifo = Fifo("docs/a\nwell-formed\r.xml");
  const CommandResult lines = Validate({fifo, Path("docs/-x.xml")});
  EXPECT_EQ(lines.out,
            "The file 'a\\nwell-formed\\r.xml' is not a regular file and was not read.\nwell-formed\n");
  EXPECT_EQ(ValidationCommandLine::EscapeLine("a\\b\r\nc"), "a\\\\b\\r\\nc");
  // The verdicts' own line ends are written the same way.
  Write("DTDs/list.dtd", "<!ELEMENT list (item)*>\n<!ELEMENT item (#PCDATA)>\n");
  AddRow("-//T//DTD list//EN", "list.dtd");
  const CommandResult invalid = RunCommand(
      {"--validate-text"},
      "<?xml version=\"1.0\"?><!DOCTYPE list PUBLIC \"-//T//DTD list//EN\" \"\"><list><list/></list>",
      noServer_);
  EXPECT_EQ(std::count(invalid.out.begin(), invalid.out.end(), '\n'), 1);
  EXPECT_EQ(invalid.out.find('\r'), String::npos);
}

// A DTD saved again within the same second, even at the same size, is parsed afresh,
// and a flattened copy made before no longer stands for it.
TEST_F(HostileTest, DTDEditedWithinTheSameSecond) {
  const Ref<FileRef> dtd = Write("DTDs/list.dtd", "<!ELEMENT list (item)*>\n<!ELEMENT item (#PCDATA)>\n");
  AddRow("-//T//DTD list//EN", "list.dtd");
  const String doc =
      "<?xml version=\"1.0\"?><!DOCTYPE list PUBLIC \"-//T//DTD list//EN\" \"\"><list><item>1</item></list>";
  EXPECT_EQ(VerdictText(doc), "");
  ASSERT_TRUE(DocumentValidation::DTDCache());
  const String header = DtdResolver::CachedCopyHeader(dtd);

  struct stat before;
  ASSERT_EQ(::stat(dtd->NativePath().c_str(), &before), 0);
  Write("DTDs/list.dtd", "<!ELEMENT list (list)*>\n<!ELEMENT item (#PCDATA)>\n");
  struct timespec times[2] = {before.st_atim, before.st_mtim};
  times[1].tv_nsec = (before.st_mtim.tv_nsec + 1) % 1000000000;
  ASSERT_EQ(::utimensat(AT_FDCWD, dtd->NativePath().c_str(), times, 0), 0);

  EXPECT_EQ(VerdictText(doc).rfind(DocumentValidation::kInvalid, 0), 0u);
  EXPECT_NE(DtdResolver::CachedCopyHeader(dtd), header);
}

// Servers that answer badly: the command line says so, exits 2, and answers in-process;
// nothing they send is taken for a verdict.
TEST_F(HostileTest, ClientSurvivesAMisbehavingServer) {
  EventSocket::CurrentLimits().clientTimeoutMs = 200;
  EventSocket::CurrentLimits().maxReplyBytes = 1000;
  const String head = String("AER1\1\1", 6);
  struct Case {
    const char* name;
    std::function<void(int)> behave;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"silent", UntilClientCloses, "did not answer within"},
      {"trickling",
       [&](int fd) {
         SendAll(fd, head + String("\0\0\0\x0A", 4));
         while (::send(fd, "x", 1, MSG_NOSIGNAL) == 1 && ::poll(nullptr, 0, 20) == 0) {
         }
       },
       "did not answer within"},
      {"oversize", [&](int fd) { SendAll(fd, head + "\xFF\xFF\xFF\xF0"); }, "larger than 1000 bytes"},
      {"empty", [](int) {}, "without an answer"},
      {"no verdict", [](int fd) { SendAll(fd, String("AER1\0\0\0\0\0\0", 10)); }, "carries no verdict"},
      {"trailing bytes", [&](int fd) { SendAll(fd, head + String("\0\0\0\0", 4) + "trailing"); },
       "malformed"},
      {"garbage", [](int fd) { SendAll(fd, "HTTP/1.0 200 OK\r\n\r\n"); }, "malformed"},
  };
  const String path = Path("run/fake.sock");
  String inProcess = RunCommand({"--validate-text"}, kBrokenDoc, noServer_).out;
  ASSERT_NE(inProcess, "\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeServer server(path, c.behave);
    ASSERT_TRUE(server.ok());
    const CommandResult r = RunCommand({"--validate-text"}, kBrokenDoc, path);
    EXPECT_EQ(r.status, ValidationCommandLine::kFailed);
    EXPECT_EQ(r.out, inProcess);
    EXPECT_NE(r.err.find(c.why), String::npos) << r.err;
  }
}

// Clients that misbehave are dropped, the bytes they hold stay under the cap, and the
// program goes on answering.
TEST_F(HostileTest, ServerSurvivesMisbehavingClients) {
  App();
  EventSocket::Limits& limits = EventSocket::CurrentLimits();
  limits.idleTimeoutMs = 20;
  limits.maxRequestBytes = 1500;
  limits.maxPendingBytes = 2000;
  limits.maxConnections = 4;
  const String path = Path("run/events.sock");
  EventSocket::EventServer server;
  ASSERT_TRUE(server.Start(path));
  Write("docs/wf.xml", kWellFormedDoc);
  const auto servedStill = [&] {
    EXPECT_EQ(RunAgainstServer({"--validate", Path("docs/wf.xml")}, "", path).out, "well-formed\n");
  };

  // Half-open, oversize and foreign requests are closed without an answer.
  for (const String& request :
       {RequestHead(1000) + "0123456789", RequestHead(100000), String("GET / HTTP/1.0\r\n")}) {
    const int dropped = server.ConnectionsDropped();
    const int fd = ConnectRaw(path);
    SendAll(fd, request);
    EXPECT_TRUE(ServeUntil([&] { return server.ConnectionsDropped() > dropped; }));
    EXPECT_TRUE(ClosedByPeer(fd));
    ::close(fd);
  }
  EXPECT_EQ(server.OpenConnections(), 0);
  servedStill();

  // Pending requests together stay under their cap; connections beyond the limit are
  // closed at once.
  limits.idleTimeoutMs = 600000;
  std::vector<int> clients;
  const String part = RequestHead(1400) + String(900, ' ');
  const int droppedFirst = server.ConnectionsDropped();
  for (int i = 0; i < 3; ++i) {
    clients.push_back(ConnectRaw(path));
    SendAll(clients.back(), part);
    EXPECT_TRUE(ServeUntil([&] {
      return i < 2 ? server.PendingBytes() == static_cast<Int64>(part.size()) * (i + 1)
                   : server.ConnectionsDropped() == droppedFirst + 1;
    }));
    EXPECT_LE(server.PendingBytes(), limits.maxPendingBytes);
  }
  EXPECT_EQ(server.OpenConnections(), 2);
  const int droppedBefore = server.ConnectionsDropped();
  for (int i = 0; i < 4; ++i) clients.push_back(ConnectRaw(path));
  EXPECT_TRUE(ServeUntil([&] { return server.ConnectionsDropped() == droppedBefore + 2; }));
  EXPECT_EQ(server.OpenConnections(), limits.maxConnections);
  for (const int fd : clients) ::close(fd);
  EXPECT_TRUE(ServeUntil([&] { return server.OpenConnections() == 0; }));

  // Requests for what is not a regular file are answered, and do not stop the program.
  const String fifo = Fifo("docs/pipe.xml");
  CommandResult r = RunAgainstServer({"--validate", fifo, "/dev/zero"}, "", path);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, NotRegular("pipe.xml") + "\n" + NotRegular("zero") + "\n");
  servedStill();

  // A request that runs out of memory is answered so, and the program goes on.
  class NoMemory : public FileSystemCalls {
    ssize_t Read(int, void*, std::size_t) override { throw std::bad_alloc(); }
  } noMemory;
  {
    ScopedFileSystemCalls scope(&noMemory);
    r = RunAgainstServer({"--validate", Path("docs/wf.xml")}, "", path);
  }
  EXPECT_EQ(r.out, "OutOfMemory exception in: App.HandleAppleEvent\n");
  servedStill();

  // A socket file taken away is made again.
  ::unlink(path.c_str());
  server.CheckListening();
  EXPECT_TRUE(server.Listening());
  servedStill();
  EXPECT_EQ(server.EventsAnswered(), 7);
}

// Out of descriptors, the program refuses connections (the clients answer for
// themselves) and keeps its socket; once descriptors are free, it serves again.
TEST_F(HostileTest, ServerKeepsListeningWhenDescriptorsRunOut) {
  App();
  EventSocket::CurrentLimits().maxConnections = 1000;
  EventSocket::CurrentLimits().idleTimeoutMs = 600000;
  const String path = Path("run/events.sock");
  EventSocket::EventServer server;
  ASSERT_TRUE(server.Start(path));

  const auto openDescriptors = [] {
    return static_cast<rlim_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                             std::filesystem::directory_iterator{}));
  };
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  struct rlimit low = saved;
  low.rlim_cur = openDescriptors() + 24;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);

  std::vector<int> clients;
  for (int i = 0; i < 16; ++i)
    if (const int fd = ConnectRaw(path); fd >= 0) clients.push_back(fd);
  const bool settled = ServeUntil([&] {
    return server.OpenConnections() + server.ConnectionsDropped() >= static_cast<int>(clients.size());
  });
  const int refused = server.ConnectionsDropped();
  for (const int fd : clients) ::close(fd);
  const bool emptied = ServeUntil([&] { return server.OpenConnections() == 0; });
  const bool listening = server.Listening();
  struct stat st;
  const bool socketKept = ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
  Write("docs/wf.xml", kWellFormedDoc);
  const CommandResult r = RunAgainstServer({"--validate", Path("docs/wf.xml")}, "", path);
  ::setrlimit(RLIMIT_NOFILE, &saved);

  EXPECT_TRUE(settled);
  EXPECT_GT(refused, 0);
  EXPECT_TRUE(emptied);
  EXPECT_TRUE(listening);
  EXPECT_TRUE(socketKept);
  EXPECT_EQ(r.out, "well-formed\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(server.EventsAnswered(), 1);
}

}  // namespace
