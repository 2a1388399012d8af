/*
 * Tests HTTPSocket against a small local TCP server that sends a fixed reply and records each
 * request line. Get and GetAfter return at once and finish later through the event loop, so each
 * test runs WaitFor until a callback has fired. It then checks what the page callback captured and
 * what the server received. The tests cover later delivery, HTTP error statuses arriving as
 * ordinary pages, a refused connection reported as an error code, and a newer request dropping a
 * pending or put-off one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "GuiTestSupport.h"
#include "platform/gui/HTTPSocket.h"

namespace {

// A one-page web server on 127.0.0.1 that answers every request with the
// reply given and records the request lines.
class LocalServer {
 public:
  // Port 0 lets the system pick a free port, which Url reads back.
  explicit LocalServer(QByteArray reply) : reply_(std::move(reply)) {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      // Drains every pending connection in one signal, since several may queue before the slot
      // runs; each socket's handler is tied to that socket.
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
          buffer_ += s->readAll();
          // Waits for the blank line that ends the headers; any request body is not read.
          if (!buffer_.contains("\r\n\r\n")) return;
          // Records only the request line, such as "GET /arbolet/version.txt HTTP/1.1".
          requests.push_back(buffer_.left(buffer_.indexOf("\r\n")).toStdString());
          buffer_.clear();
          if (hold) return;  // never answers
          s->write(reply_);
          // Closing after the reply agrees with the Connection: close header the tests' replies
          // carry.
          s->disconnectFromHost();
        });
      }
    });
  }
  String Url(const char* path) const {
    return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
  }
  std::vector<String> requests;
  // When set, requests are still recorded, but the connection stays open with no reply, so the
  // client stays in flight.
  bool hold = false;

 private:
  QTcpServer server_;
  QByteArray reply_;
  QByteArray buffer_;
};

// Runs the event loop until done() or a generous limit.
template <class F>
void WaitFor(F done) {
  QEventLoop loop;
  QTimer poll, limit;
  // A nested loop polls done() every 5 ms while the sockets run. The 10 s limit ends the loop even
  // if done() never holds, and the test's expectations then fail.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  poll.start(5);
  limit.start(10000);
  loop.exec();
}

struct Page {
  int count = 0;
  String url, content, contentType;
  Integer status = 0;
};

// The page callback copies the url, status, body and content type and counts calls; errors, when
// given, collects each error code. Both lambdas hold references, so page and errors must outlive
// the socket's callbacks.
Ref<HTTPSocket> Socket(Page& page, std::vector<Integer>* errors = nullptr) {
  Ref<HTTPSocket> s = New<HTTPSocket>();
  s->onPageReceived = [&page](const String& url, Integer status, const Ref<InternetHeaders>& h,
                              const String& c) {
    ++page.count;
    page.url = url;
    page.status = status;
    page.content = c;
    page.contentType = h->Value("content-type");
  };
  if (errors) s->onError = [errors](Integer code) { errors->push_back(code); };
  return s;
}

TEST(HTTPSocket, PageArrivesLaterFromTheEventLoop) {
  guitest::App();
  LocalServer server(
      "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 4\r\nConnection: close\r\n\r\n2.41");
  Page page;
  Ref<HTTPSocket> s = Socket(page);
  String url = server.Url("/arbolet/version.txt");
  s->Get(url);
  EXPECT_EQ(page.count, 0);  // Get returns at once
  EXPECT_TRUE(s->IsBusy());
  WaitFor([&] { return page.count > 0; });
  EXPECT_EQ(page.count, 1);
  EXPECT_EQ(page.url, url);
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.content, "2.41");
  EXPECT_EQ(page.contentType, "text/plain");
  // Once the page is delivered, the socket is no longer busy.
  EXPECT_FALSE(s->IsBusy());
  ASSERT_EQ(server.requests.size(), 1u);
  EXPECT_EQ(server.requests[0], "GET /arbolet/version.txt HTTP/1.1");
}

TEST(HTTPSocket, ErrorPagesArePagesAndRefusedConnectionsAreErrors) {
  guitest::App();
  LocalServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
  Page page;
  std::vector<Integer> errors;
  Ref<HTTPSocket> s = Socket(page, &errors);
  s->Get(server.Url("/missing"));
  WaitFor([&] { return page.count > 0; });
  EXPECT_EQ(page.status, 404);
  EXPECT_EQ(page.content, "not found");

  // A port nobody listens on.
  QTcpServer closed;
  // Listening and then closing yields a port that was just free, so connecting there is refused.
  closed.listen(QHostAddress::LocalHost, 0);
  quint16 port = closed.serverPort();
  closed.close();
  s->Get("http://127.0.0.1:" + std::to_string(port) + "/");
  WaitFor([&] { return !errors.empty(); });
  // The refusal reaches onError as code 102 and produces no page.
  EXPECT_EQ(errors, (std::vector<Integer>{102}));
  // The count stays at 1 from the 404 page.
  EXPECT_EQ(page.count, 1);
}

TEST(HTTPSocket, ANewGetDropsThePendingOne) {
  guitest::App();
  LocalServer slow("");
  // slow records the first request but never answers, so that request stays pending.
  slow.hold = true;
  LocalServer fast("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\n2.5");
  Page page;
  Ref<HTTPSocket> s = Socket(page);
  s->Get(slow.Url("/first"));
  // Waiting until slow has the request ensures the first Get really went out before the second
  // replaces it.
  WaitFor([&] { return !slow.requests.empty(); });
  s->Get(fast.Url("/second"));
  WaitFor([&] { return page.count > 0; });
  // Only the second page arrives; the dropped first request never calls back.
  EXPECT_EQ(page.count, 1);
  EXPECT_EQ(page.content, "2.5");
  EXPECT_EQ(page.url, fast.Url("/second"));
}

TEST(HTTPSocket, ARequestPutOffStartsWhenItsTimeComesUnlessDropped) {
  guitest::App();
  LocalServer server("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\n2.5");
  Page page;
  Ref<HTTPSocket> s = Socket(page);
  // Dropped while it waits: nothing goes out, no event.
  s->GetAfter(server.Url("/dropped"), 0);
  // Even with a delay of 0, the request waits for the event loop, so the socket is busy before
  // anything is sent.
  EXPECT_TRUE(s->IsBusy());
  s->Disconnect();
  EXPECT_FALSE(s->IsBusy());
  // Replaced while it waits by one put off in turn.
  s->GetAfter(server.Url("/replaced"), 0);
  // The second put-off request replaces the first before either runs, so the server logs only
  // /later.
  s->GetAfter(server.Url("/later"), 0);
  WaitFor([&] { return page.count > 0; });
  EXPECT_EQ(page.count, 1);
  EXPECT_EQ(page.url, server.Url("/later"));
  EXPECT_EQ(server.requests, (std::vector<String>{"GET /later HTTP/1.1"}));
  EXPECT_FALSE(s->IsBusy());
}

}  // namespace
