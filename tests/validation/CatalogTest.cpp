// DTDs found through the system's XML catalogs and by absolute path.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <sstream>
#include <vector>
#include <thread>

#include "ValidationTestSupport.h"
#include "platform/gui/Dialogs.h"
#include "validation/GuiValidationHost.h"
#include "validation/SystemCatalog.h"

using namespace validation_test;

namespace {

// A TCP port on the loopback that counts who connects to it (and hangs up on them at
// once, so that a fetch fails fast instead of waiting for an answer).
class Listener {
 public:
  // Binds to port zero of the loopback (the zeroed address leaves sin_port at 0), so the kernel
  // picks a free port, and getsockname reads it back into address. If socket, bind, listen or
  // getsockname fails, the constructor returns early with url_ empty and no thread started.
  // CatalogTest::SetUp asserts on that empty URL.
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_, 8) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    // No trailing slash, so catalogs append names such as "/catalog.dtd" or "/next.xml" directly
    // to this URL.
    url_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    // The thread polls with a 20 ms timeout instead of blocking in accept, so stop_ is seen within
    // about 20 ms and the destructor's join cannot hang. A failed accept on the non-blocking
    // socket, for example when the peer has already gone, is simply skipped.
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) continue;
        // The count is taken before the close, so a connection counts even though the peer gets no
        // answer and its fetch fails.
        ++connections_;
        ::close(c);
      }
    });
  }
  // stop_ is set and the thread joined before fd_ is closed, so the thread never polls or accepts
  // on a closed or reused descriptor. When construction failed, thread_ is not joinable and fd_
  // may be -1, and both steps are skipped.
  ~Listener() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  const String& URL() const { return url_; }
  int Connections() const { return connections_; }

 private:
  // Stays -1 when socket() fails; the destructor closes it only when it is non-negative.
  int fd_ = -1;
  String url_;
  std::thread thread_;
  // Atomic because the accept thread reads stop_ while the test thread sets it.
  std::atomic<bool> stop_{false};
  // Written by the accept thread and read by TearDown on the test thread, hence atomic.
  std::atomic<int> connections_{0};
};

// Each test starts with a catalog tree under cat/ in which every network reference points at web_.
// Each test ends by checking that web_ saw no connection, so a fetch over the network fails the
// test even when the resolver's answer was right.
class CatalogTest : public ValidationTest {
 protected:
  void SetUp() override {
    ValidationTest::SetUp();
    // ASSERT leaves SetUp at once when the listener could not set up its socket. Without it the
    // catalogs would name bare paths such as "/web.dtd" instead of loopback URLs, and a network
    // fetch would go unnoticed.
    ASSERT_FALSE(web_.URL().empty());
    const String web = web_.URL();
    // Each DTD declares a different element, so a wrong resolution shows up as a wrong path and
    // not just as a hit.
    Write("cat/dtds/pub.dtd", "<!ELEMENT a EMPTY>");
    Write("cat/dtds/sys.dtd", "<!ELEMENT b EMPTY>");
    Write("cat/dtds/rw/c.dtd", "<!ELEMENT c EMPTY>");
    Write("cat/dtds/next.dtd", "<!ELEMENT d EMPTY>");
    Write("cat/dtds/del.dtd", "<!ELEMENT e EMPTY>");
    Write("cat/dtds/unreadable.dtd", "<!ELEMENT f EMPTY>");
    ::chmod(Path("cat/dtds/unreadable.dtd").c_str(), 0);
    // Opening a FIFO for reading blocks until a writer appears, so the entry naming it also shows
    // that the look-up neither hangs nor treats it as a DTD.
    ASSERT_EQ(::mkfifo(Path("cat/dtds/fifo.dtd").c_str(), 0600), 0);
    // A DTD that loads its entity set by public identifier, under a system identifier
    // that names nothing.
    Write("cat/dtds/doc.dtd",
          "<!ENTITY % set PUBLIC \"-//T//ENTITIES Set//EN\" \"nowhere/set.ent\">\n%set;\n"
          "<!ELEMENT doc (item*)>\n<!ELEMENT item (#PCDATA)>\n");
    Write("cat/ents/set.ent", "<!ENTITY mark \"&#x2713;\">\n");
    // The catalog's own DOCTYPE, the Web entry, one delegatePublic and one nextCatalog all point
    // at web_. Reading any of them over the network would raise the connection count that TearDown
    // checks.
    Write("cat/catalog.xml",
          "<?xml version=\"1.0\"?>\n"
          "<!DOCTYPE catalog PUBLIC \"-//OASIS//DTD XML Catalogs V1.0//EN\" \"" +
              web +
              "/catalog.dtd\">\n"
              "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">\n"
              "  <public publicId=\"-//T//DTD Pub//EN\" uri=\"dtds/pub.dtd\"/>\n"
              "  <system systemId=\"http://example.invalid/sys.dtd\" uri=\"dtds/sys.dtd\"/>\n"
              "  <rewriteSystem systemIdStartString=\"http://example.invalid/rw/\" "
              "rewritePrefix=\"dtds/rw/\"/>\n"
              "  <public publicId=\"-//T//DTD Doc//EN\" uri=\"dtds/doc.dtd\"/>\n"
              "  <public publicId=\"-//T//ENTITIES Set//EN\" uri=\"file://" +
              Path("cat/ents/set.ent") +
              "\"/>\n"
              "  <public publicId=\"-//T//DTD Folder//EN\" uri=\"dtds\"/>\n"
              "  <public publicId=\"-//T//DTD Fifo//EN\" uri=\"dtds/fifo.dtd\"/>\n"
              "  <public publicId=\"-//T//DTD Missing//EN\" uri=\"dtds/missing.dtd\"/>\n"
              "  <public publicId=\"-//T//DTD Unreadable//EN\" uri=\"dtds/unreadable.dtd\"/>\n"
              "  <public publicId=\"-//T//DTD Web//EN\" uri=\"" +
              web +
              "/web.dtd\"/>\n"
              "  <delegatePublic publicIdStartString=\"-//Del//\" catalog=\"del.xml\"/>\n"
              "  <delegateSystem systemIdStartString=\"http://example.invalid/del/\" catalog=\"del.xml\"/>\n"
              "  <delegatePublic publicIdStartString=\"-//Net//\" catalog=\"" +
              web +
              "/delegate.xml\"/>\n"
              "  <nextCatalog catalog=\"next.xml\"/>\n"
              "  <nextCatalog catalog=\"" +
              web +
              "/next.xml\"/>\n"
              "</catalog>\n");
    // next.xml leads back to catalog.xml: a loop.
    Write("cat/next.xml",
          "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">\n"
          "  <public publicId=\"-//T//DTD Next//EN\" uri=\"dtds/next.dtd\"/>\n"
          "  <nextCatalog catalog=\"catalog.xml\"/>\n"
          "  <nextCatalog catalog=\"next.xml\"/>\n"
          "</catalog>\n");
    Write("cat/del.xml",
          "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">\n"
          "  <public publicId=\"-//Del//DTD E//EN\" uri=\"dtds/del.dtd\"/>\n"
          "  <system systemId=\"http://example.invalid/del/e.dtd\" uri=\"dtds/del.dtd\"/>\n"
          "</catalog>\n");
    // Every test starts with this single catalog; tests that need other catalogs call UseCatalogs
    // again and overwrite the variable.
    UseCatalogs(Path("cat/catalog.xml"));
  }
  // Runs after every test of this fixture, including those that switch to their own catalogs, so
  // none of them may touch the network either.
  void TearDown() override {
    EXPECT_EQ(web_.Connections(), 0) << "a catalog or DTD was fetched from the network";
    ValidationTest::TearDown();
  }

