// The server end of the event socket: it serves the running program's event loop, so
// it stands on the GUI toolkit (the client, in EventSocket.cpp, does not). A validation
// event is answered by a validation job: decoded here, validated on the job's thread, and
// its answer sent from here once the job has ended.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include "platform/gui/Dialogs.h"
#include "platform/runtime/StrComp.h"
#include "validation/EventSocket.h"
#include "validation/EventSocketWire.h"
#include "validation/ValidationHost.h"
#include "validation/ValidationJob.h"

namespace EventSocket {

using namespace Wire;

struct EventServer::Connection {
  int fd = -1;
  UInt64 id = 0;  // a descriptor is reused after a close: callbacks check the id
  QSocketNotifier* reader = nullptr;
  QSocketNotifier* writer = nullptr;
  QTimer* idle = nullptr;
  String request;
  Boolean complete = false;  // the request was read whole: no more input is taken
  String answer;
  std::size_t sent = 0;
  // The validation job answering the request, until it has.
  std::shared_ptr<ValidationJob> job;
};

EventServer::EventServer() : life_(std::make_shared<int>(0)) {}

EventServer::~EventServer() { Stop(); }

Boolean EventServer::Start(const String& path) {
  Stop();
  path_ = path.empty() ? SocketPath() : path;
  if (path_.empty() || path_.size() >= sizeof(sockaddr_un::sun_path)) return false;
  // A live program keeps its socket (a busy one too); one left by a program that ended
  // is taken over.
  Boolean busy = false;
  if (const int fd = ConnectTo(path_, busy); fd >= 0 || busy) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  context_ = std::make_unique<QObject>();
  // A descriptor held in reserve: given up for a moment to refuse a connection when
  // every other one is taken.
  spareFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (!Listen()) {
    Stop();
    return false;
  }
  auto* check = new QTimer(context_.get());
  QObject::connect(check, &QTimer::timeout, context_.get(), [this] { CheckListening(); });
  check->start(std::max(CurrentLimits().retryMs, 1) * 10);
  return true;
}

Boolean EventServer::Listen() {
  CloseListener();
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  ::unlink(path_.c_str());
  sockaddr_un address = AddressOf(path_);
  struct stat st;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(path_.c_str(), 0600) != 0 || ::listen(fd, 128) != 0 || ::stat(path_.c_str(), &st) != 0) {
    ::close(fd);
    return false;
  }
  listenFd_ = fd;
  socketInode_ = static_cast<UInt64>(st.st_ino);
  acceptNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, context_.get());
  QObject::connect(acceptNotifier_, &QSocketNotifier::activated, context_.get(), [this] { Accept(); });
  return true;
}

void EventServer::CloseListener() {
  delete acceptNotifier_;
  acceptNotifier_ = nullptr;
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
}

void EventServer::Stop() {
  while (!connections_.empty()) Drop(connections_.begin()->first, true);
  if (listenFd_ >= 0) {
    // The socket file goes only when it is still ours.
    struct stat st;
    if (::stat(path_.c_str(), &st) == 0 && static_cast<UInt64>(st.st_ino) == socketInode_)
      ::unlink(path_.c_str());
  }
  CloseListener();
  context_.reset();
  if (spareFd_ >= 0) ::close(spareFd_);
  spareFd_ = -1;
}

Boolean EventServer::Listening() const { return listenFd_ >= 0; }

Integer EventServer::OpenConnections() const { return static_cast<Integer>(connections_.size()); }

Int64 EventServer::PendingBytes() const {
  Int64 total = 0;
  for (const auto& [fd, connection] : connections_) total += static_cast<Int64>(connection->request.size());
  return total;
}

void EventServer::CheckListening() {
  if (!context_) return;
  struct stat st;
  if (listenFd_ >= 0 && ::stat(path_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) &&
      static_cast<UInt64>(st.st_ino) == socketInode_)
    return;
  // The socket file was removed or replaced, or the listener failed. Another program
  // that serves the path now keeps it; otherwise this one listens again.
  Boolean busy = false;
  if (const int fd = ConnectTo(path_, busy); fd >= 0 || busy) {
    if (fd >= 0) ::close(fd);
    CloseListener();
    return;
  }
  if (!Listen())
    QTimer::singleShot(std::max(CurrentLimits().retryMs, 1), context_.get(), [this] { CheckListening(); });
}

