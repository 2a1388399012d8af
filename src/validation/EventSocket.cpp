#include "validation/EventSocket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "validation/ValidationHost.h"

namespace EventSocket {

namespace {

const char kRequestMagic[] = "AEV1";
const char kAnswerMagic[] = "AER1";
const char kSocketName[] = "arbolet-events.sock";
constexpr std::size_t kRequestHead = 4 + 4 + 4 + 1 + 4;
constexpr std::size_t kAnswerHead = 4 + 1 + 1 + 4;

void PutU32(String& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

std::uint32_t GetU32(const String& data, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(data[at + i]);
  return v;
}

// A four-character code: cut or padded with blanks to four bytes.
String Code(const String& text) {
  String code = text.substr(0, 4);
  code.resize(4, ' ');
  return code;
}

String Uncode(const String& code) {
  const std::size_t end = code.find_last_not_of(' ');
  return end == String::npos ? String() : code.substr(0, end + 1);
}

Boolean Refuse(Boolean& bad) {
  bad = true;
  return false;
}

// Connects a new socket to path; -1 when nothing listens there.
int ConnectTo(const String& path) {
  if (path.empty() || path.size() >= sizeof(sockaddr_un::sun_path)) return -1;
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

Boolean PeerIsMe(int fd) {
  struct ucred cred;
  socklen_t length = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == ::getuid();
}

Boolean PrivateFolder(const String& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 077) == 0;
}

Boolean WriteAll(int fd, const String& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

String SocketPath() {
  String folder;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  if (runtime && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
    folder = runtime;
  } else {
    folder = "/tmp/arbolet-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return String();
    // A folder someone else made, or one others may write into, is not used.
    if (!PrivateFolder(folder)) return String();
  }
  String path = folder + "/" + kSocketName;
  if (path.size() >= sizeof(sockaddr_un::sun_path)) return String();
  return path;
}

String EncodeRequest(const AppleEvent& event) {
  String out = kRequestMagic;
  out += Code(event.EventClass);
  out += Code(event.EventID);
  String param;
  char kind = 0;
  if (event.HasTextParam) {
    kind = 1;
    param = event.TextParam;
  } else if (event.FileParam) {
    kind = 2;
    param = event.FileParam->NativePath();
  }
  out += kind;
  PutU32(out, static_cast<std::uint32_t>(param.size()));
  return out + param;
}

Boolean DecodeRequest(const String& data, AppleEvent& event, Boolean& bad) {
  bad = false;
  if (data.size() >= 4 && data.compare(0, 4, kRequestMagic) != 0) return Refuse(bad);
  if (data.size() < kRequestHead) return false;
  const std::uint32_t length = GetU32(data, 13);
  const char kind = data[12];
  if (length > kMaxRequestBytes || kind < 0 || kind > 2) return Refuse(bad);
  if (data.size() < kRequestHead + length) return false;
  event.EventClass = Uncode(data.substr(4, 4));
  event.EventID = Uncode(data.substr(8, 4));
  const String param = data.substr(kRequestHead, length);
  event.HasTextParam = kind == 1;
  event.TextParam = kind == 1 ? param : String();
  event.FileParam = kind == 2 && !param.empty() && param[0] == '/' && param.find('\0') == String::npos
                        ? New<FolderItem>(param)
                        : nullptr;
  return true;
}

String EncodeAnswer(Boolean handled, const AppleEvent& event) {
  String out = kAnswerMagic;
  out += static_cast<char>(handled ? 1 : 0);
  out += static_cast<char>(event.ReplySet ? 1 : 0);
  PutU32(out, static_cast<std::uint32_t>(event.ReplyString.size()));
  return out + event.ReplyString;
}

Boolean DecodeAnswer(const String& data, Boolean& handled, AppleEvent& event, Boolean& bad) {
  bad = false;
  if (data.size() >= 4 && data.compare(0, 4, kAnswerMagic) != 0) return Refuse(bad);
  if (data.size() < kAnswerHead) return false;
  const std::uint32_t length = GetU32(data, 6);
  if (data.size() < kAnswerHead + length) return false;
  handled = data[4] != 0;
  event.ReplySet = data[5] != 0;
  event.ReplyString = data.substr(kAnswerHead, length);
  return true;
}

Boolean Send(const String& socketPath, AppleEvent& event, Boolean& handled) {
  const int fd = ConnectTo(socketPath);
  if (fd < 0) return false;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (!PeerIsMe(fd) || !WriteAll(fd, EncodeRequest(event))) return false;

  String received;
  char buffer[65536];
  AppleEvent answer;
  for (;;) {
    Boolean bad = false;
    if (DecodeAnswer(received, handled, answer, bad)) break;
    if (bad) return false;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    received.append(buffer, static_cast<std::size_t>(n));
  }
  event.ReplySet = answer.ReplySet;
  event.ReplyString = answer.ReplyString;
  return true;
}

// ---- The server ----------------------------------------------------------------------

struct EventServer::Connection {
  QPointer<QLocalSocket> socket;
  String buffer;
  Boolean done = false;
};

EventServer::EventServer() = default;

EventServer::~EventServer() { Stop(); }

Boolean EventServer::Start(const String& path) {
  Stop();
  path_ = path.empty() ? SocketPath() : path;
  if (path_.empty()) return false;
  server_ = new QLocalServer();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // A live program keeps its socket; one left by a program that ended is taken over.
  if (const int fd = ConnectTo(path_); fd >= 0) {
    ::close(fd);
    return false;
  }
  const QString name = QString::fromStdString(path_);
  QLocalServer::removeServer(name);
  if (!server_->listen(name)) {
    delete server_;
    server_ = nullptr;
    return false;
  }
  ::chmod(path_.c_str(), 0600);
  QObject::connect(server_, &QLocalServer::newConnection, server_, [this] { Accept(); });
  return true;
}

void EventServer::Stop() {
  if (!server_) return;
  server_->close();
  delete server_;
  server_ = nullptr;
}

Boolean EventServer::Listening() const { return server_ && server_->isListening(); }

void EventServer::Accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    if (!PeerIsMe(static_cast<int>(socket->socketDescriptor()))) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    auto connection = std::make_shared<Connection>();
    connection->socket = socket;
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, connection] {
      if (!connection->socket) return;
      const QByteArray bytes = connection->socket->readAll();
      connection->buffer.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
      Serve(connection);
    });
    if (socket->bytesAvailable() > 0) emit socket->readyRead();
  }
}

void EventServer::Serve(const std::shared_ptr<Connection>& connection) {
  if (connection->done || !connection->socket) return;
  Ref<AppleEvent> event = New<AppleEvent>();
  Boolean bad = false;
  if (!DecodeRequest(connection->buffer, *event, bad)) {
    if (bad || connection->buffer.size() > static_cast<std::size_t>(kMaxRequestBytes) + kRequestHead) {
      connection->done = true;
      connection->socket->abort();
    }
    return;
  }
  // An event waits while a validation runs (one may be asking a question right now).
  if (ValidationGuard::Busy()) {
    QTimer::singleShot(25, connection->socket.data(), [this, connection] { Serve(connection); });
    return;
  }
  connection->done = true;
  const Boolean handled = ValidationEvents::HandleAppleEvent(event, event->EventClass, event->EventID);
  ++answered_;
  if (!connection->socket) return;
  const String answer = EncodeAnswer(handled, *event);
  connection->socket->write(answer.data(), static_cast<qint64>(answer.size()));
  connection->socket->disconnectFromServer();
}

}  // namespace EventSocket