  // The last argument 1 overwrites any earlier value. The value may be a space-separated list of
  // files, which later tests use to set the order of catalogs.
  void UseCatalogs(const String& files) { ::setenv("XML_CATALOG_FILES", files.c_str(), 1); }
  // Maps a null result to the string "nil", so expectations compare plain strings. offered is
  // handed straight to SystemCatalog::Resolve.
  String Found(const char* publicId, const char* systemId, String* offered = nullptr) {
    Ref<FileRef> f = SystemCatalog::Resolve(publicId, systemId, offered);
    return f ? f->NativePath() : String("nil");
  }
  // What each pair of identifiers resolves to ("nil": nothing).
  struct Case {
    const char* publicId;
    const char* systemId;
    // Either an absolute path or "nil", the same form Found returns.
    String found;
  };
  // SCOPED_TRACE tags any failing expectation with the pair of identifiers, since many cases share
  // one loop.
  void ExpectFound(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(String(c.publicId) + " | " + c.systemId);
      EXPECT_EQ(Found(c.publicId, c.systemId), c.found);
    }
  }

  // Constructed with the fixture before SetUp and destroyed after TearDown, so it listens for the
  // whole test.
  Listener web_;
};

TEST_F(CatalogTest, EntriesResolveToLocalRegularFilesOnly) {
  // The trailing slash lets each case append a bare file name or a subfolder path.
  const String dtds = Path("cat/dtds/");
  ExpectFound({
      {"-//T//DTD Pub//EN", "", dtds + "pub.dtd"},
      {"-//T//DTD  Pub//EN ", "", dtds + "pub.dtd"},  // public identifiers are normalised
      {"", "http://example.invalid/sys.dtd", dtds + "sys.dtd"},
      {"", "http://example.invalid/rw/c.dtd", dtds + "rw/c.dtd"},
      {"-//T//DTD Next//EN", "", dtds + "next.dtd"},
      {"-//Del//DTD E//EN", "", dtds + "del.dtd"},
      {"", "http://example.invalid/del/e.dtd", dtds + "del.dtd"},
      // The system identifier's entries come first; an unknown one falls back to the public
      // identifier.
      {"-//T//DTD Pub//EN", "http://example.invalid/sys.dtd", dtds + "sys.dtd"},
      {"-//T//DTD Pub//EN", "http://example.invalid/unknown.dtd", dtds + "pub.dtd"},
      {"-//T//DTD Unknown//EN", "http://example.invalid/sys.dtd", dtds + "sys.dtd"},
      // Entries naming a folder, a FIFO, a missing file or a network URL give nothing.
      {"-//T//DTD Folder//EN", "", "nil"},
      {"-//T//DTD Fifo//EN", "", "nil"},
      {"-//T//DTD Missing//EN", "", "nil"},
      {"-//T//DTD Web//EN", "", "nil"},
      // Misses walk every nextCatalog and delegate, round the loop, and end.
      {"-//T//DTD Unknown//EN", "http://example.invalid/unknown.dtd", "nil"},
      {"-//Net//DTD X//EN", "", "nil"},
      {"", "", "nil"},
  });
  // Root reads files whatever their mode, so the check would be meaningless under root.
  if (::geteuid() != 0) EXPECT_EQ(Found("-//T//DTD Unreadable//EN", ""), "nil");
}