void EventServer::PauseAccepting() {
  if (!acceptNotifier_) return;
  acceptNotifier_->setEnabled(false);
  QTimer::singleShot(std::max(CurrentLimits().retryMs, 1), context_.get(), [this] {
    if (acceptNotifier_) acceptNotifier_->setEnabled(true);
  });
}

void EventServer::Accept() {
  for (;;) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EAGAIN) return;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // No descriptor for the connection: refuse it with the reserve one, so that the
        // client hears at once and answers in-process; pause when even that fails.
        if (spareFd_ >= 0) {
          ::close(spareFd_);
          const int refused = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
          if (refused >= 0) {
            ::close(refused);
            ++dropped_;
          }
          spareFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
          if (refused >= 0 && spareFd_ >= 0) continue;
        }
        PauseAccepting();
        return;
      }
      // The listening socket itself failed: make a new one after a pause.
      CloseListener();
      QTimer::singleShot(std::max(CurrentLimits().retryMs, 1), context_.get(), [this] { CheckListening(); });
      return;
    }
    if (!PeerIsMe(fd) || static_cast<Integer>(connections_.size()) >= CurrentLimits().maxConnections) {
      ::close(fd);
      ++dropped_;
      continue;
    }
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    const UInt64 id = connection->id = ++connectionsMade_;
    connection->reader = new QSocketNotifier(fd, QSocketNotifier::Read, context_.get());
    QObject::connect(connection->reader, &QSocketNotifier::activated, context_.get(), [this, fd, id] {
      if (Alive(fd, id)) Receive(fd);
    });
    connection->idle = new QTimer(context_.get());
    connection->idle->setSingleShot(true);
    QObject::connect(connection->idle, &QTimer::timeout, context_.get(), [this, fd, id] {
      if (Alive(fd, id)) Drop(fd, false);
    });
    connection->idle->start(std::max(CurrentLimits().idleTimeoutMs, 1));
    connections_[fd] = std::move(connection);
  }
}

Boolean EventServer::Alive(int fd, UInt64 id) const {
  const auto it = connections_.find(fd);
  return it != connections_.end() && it->second->id == id;
}

void EventServer::Receive(int fd) {
  auto it = connections_.find(fd);
  if (it == connections_.end()) return;
  Connection& c = *it->second;
  const Limits& limits = CurrentLimits();
  char buffer[65536];
  if (c.complete) {
    // The request is in hand and no more input is taken: the reader stays on only to see
    // the client go, which drops the connection (and stops its job).
    ssize_t n;
    do n = ::recv(fd, buffer, sizeof buffer, 0);
    while (n < 0 && errno == EINTR);
    if (n > 0 || (n < 0 && errno == EAGAIN)) return;
    pollfd gone{fd, 0, 0};
    if (n < 0 || (::poll(&gone, 1, 0) == 1 && (gone.revents & (POLLHUP | POLLERR)) != 0)) {
      Drop(fd, false);
      return;
    }
    // Only the client's sending side closed: it still waits for the answer.
    c.reader->setEnabled(false);
    return;
  }
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    if (n <= 0) {
      // The client went away (or broke) before its request was whole.
      Drop(fd, false);
      return;
    }
    const Int64 size = static_cast<Int64>(c.request.size()) + n;
    if (size > limits.maxRequestBytes + static_cast<Int64>(kRequestHead) ||
        PendingBytes() + n > limits.maxPendingBytes) {
      Drop(fd, false);
      return;
    }
    c.request.append(buffer, static_cast<std::size_t>(n));
    c.idle->start(std::max(limits.idleTimeoutMs, 1));
    // Only the head is checked here; the whole request is decoded once, when served.
    Boolean bad = false;
    AppleEvent probe;
    DecodeRequest(c.request.substr(0, kRequestHead), probe, bad);
    if (bad) {
      Drop(fd, false);
      return;
    }
    if (c.request.size() >= kRequestHead) {
      if (c.request.size() >= kRequestHead + GetU32(c.request, 13)) {
        c.complete = true;
        c.idle->stop();
        Serve(fd);
        return;
      }
    }
  }
}