TEST_F(CatalogTest, GroupsBasesSuffixesURNsAndPrefixesAreRead) {
  // Files live under more/, apart from cat/, so hits here cannot come from the fixture's catalog.
  Write("more/dtds/g.dtd", "<!ELEMENT g EMPTY>");
  Write("more/dtds/long.dtd", "<!ELEMENT l EMPTY>");
  Write("more/other/suffix.dtd", "<!ELEMENT s EMPTY>");
  Write("more/other/x/rw.dtd", "<!ELEMENT r EMPTY>");
  // Uses a prefix for the catalog namespace, so elements are matched by namespace and not by the
  // literal name "catalog". The group's xml:base "dtds/" makes its relative uri "g.dtd" resolve to
  // more/dtds/g.dtd.
  Write("more/first.xml",
        "<c:catalog xmlns:c=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\" xmlns:o=\"urn:other\">\n"
        // An element of another namespace is passed over with what it holds.
        "  <o:wrap><c:public publicId=\"-//T//DTD G//EN\" uri=\"nowhere.dtd\"/></o:wrap>\n"
        "  <c:group xml:base=\"dtds/\">\n"
        "    <c:public publicId=\"-//T//DTD\n  G//EN\" uri=\"g.dtd\"/>\n"
        "    <c:system systemId=\"http://example.invalid/a b.dtd\" uri=\"g.dtd\"/>\n"
        "  </c:group>\n"
        "  <c:systemSuffix systemIdSuffix=\"/suffix.dtd\" uri=\"other/suffix.dtd\"/>\n"
        // The longest start string rewrites.
        "  <c:rewriteSystem systemIdStartString=\"http://example.invalid/\" rewritePrefix=\"nowhere/\"/>\n"
        "  <c:rewriteSystem systemIdStartString=\"http://example.invalid/rw/\" rewritePrefix=\"other/x/\"/>\n"
        "  <c:delegatePublic publicIdStartString=\"-//L//\" catalog=\"short.xml\"/>\n"
        "  <c:delegatePublic publicIdStartString=\"-//L//DTD\" catalog=\"long.xml\"/>\n"
        "</c:catalog>\n");
  // Both delegate prefixes match "-//L//DTD L//EN". Only long.xml names an existing file, so the
  // expected long.dtd shows that the longer prefix's catalog answers.
  Write("more/short.xml",
        "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">"
        "<public publicId=\"-//L//DTD L//EN\" uri=\"nowhere.dtd\"/></catalog>");
  Write("more/long.xml",
        "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">"
        "<public publicId=\"-//L//DTD L//EN\" uri=\"dtds/long.dtd\"/></catalog>");
  // Replaces the fixture's catalog with first.xml alone.
  UseCatalogs(Path("more/first.xml"));
  const String more = Path("more/");
  // The URN form unwraps by turning ':' into "//" and '+' into a space:
  // "urn:publicid:-:T:DTD+G:EN" becomes "-//T//DTD G//EN". It resolves as a public or a system
  // identifier. The suffix case matches on a different host, and "rw/rw.dtd" takes the longer
  // rewrite start string to other/x/rw.dtd.
  ExpectFound({
      {"-//T//DTD G//EN", "", more + "dtds/g.dtd"},
      {"urn:publicid:-:T:DTD+G:EN", "", more + "dtds/g.dtd"},
      {"", "urn:publicid:-:T:DTD+G:EN", more + "dtds/g.dtd"},
      {"", "http://example.invalid/a b.dtd", more + "dtds/g.dtd"},
      {"", "http://elsewhere.invalid/deep/suffix.dtd", more + "other/suffix.dtd"},
      {"", "http://example.invalid/rw/rw.dtd", more + "other/x/rw.dtd"},
      {"-//L//DTD L//EN", "", more + "dtds/long.dtd"},
  });
  // A catalog in another encoding than UTF-8, named by its mark or its declaration.
  const String utf16 = "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\"><public publicId=\"-//U//DTD "
                       "U//EN\" uri=\"dtds/g.dtd\"/></catalog>";
  // The two leading bytes are the UTF-16 little-endian byte order mark. The loop then writes each
  // ASCII character followed by a zero byte, which is that character's little-endian UTF-16 code
  // unit.
  String bytes = "\xff\xfe";
  for (char c : utf16) bytes += String(1, c) + String(1, '\0');
  Write("more/utf16.xml", bytes);
  // The byte \xe9 here is a single ISO-8859-1 byte, valid only under the declared encoding.
  Write("more/latin.xml",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">"
        "<public publicId=\"-//L//DTD caf\xe9//EN\" uri=\"dtds/g.dtd\"/></catalog>");
  // Three catalogs in one variable, separated by spaces, searched in this order.
  UseCatalogs(Path("more/utf16.xml") + " " + Path("more/latin.xml") + " " + Path("more/first.xml"));
  EXPECT_EQ(Found("-//U//DTD U//EN", ""), more + "dtds/g.dtd");
  // The query spells the same character as the two-byte UTF-8 sequence \xc3\xa9, so a match shows
  // the Latin-1 catalog was decoded by its declaration.
  EXPECT_EQ(Found("-//L//DTD caf\xc3\xa9//EN", ""), more + "dtds/g.dtd");
  // A catalog changed on disk is read again.
  Write("more/long.xml", "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\"/>");
  // long.xml already answered this identifier earlier in the test, so a copy kept from that read
  // would still give dtds/long.dtd. Only re-reading the changed file yields "nil".
  EXPECT_EQ(Found("-//L//DTD L//EN", ""), "nil");
}

// Which entry answers when several could: catalog after catalog, system-identifier entries
// before public ones, prefer, delegation, and entities of a catalog's internal subset.
TEST_F(CatalogTest, EachCatalogAnswersBySystemThenPublicAsPreferAllows) {
  // Four DTDs, each declaring only its own element, so the expected letter names exactly which
  // entry answered.
  const String dtds = Path("std/dtds/");
  for (const char* name : {"A", "B", "C", "D"})
    Write(String("std/dtds/") + name + ".dtd", String("<!ELEMENT ") + name + " EMPTY>");
  // Builds a catalog in the catalog namespace. attributes, when not empty, must start with a
  // space, as in " prefer=\"system\"".
  const auto catalog = [](const String& attributes, const String& entries) {
    return "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\"" + attributes + ">\n" + entries +
           "</catalog>\n";
  };
  // A public entry before the system entry, and before a suffix, of the same identifiers.
  Write("std/one.xml", catalog("", "<public publicId=\"-//O//DTD X//EN\" uri=\"dtds/B.dtd\"/>\n"
                                   "<system systemId=\"http://o.invalid/x.dtd\" uri=\"dtds/A.dtd\"/>\n"
                                   "<public publicId=\"-//O//DTD S//EN\" uri=\"dtds/B.dtd\"/>\n"
                                   "<systemSuffix systemIdSuffix=\"/s.dtd\" uri=\"dtds/A.dtd\"/>\n"));
  // system.xml and public.xml map the same pair of identifiers to different DTDs, so their order
  // in the variable decides the answer.
  Write("std/system.xml", catalog("", "<system systemId=\"http://t.invalid/x.dtd\" uri=\"dtds/A.dtd\"/>\n"));
  Write("std/public.xml", catalog("", "<public publicId=\"-//T//DTD X//EN\" uri=\"dtds/B.dtd\"/>\n"));
  // A next catalog is asked before the catalogs after the one that names it.
  Write("std/leads.xml", catalog("", "<nextCatalog catalog=\"public.xml\"/>\n"));
  // Delegations to a catalog that lacks the identifier and to one that has it.
  Write("std/delegates.xml",
        catalog("", "<delegatePublic publicIdStartString=\"-//D//\" catalog=\"lacks.xml\"/>\n"
                    "<delegateSystem systemIdStartString=\"http://d.invalid/\" catalog=\"lacks.xml\"/>\n"
                    "<delegatePublic publicIdStartString=\"-//F//\" catalog=\"has.xml\"/>\n"
                    "<public publicId=\"-//Own//DTD X//EN\" uri=\"dtds/B.dtd\"/>\n"));
  // Matches the "-//D//" delegation but holds a different identifier, so delegating there finds
  // nothing.
  Write("std/lacks.xml", catalog("", "<public publicId=\"-//D//DTD Other//EN\" uri=\"dtds/C.dtd\"/>\n"));
  // Also reached through the "-//PSD//" delegation of prefer-system.xml, so D.dtd tests prefer on
  // a delegation.
  Write("std/has.xml", catalog("", "<public publicId=\"-//F//DTD X//EN\" uri=\"dtds/C.dtd\"/>\n"
                                   "<public publicId=\"-//PSD//DTD X//EN\" uri=\"dtds/D.dtd\"/>\n"));
  // Holds what a delegated miss would need. The rows that expect nil show that later.xml is never
  // asked.
  Write("std/later.xml", catalog("", "<public publicId=\"-//D//DTD X//EN\" uri=\"dtds/B.dtd\"/>\n"
                                     "<system systemId=\"http://d.invalid/x.dtd\" uri=\"dtds/A.dtd\"/>\n"));
  // prefer on the catalog, a group and an entry.
  Write("std/prefer-system.xml",
        catalog(" prefer=\"system\"", "<public publicId=\"-//PS//DTD X//EN\" uri=\"dtds/B.dtd\"/>\n"
                                      "<group prefer=\"public\">\n"
                                      "  <public publicId=\"-//PS//DTD G//EN\" uri=\"dtds/C.dtd\"/>\n"
                                      "</group>\n"
                                      "<delegatePublic publicIdStartString=\"-//PSD//\" catalog=\"has.xml\"/>\n"));
  // prefer is set on the entry itself and on a group, with no prefer on the catalog.
  Write("std/prefer-inside.xml",
        catalog("", "<public prefer=\"system\" publicId=\"-//PE//DTD X//EN\" uri=\"dtds/B.dtd\"/>\n"
                    "<group prefer=\"system\"><public publicId=\"-//PG//DTD X//EN\" uri=\"dtds/B.dtd\"/></group>\n"));
  Write("std/prefer-public.xml",
        catalog(" prefer=\"public\"", "<public publicId=\"-//PP//DTD X//EN\" uri=\"dtds/B.dtd\"/>\n"));
  // Entities of the internal subset in attribute values; one expands past every budget.
  String laughs = "<!ENTITY l0 \"ha\">\n";
  // l0 has 2 characters and each level holds 10 references to the one below. l8 therefore expands
  // to 2 × 10^8 = 200,000,000 characters, which the uri of big.dtd would have to hold.
  for (int level = 1; level <= 8; ++level) {
    laughs += "<!ENTITY l" + std::to_string(level) + " \"";
    for (int k = 0; k < 10; ++k) laughs += "&l" + std::to_string(level - 1) + ";";
    laughs += "\">\n";
  }
  Write("std/entities.xml",
        "<!DOCTYPE catalog [\n<!ENTITY dir \"file://" + dtds +
            "\">\n<!ENTITY % declares \"<!ENTITY pub '-//E//DTD X//EN'>\">\n%declares;\n" + laughs + "]>\n" +
            catalog("", "<system systemId=\"http://e.invalid/x.dtd\" uri=\"&dir;A.dtd\"/>\n"
                        "<public publicId=\"&pub;\" uri=\"&dir;C.dtd\"/>\n"
                        "<system systemId=\"http://e.invalid/big.dtd\" uri=\"&dir;&l8;\"/>\n"));

  struct Row {
    const char* catalogs;  // files of std/, in order
    const char* publicId;
    const char* systemId;
    const char* found;  // a DTD of std/dtds, or "nil"
  };
  // No catalog has an entry for this system identifier, so rows with it test what happens when the
  // system identifier is given but misses.
  const char* const unknown = "http://unknown.invalid/x.dtd";
  // For "delegates later", "-//Own//DTD X//EN" with a d.invalid system identifier gives nil. The
  // delegateSystem match ends the look-up before the Own public entry is reached. "prefer-system
  // public" gives nil because public.xml holds no entry for -//PS//. "leads system" gives B
  // because leads.xml's nextCatalog is asked before system.xml.
  const Row rows[] = {
      // Within one catalog the system identifier's entries answer first.
      {"one", "-//O//DTD X//EN", "http://o.invalid/x.dtd", "A"},
      {"one", "-//O//DTD S//EN", "http://o.invalid/deep/s.dtd", "A"},
      {"one", "-//O//DTD X//EN", "", "B"},
      {"one", "", "http://o.invalid/x.dtd", "A"},
      {"one", "-//O//DTD X//EN", unknown, "B"},
      // Across files: each catalog whole before the next.
      {"system public", "-//T//DTD X//EN", "http://t.invalid/x.dtd", "A"},
      {"public system", "-//T//DTD X//EN", "http://t.invalid/x.dtd", "B"},
      {"leads system", "-//T//DTD X//EN", "http://t.invalid/x.dtd", "B"},
      // A delegation that finds nothing ends the look-up, before the catalog's own public
      // entries and the catalogs after it.
      {"delegates later", "-//D//DTD X//EN", "", "nil"},
      {"delegates later", "", "http://d.invalid/x.dtd", "nil"},
      {"delegates later", "-//Own//DTD X//EN", "http://d.invalid/x.dtd", "nil"},
      {"delegates later", "-//Own//DTD X//EN", "", "B"},
      {"delegates later", "-//F//DTD X//EN", "", "C"},
      {"delegates later", "-//F//DTD X//EN", unknown, "C"},
      // prefer="system" leaves public entries out when a system identifier is given.
      {"prefer-system", "-//PS//DTD X//EN", unknown, "nil"},
      {"prefer-system", "-//PS//DTD X//EN", "", "B"},
      {"prefer-system", "-//PS//DTD G//EN", unknown, "C"},
      {"prefer-system", "-//PSD//DTD X//EN", unknown, "nil"},
      {"prefer-system", "-//PSD//DTD X//EN", "", "D"},
      {"prefer-system public", "-//PS//DTD X//EN", "http://t.invalid/x.dtd", "nil"},
      {"prefer-system system", "-//PS//DTD X//EN", "http://t.invalid/x.dtd", "A"},
      {"prefer-inside", "-//PE//DTD X//EN", unknown, "nil"},
      {"prefer-inside", "-//PE//DTD X//EN", "", "B"},
      {"prefer-inside", "-//PG//DTD X//EN", unknown, "nil"},
      {"prefer-public", "-//PP//DTD X//EN", unknown, "B"},
      // The internal subset's entities, a parameter entity's declaration among them.
      {"entities", "", "http://e.invalid/x.dtd", "A"},
      {"entities", "-//E//DTD X//EN", "", "C"},
      {"entities", "", "http://e.invalid/big.dtd", "nil"},
  };
  // Each row sets its own catalog list. "system public" becomes ".../std/system.xml
  // .../std/public.xml " with a trailing space.
  for (const Row& row : rows) {
    std::istringstream names(row.catalogs);
    String files, name;
    while (names >> name) files += Path("std/" + name + ".xml") + " ";
    UseCatalogs(files);
    SCOPED_TRACE(String(row.catalogs) + ": " + row.publicId + " | " + row.systemId);
    // "nil" is compared as is; any other letter is expanded to the full path of that DTD under
    // std/dtds.
    EXPECT_EQ(Found(row.publicId, row.systemId), String(row.found) == "nil" ? "nil" : dtds + row.found + ".dtd");
  }

  // A document naming both identifiers is judged against the DTD its system identifier gives.
  UseCatalogs(Path("std/one.xml"));
  // one.xml maps the system identifier to A.dtd and the public one to B.dtd. B.dtd does not
  // declare A, so an empty verdict for <A/> means A.dtd was used.
  const String head = "<?xml version=\"1.0\"?>\n<!DOCTYPE A PUBLIC \"-//O//DTD X//EN\" \"http://o.invalid/x.dtd\">\n";
  EXPECT_EQ(VerdictText(head + "<A/>"), "");

  // A catalog whose entities are read in the middle of a DTD's parse (for the entity set the
  // DTD loads) leaves that parse whole: the ID attribute declared after it is checked.
  Write("std/dtds/set.ent", "<!ENTITY mark \"&#x2713;\">\n");
  // The ATTLIST comes after %set;, so it is parsed only once the catalog has been read for the
  // entity set.
  Write("std/dtds/doc.dtd",
        "<!ENTITY % set PUBLIC \"-//N//ENTITIES Set//EN\" \"nowhere/set.ent\">\n%set;\n"
        "<!ELEMENT doc (item*)>\n<!ELEMENT item (#PCDATA)>\n<!ATTLIST item id ID #IMPLIED>\n");
  // A catalog with its own internal subset, so the catalog parse runs its own DTD handling inside
  // the outer DTD parse.
  Write("std/nested.xml", "<!DOCTYPE catalog [<!ENTITY dir \"file://" + dtds + "\">]>\n" +
                              catalog("", "<public publicId=\"-//N//ENTITIES Set//EN\" uri=\"&dir;set.ent\"/>\n"));
  UseCatalogs(Path("std/nested.xml"));
  const String doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE doc SYSTEM \"" + dtds + "doc.dtd\">\n";
  // Two items with id "a" break ID uniqueness. The verdict is invalid only if the ATTLIST
  // declaring id as ID was kept.
  const String twice = VerdictText(doc + "<doc><item id=\"a\">&mark;</item><item id=\"a\"/></doc>");
  EXPECT_EQ(twice.rfind(DocumentValidation::kInvalid, 0), 0u) << twice;
  // With one item the document is valid only if id is declared at all, so a DTD parse cut short at
  // the entity set would fail here too.
  EXPECT_EQ(VerdictText(doc + "<doc><item id=\"a\">&mark;</item></doc>"), "");
}