namespace {

// The title of a request's questions (no window is theirs): the file asked about, or the text
// the command line read.
String QuestionsTitle(const AppleEvent& event) {
  if (StrComp(event.EventID, "vlst", 1) == 0) return "arbolet --validate-text";
  Ref<FileRef> file = event.FileRefParam("----");
  if (!file && StrComp(event.EventID, "vlfp", 1) == 0) file = New<FileRef>(event.StringParam("----"));
  return file ? "arbolet --validate " + file->Name() : String();
}

// Tells the client, once per event, that a question is up before its answer comes.
void TellWaiting(int fd, Boolean& told) {
  if (told) return;
  told = true;
  (void)::send(fd, kWaitingMagic, 4, MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace

void EventServer::Serve(int fd) {
  auto it = connections_.find(fd);
  if (it == connections_.end()) return;
  Connection& c = *it->second;
  Ref<AppleEvent> event = New<AppleEvent>();
  Boolean bad = false;
  const Boolean decoded = DecodeRequest(c.request, *event, bad);
  String().swap(c.request);
  if (!decoded) {
    Drop(fd, false);
    return;
  }
  const UInt64 id = c.id;
  if (ValidationEvents::IsValidationEvent(event->EventClass)) {
    // Validated on the job's thread; the main thread only hears its questions and its end.
    const std::weak_ptr<int> life = life_;
    c.job = ValidationJob::Start(
        [this, fd, id, life, event](std::stop_token) -> ValidationJob::Delivery {
          ValidationEvents::AnswerValidationEvent(event, event->EventID);
          return [this, fd, id, life, event] {
            if (life.expired()) return;
            Answer(fd, id, true, *event);
          };
        },
        QuestionsTitle(*event));
    c.job->onQuestion = [this, fd, id, life, told = false]() mutable {
      if (!life.expired() && Alive(fd, id)) TellWaiting(fd, told);
    };
    return;
  }
  // Other events (the preferences, documents handed over) are the main thread's. A question
  // asked while one is handled is announced to the client first.
  Boolean handled = false;
  {
    Boolean told = false;
    const DialogTeller announcer([this, fd, id, &told] {
      if (Alive(fd, id)) TellWaiting(fd, told);
    });
    handled = ValidationEvents::HandleAppleEvent(event, event->EventClass, event->EventID);
  }
  Answer(fd, id, handled, *event);
}

void EventServer::Answer(int fd, UInt64 id, Boolean handled, const AppleEvent& event) {
  // The connection may have gone meanwhile (a question ran the event loop, or the client
  // left while the job ran): nothing is sent then.
  if (!Alive(fd, id)) return;
  ++answered_;
  Connection& c = *connections_.find(fd)->second;
  c.job = nullptr;
  c.answer = EncodeAnswer(handled, event);
  Flush(fd);
}

void EventServer::Flush(int fd) {
  auto it = connections_.find(fd);
  if (it == connections_.end()) return;
  Connection& c = *it->second;
  while (c.sent < c.answer.size()) {
    const ssize_t n = ::send(fd, c.answer.data() + c.sent, c.answer.size() - c.sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // A client that does not read its answer is dropped when the idle time is up.
      if (!c.writer) {
        c.writer = new QSocketNotifier(fd, QSocketNotifier::Write, context_.get());
        QObject::connect(c.writer, &QSocketNotifier::activated, context_.get(), [this, fd, id = c.id] {
          if (Alive(fd, id)) Flush(fd);
        });
      }
      c.idle->start(std::max(CurrentLimits().idleTimeoutMs, 1));
      return;
    }
    if (n <= 0) break;
    c.sent += static_cast<std::size_t>(n);
  }
  Drop(fd, c.sent == c.answer.size());
}

void EventServer::Drop(int fd, Boolean answered) {
  auto it = connections_.find(fd);
  if (it == connections_.end()) return;
  std::unique_ptr<Connection> c = std::move(it->second);
  connections_.erase(it);
  // Its job is stopped and let go of: it ends by itself, and what it answers is dropped.
  if (c->job) c->job->RequestStop();
  // Deleted later: Drop may run inside one of these objects' own signals.
  for (QObject* object : std::initializer_list<QObject*>{c->reader, c->writer, c->idle})
    if (object) {
      if (auto* notifier = qobject_cast<QSocketNotifier*>(object)) notifier->setEnabled(false);
      if (auto* timer = qobject_cast<QTimer*>(object)) timer->stop();
      object->disconnect();
      object->deleteLater();
    }
  ::close(c->fd);
  if (!answered) ++dropped_;
}

}  // namespace EventSocket