// The attribute defaults a catalog's internal subset declares stand where the elements lack
// the attributes, as a validating reader gives them: a target, a group's base, prefer, and the
// namespace declaration itself; an attribute written keeps its value.
TEST_F(CatalogTest, TheInternalSubsetsAttributeDefaultsAreApplied) {
  // The DTDs under def/ are apart from std/ and cat/, so hits can only come from the def catalogs.
  const String dtds = Path("def/dtds/");
  for (const char* name : {"A", "B", "C"})
    Write(String("def/dtds/") + name + ".dtd", String("<!ELEMENT ") + name + " EMPTY>");
  Write("def/dtds/sub/B.dtd", "<!ELEMENT B EMPTY>");
  // Kept apart so the xmlns.xml catalog can supply it through the internal subset instead of on
  // the element.
  const String ns = "urn:oasis:names:tc:entity:xmlns:xml:catalog";
  // Wraps entries in a catalog element whose DOCTYPE holds subset. withNamespace false leaves
  // xmlns off, so only a default from the subset can put the element in the catalog namespace.
  const auto catalog = [&](const String& subset, const String& entries, bool withNamespace = true) {
    return "<!DOCTYPE catalog [" + subset + "]>\n<catalog" + (withNamespace ? " xmlns=\"" + ns + "\"" : String()) +
           ">" + entries + "</catalog>\n";
  };
  // The first public entry has no uri, so it can only resolve through the declared default
  // dtds/A.dtd. The second writes uri, which must beat the default.
  Write("def/uri.xml", catalog("<!ATTLIST public uri CDATA \"dtds/A.dtd\">",
                               "<public publicId=\"-//U//DTD X//EN\"/>"
                               "<public publicId=\"-//U//DTD Own//EN\" uri=\"dtds/C.dtd\"/>"));
  // The default xml:base expands through the entity sub to "dtds/sub/", so the group's "B.dtd"
  // becomes def/dtds/sub/B.dtd. The entry outside the group is not a group and gets no base.
  Write("def/base.xml", catalog("<!ENTITY sub \"sub/\"><!ATTLIST group xml:base CDATA \"dtds/&sub;\">",
                                "<group><public publicId=\"-//G//DTD X//EN\" uri=\"B.dtd\"/></group>"
                                "<public publicId=\"-//G//DTD Out//EN\" uri=\"dtds/B.dtd\"/>"));
  // prefer defaults to system, so the public entry is skipped once a system identifier is given.
  Write("def/prefer.xml", catalog("<!ATTLIST catalog prefer (system|public) \"system\">",
                                  "<public publicId=\"-//P//DTD X//EN\" uri=\"dtds/C.dtd\"/>"));
  // The catalog element has no xmlns of its own; the #FIXED default is the only thing that places
  // it in the catalog namespace.
  Write("def/xmlns.xml", catalog("<!ATTLIST catalog xmlns CDATA #FIXED \"" + ns + "\">",
                                 "<public publicId=\"-//N//DTD X//EN\" uri=\"dtds/A.dtd\"/>", false));
  // A definition without a value, or one after the first of its name, gives nothing.
  Write("def/implied.xml",
        catalog("<!ATTLIST catalog xmlns CDATA #IMPLIED><!ATTLIST catalog xmlns CDATA \"" + ns + "\">",
                "<public publicId=\"-//I//DTD X//EN\" uri=\"dtds/A.dtd\"/>", false));
  const char* const unknown = "http://unknown.invalid/x.dtd";
  // Each row names one def catalog, used alone.
  const struct {
    const char* catalog;
    const char* publicId;
    const char* systemId;
    String found;
  } rows[] = {
      {"uri", "-//U//DTD X//EN", "", dtds + "A.dtd"},
      {"uri", "-//U//DTD Own//EN", "", dtds + "C.dtd"},
      {"base", "-//G//DTD X//EN", "", dtds + "sub/B.dtd"},
      {"base", "-//G//DTD Out//EN", "", dtds + "B.dtd"},
      {"prefer", "-//P//DTD X//EN", unknown, "nil"},
      {"prefer", "-//P//DTD X//EN", "", dtds + "C.dtd"},
      {"xmlns", "-//N//DTD X//EN", "", dtds + "A.dtd"},
      {"implied", "-//I//DTD X//EN", "", "nil"},
  };
  // The trace is set before UseCatalogs, so a failure from either step carries the row's label.
  for (const auto& row : rows) {
    SCOPED_TRACE(String(row.catalog) + ": " + row.publicId + " | " + row.systemId);
    UseCatalogs(Path(String("def/") + row.catalog + ".xml"));
    EXPECT_EQ(Found(row.publicId, row.systemId), row.found);
  }
}

TEST_F(CatalogTest, BadCatalogsArePassedOverQuietly) {
  // Cut off inside a tag, so the parse fails part way.
  Write("bad/malformed.xml", "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\"><public");
  // Well-formed and with a public entry, but outside the catalog namespace, so its entry must not
  // count.
  Write("bad/notacatalog.xml", "<html><public publicId=\"-//T//DTD Pub//EN\" uri=\"x.dtd\"/></html>");
  // The length 6 is given explicitly so the leading NUL byte is kept; without it the string would
  // stop at that NUL and come out empty.
  Write("bad/binary.xml", String("\0\xff\xfe\x01<<", 6));
  Write("bad/unreadable.xml", "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\"/>");
  ::chmod(Path("bad/unreadable.xml").c_str(), 0);
  ASSERT_EQ(::mkfifo(Path("bad/fifo.xml").c_str(), 0600), 0);
  // A folder with a catalog's name, for a file open that may succeed but cannot be read as a file.
  Dir("bad/folder.xml");
  Write("bad/self.xml",
        "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\"><nextCatalog catalog=\"self.xml\"/>"
        "</catalog>");
  // Every bad entry comes before cat/catalog.xml in the list below, so a hit proves each one was
  // passed over and the search went on.
  const String bad = Path("bad/");
  // Includes web_'s URL, which TearDown checks was never fetched, and "relative.xml", which is
  // looked up from the working folder.
  UseCatalogs(bad + "missing.xml " + bad + "malformed.xml " + bad + "notacatalog.xml " + bad + "binary.xml " +
              bad + "unreadable.xml " + bad + "fifo.xml " + bad + "folder.xml " + bad + "self.xml " +
              web_.URL() + "/catalog.xml relative.xml " + Path("cat/catalog.xml"));
  // Both look-ups run while stderr is captured, so any warning about the bad catalogs shows up in
  // noise.
  testing::internal::CaptureStderr();
  const String found = Found("-//T//DTD Pub//EN", "");
  const String missed = Found("-//T//DTD Unknown//EN", "http://example.invalid/none.dtd");
  const String noise = testing::internal::GetCapturedStderr();
  // The public entry comes from cat/catalog.xml, the last catalog listed.
  EXPECT_EQ(found, Path("cat/dtds/pub.dtd"));
  EXPECT_EQ(missed, "nil");
  EXPECT_EQ(noise, "");

  // A relative name in the variable is taken from the working folder.
  char before[4096];
  // The old working folder is saved so later steps and other tests are not left in cat/.
  ASSERT_TRUE(::getcwd(before, sizeof before));
  ASSERT_EQ(::chdir(Path("cat").c_str()), 0);
  UseCatalogs("catalog.xml");
  const String relative = Found("-//T//DTD Pub//EN", "");
  // Restores the folder before any EXPECT, so a failed expectation cannot leave the process in
  // cat/.
  ASSERT_EQ(::chdir(before), 0);
  EXPECT_EQ(relative, Path("cat/dtds/pub.dtd"));

  // With no catalog at all nothing resolves.
  UseCatalogs("");
  EXPECT_EQ(Found("-//T//DTD Pub//EN", ""), "nil");
}

TEST_F(CatalogTest, ValidationFindsTheDTDAndItsEntitySetThroughTheCatalog) {
  // The system identifier names a host that does not resolve, so the DTD can only come through the
  // public entry of cat/catalog.xml.
  const String head =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE doc PUBLIC \"-//T//DTD Doc//EN\" "
      "\"http://example.invalid/doc.dtd\">\n";
  // &mark; is declared only in set.ent, which doc.dtd loads through a public identifier under a
  // system identifier that names nothing. A valid verdict means both look-ups went through the
  // catalog.
  EXPECT_EQ(VerdictText(head + "<doc><item>&mark;</item></doc>"), "");
  // rfind with position 0 tests whether the verdict starts with kInvalid.
  const String invalid = VerdictText(head + "<doc><other/></doc>");
  EXPECT_EQ(invalid.rfind(DocumentValidation::kInvalid, 0), 0u) << invalid;
  // The match table still comes first.
  Write("DTDs/own.dtd", "<!ELEMENT doc EMPTY>");
  // After this row, the match table maps the same public identifier to own.dtd in the DTDs folder.
  AddRow("-//T//DTD Doc//EN", "own.dtd");
  EXPECT_EQ(VerdictText(head + "<doc/>"), "");
}

TEST_F(CatalogTest, ADocumentNamesItsDTDByAbsolutePathOrFileURL) {
  Write("elsewhere/abs.dtd", "<!ELEMENT abs EMPTY>");
  // The document file gives the verdict a location.
  Ref<FileRef> doc = Write("docs/a.xml", "");
  for (const String& id : {Path("elsewhere/abs.dtd"), "file://" + Path("elsewhere/abs.dtd")}) {
    SCOPED_TRACE(id);
    const String head = "<?xml version=\"1.0\"?><!DOCTYPE abs SYSTEM \"" + id + "\">";
    // abs is declared EMPTY, so <abs/> is valid and text inside it makes the document invalid.
    EXPECT_EQ(VerdictText(head + "<abs/>", true, doc), "");
    const String invalid = VerdictText(head + "<abs>text</abs>", true, doc);
    EXPECT_EQ(invalid.rfind(DocumentValidation::kInvalid, 0), 0u) << invalid;
  }
}

TEST_F(CatalogTest, TheQuestionOffersWhatTheCatalogNamedAndRemembersThePick) {
  Ref<FileRef> picked = Write("elsewhere/picked.dtd", "<!ELEMENT a EMPTY>");
  // answers and chosen are consumed in order by the resolver's questions; offered and questions
  // record what each question was given.
  ScriptedHost host;
  host.answers = {true, true};
  host.chosen = {picked};
  // The catalog maps this public identifier to cat/dtds/missing.dtd, which does not exist, so the
  // resolver asks the host and offers that path.
  Ref<FileRef> f = DtdResolver::GetDTDFile(Tessel("-//T//DTD Missing//EN"), Tessel(""), true, false);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->NativePath(), picked->NativePath());
  ASSERT_EQ(host.offered.size(), 1u);
  EXPECT_EQ(host.offered[0], Path("cat/dtds/missing.dtd"));
  // The host's pick is stored in the match table, keyed by the public identifier.
  const auto table = DtdResolver::Matches();
  ASSERT_EQ(table->identifiers.Count(), 1);
  EXPECT_EQ(table->identifiers[0], "-//T//DTD Missing//EN");
  EXPECT_EQ(table->files[0], picked->NativePath());
  // Nothing to offer when the catalog has nothing.
  EXPECT_FALSE(DtdResolver::GetDTDFile(Tessel("-//T//DTD Unknown//EN"), Tessel(""), true, false));
  ASSERT_EQ(host.offered.size(), 2u);
  // With no catalog entry the offer is an empty string, but the question is still asked.
  EXPECT_EQ(host.offered[1], "");
  // A catalog hit is answered without a question.
  EXPECT_EQ(DtdResolver::GetDTDFile(Tessel("-//T//DTD Pub//EN"), Tessel(""), true, false)->NativePath(),
            Path("cat/dtds/pub.dtd"));
  // Still two: a catalog hit that exists on disk is returned without a question.
  EXPECT_EQ(host.questions.size(), 2u);

  // The GUI's open dialog starts in the offered file's folder with its name proposed.
  ScriptedDialogs dialogs;
  // The previous dialog host is kept and reinstalled before any ASSERT below, so a failing check
  // cannot leave the scripted dialogs in place.
  DialogHost* previous = InstallDialogHost(&dialogs);
  // A single answer for three requests; only the first call gets a file back.
  dialogs.answers.push_back(DialogAnswer::Path(picked->NativePath()));
  GuiValidationHost gui;
  // For a file, the dialog opens in its parent folder with its name proposed.
  Ref<FileRef> chosen = gui.ChooseAnyFile(New<FileRef>(Path("cat/dtds/missing.dtd")));
  // For a folder, the dialog opens in that folder with no name proposed.
  gui.ChooseAnyFile(New<FileRef>(Path("cat/dtds")));
  // With no file, the folder falls back to that of the file the last dialog answered, which is
  // picked's folder.
  gui.ChooseAnyFile(nullptr);
  InstallDialogHost(previous);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->NativePath(), picked->NativePath());
  ASSERT_EQ(dialogs.requests.size(), 3u);
  EXPECT_EQ(dialogs.requests[0].folder, Path("cat/dtds"));
  EXPECT_EQ(dialogs.requests[0].text, "missing.dtd");
  EXPECT_EQ(dialogs.requests[1].folder, Path("cat/dtds"));
  EXPECT_EQ(dialogs.requests[1].text, "");
  // Without a file: the folder of the file the last dialog answered.
  EXPECT_EQ(dialogs.requests[2].folder, picked->Parent()->NativePath());
}

// The distribution's packages, compared with xmllint on the same files.
class PackagedDTDTest : public ValidationTest {
 protected:
  // Tests are skipped, not failed, when xmllint or /etc/xml/catalog is absent. The variable then
  // points at the system catalog for both this code and xmllint.
  void SetUp() override {
    ValidationTest::SetUp();
    // std::system returns 0 only when command -v finds xmllint.
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint missing";
    if (!std::filesystem::exists("/etc/xml/catalog")) GTEST_SKIP() << "no system catalog";
    ::setenv("XML_CATALOG_FILES", "/etc/xml/catalog", 1);
  }
  // Whether xmllint finds the file valid, with the same catalogs and no network.
  static bool XmllintValid(const String& path) {
    // --nonet keeps xmllint from fetching anything, so it sees the same local catalogs as the
    // resolver.
    const String command = "xmllint --noout --valid --nonet '" + path + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // The status from std::system is a wait status; a valid file is one whose xmllint exited
    // normally with code 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  // Checks that xmllint and this code both agree with expectValid. An invalid verdict must also
  // start with kInvalid, not merely be non-empty.
  void Agree(const char* name, const String& text, bool expectValid) {
    SCOPED_TRACE(name);
    Ref<FileRef> file = Write(String("docs/") + name, text);
    // The file written above is passed along, so the verdict is given for a document at a real
    // path.
    const String verdict = VerdictText(text, true, file);
    EXPECT_EQ(XmllintValid(file->NativePath()), expectValid);
    EXPECT_EQ(verdict.empty(), expectValid) << verdict;
    if (!expectValid) EXPECT_EQ(verdict.rfind(DocumentValidation::kInvalid, 0), 0u) << verdict;
  }
};

TEST_F(PackagedDTDTest, XHTML10AgreesWithXmllint) {
  // The strict DTD's presence is checked before any case runs, so missing packages skip the whole
  // test.
  if (!std::filesystem::exists(String(kXHTMLDir) + "/xhtml1-strict.dtd"))
    GTEST_SKIP() << "w3c-sgml-lib missing";
  const String strict = String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html PUBLIC \"") +
                        kXHTMLStrictId + "\" \"" + kXHTMLStrictURL +
                        "\">\n<html xmlns=\"http://www.w3.org/1999/xhtml\">";
  const String transitional =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 "
      "Transitional//EN\" \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n<html "
      "xmlns=\"http://www.w3.org/1999/xhtml\">";
  // &eacute; is declared only in the entity sets that the XHTML DTD loads, so a valid verdict
  // shows those sets were found through the system catalog.
  const String title = "<head><title>caf&eacute;</title></head>";
  Agree("strict.xhtml", strict + title + "<body><p>caf&eacute; &mdash; &euro;&nbsp;&alpha;</p></body></html>",
        true);
  // p cannot contain p in XHTML 1.0, so the nested paragraph must be rejected.
  Agree("strict-nested.xhtml", strict + title + "<body><p><p>x</p></p></body></html>", false);
  // head requires a title, so the empty head is invalid.
  Agree("strict-notitle.xhtml", strict + "<head></head><body></body></html>", false);
  // center is declared in the transitional DTD but not the strict one, which the next case shows.
  Agree("strict-center.xhtml", strict + title + "<body><center>x</center></body></html>", false);
  Agree("transitional.xhtml", transitional + title + "<body><center>a&nbsp;b</center></body></html>", true);
  Agree("transitional-bad.xhtml", transitional + title + "<body><p><div>x</div></p></body></html>", false);
}

// A modular DTD: its content models and attribute lists come through parameter entities.
TEST_F(PackagedDTDTest, XHTML11AgreesWithXmllint) {
  // A modular DTD: its content models and attribute lists come through parameter entities.
  if (!std::filesystem::exists("/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml11-20101123/xhtml11.dtd"))
    GTEST_SKIP() << "w3c-sgml-lib missing";
  // The system identifier is an HTTP URL, reachable here only through the system catalog.
  const String head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
      "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n<html xmlns=\"http://www.w3.org/1999/xhtml\">"
      "<head><title>T</title></head>";
  Agree("page11.xhtml", head + "<body><p>a&nbsp;<em>b</em> <a href=\"#x\" id=\"x\">c</a></p></body></html>",
        true);
  // Nested p is rejected here as in XHTML 1.0, but only if the content models coming through
  // parameter entities were expanded.
  Agree("page11-bad.xhtml", head + "<body><p><p>x</p></p></body></html>", false);
}

TEST_F(PackagedDTDTest, DocBook45AgreesWithXmllint) {
  // Skipped when the DocBook 4.5 DTD is not installed at this path.
  if (!std::filesystem::exists("/usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd"))
    GTEST_SKIP() << "docbook-xml missing";
  const String head =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE article PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\" "
      "\"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\">\n";
  Agree("article.xml", head + "<article><title>T</title><para>A &mdash; B &copy;</para></article>", true);
  // title is not allowed inside para, so this article must be invalid for both xmllint and this
  // code.
  Agree("article-bad.xml", head + "<article><para><title>x</title></para></article>", false);
}

}  // namespace
