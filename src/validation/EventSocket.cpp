/*
 * Holds the client end of the event socket and the wire format that both ends share. A request is
 * "AEV1", a four-byte event class, a four-byte event ID, a kind byte (0 none, 1 text, 2 file
 * path), a big-endian length and the parameter. An answer is "AER1", a handled byte, a reply-set
 * byte, a length and the reply text. Send connects, checks that the peer is the same user, writes
 * the request, then reads waiting notices and the answer against one deadline, and returns only
 * once the program has closed the connection. Both ends read their limits from CurrentLimits.
 */
#include "validation/EventSocket.h"
#include "validation/EventSocketWire.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>


namespace EventSocket {

namespace Wire {

// Reads four bytes as a big-endian number, so bytes 00 00 01 02 give 258; the caller must make
// sure that at + 4 is within data.
std::uint32_t GetU32(const String& data, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(data[at + i]);
  return v;
}

sockaddr_un AddressOf(const String& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The copy includes the terminating NUL, so every caller first checks that the path is shorter
  // than sun_path.
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

int ConnectTo(const String& path, Boolean& busy) {
  busy = false;
  if (path.empty() || path.size() >= sizeof(sockaddr_un::sun_path)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  sockaddr_un address = AddressOf(path);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // On a non-blocking Unix socket, EAGAIN means a listener exists but its backlog is full; any
    // other failure counts as no program at all.
    busy = errno == EAGAIN;
    ::close(fd);
    return -1;
  }
  return fd;
}

Boolean PeerIsMe(int fd) {
  struct ucred cred;
  socklen_t length = sizeof cred;
  // SO_PEERCRED gives the credentials the peer had when it connected; anything other than this
  // process's uid is refused.
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == ::getuid();
}

}  // namespace Wire

using namespace Wire;

namespace {

const char kRequestMagic[] = "AEV1";
const char kAnswerMagic[] = "AER1";
const char kSocketName[] = "arbolet-events.sock";
// Ten bytes: the magic, the handled flag, the reply-set flag and the reply length.
constexpr std::size_t kAnswerHead = 4 + 1 + 1 + 4;

void PutU32(String& out, std::uint32_t v) {
  // Most significant byte first, to match GetU32: 258 is written as 00 00 01 02.
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// A four-character code: cut or padded with blanks to four bytes.
String Code(const String& text) {
  // "ab" becomes "ab  ", and Uncode turns it back into "ab"; blanks at the end of a code given to
  // Code are lost on the way.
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

Boolean PrivateFolder(const String& path) {
  struct stat st;
  // lstat does not follow a symbolic link, and a mode with any group or other permission bit set
  // is rejected.
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 077) == 0;
}

using Clock = std::chrono::steady_clock;

// Waits until fd is ready for events or the deadline passes; false on the deadline.
Boolean WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    // Each poll waits at most one second, so the deadline is checked again after every wakeup or
    // EINTR.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return true;  // the next call reports the error
  }
}

// Sends all of data before the deadline; false (timedOut set on the deadline) otherwise.
Boolean WriteAll(int fd, const String& data, Clock::time_point deadline, Boolean& timedOut) {
  timedOut = false;
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // Sets timedOut and returns false in one expression.
      if (!WaitFor(fd, POLLOUT, deadline)) return !(timedOut = true);
      continue;
    }
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

enum class ReadResult { kRead, kEnded, kTimedOut };

// Appends to received what fd has, waiting for it until the deadline: kRead when bytes came,
// kEnded when the peer closed the connection or it failed.
ReadResult ReadSome(int fd, String& received, Clock::time_point deadline) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // WaitFor is also true after a poll error, so that the next recv reports the error itself.
      if (WaitFor(fd, POLLIN, deadline)) continue;
      return ReadResult::kTimedOut;
    }
    // Zero means an orderly close by the peer; a negative value here is any error other than EINTR
    // or EAGAIN.
    if (n <= 0) return ReadResult::kEnded;
    received.append(buffer, static_cast<std::size_t>(n));
    return ReadResult::kRead;
  }
}

}  // namespace

String SizeText(Int64 bytes) {
  constexpr Int64 kMB = 1024 * 1024;
  // 2097152 gives "2 MB" and 1500000 gives "1500000 bytes"; zero gives "0 MB".
  return bytes % kMB == 0 ? std::to_string(bytes / kMB) + " MB" : std::to_string(bytes) + " bytes";
}

Limits& CurrentLimits() {
  // A single instance for the process, shared by client and server code; changes made through the
  // reference apply to every later call.
  static Limits limits;
  return limits;
}

String SocketPath() {
  String folder;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  // The runtime folder is used only when it is an absolute path to an existing directory.
  if (runtime && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
    folder = runtime;
  } else {
    folder = "/tmp/arbolet-" + std::to_string(::getuid());
    // An existing folder is accepted here and then checked for owner and permissions below.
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
  // A text parameter takes precedence over a file; with neither, the kind is 0 and the length is
  // 0.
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
  // Fewer than four bytes cannot be judged yet, so false without bad means "read more", which
  // Receive relies on.
  if (data.size() >= 4 && data.compare(0, 4, kRequestMagic) != 0) return Refuse(bad);
  if (data.size() < kRequestHead) return false;
  const std::uint32_t length = GetU32(data, 13);
  const char kind = data[12];
  // The length and kind are checked as soon as the head is in, so an oversized request is refused
  // before its body arrives.
  if (length > CurrentLimits().maxRequestBytes || kind < 0 || kind > 2) return Refuse(bad);
  if (data.size() < kRequestHead + length) return false;
  event.EventClass = Uncode(data.substr(4, 4));
  event.EventID = Uncode(data.substr(8, 4));
  const String param = data.substr(kRequestHead, length);
  event.HasTextParam = kind == 1;
  event.TextParam = kind == 1 ? param : String();
  // Only an absolute path with no NUL becomes a file; any other kind-2 parameter is decoded with
  // no file.
  event.FileParam = kind == 2 && !param.empty() && param[0] == '/' && param.find('\0') == String::npos
                        ? New<FileRef>(param)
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
  const auto flag = [](char c) { return c == 0 || c == 1; };
  // The two flag bytes must be exactly 0 or 1.
  if (length > CurrentLimits().maxReplyBytes || !flag(data[4]) || !flag(data[5])) return Refuse(bad);
  if (data.size() < kAnswerHead + length) return false;
  handled = data[4] != 0;
  event.ReplySet = data[5] != 0;
  event.ReplyString = data.substr(kAnswerHead, length);
  return true;
}

Outcome Send(const String& socketPath, AppleEvent& event, Boolean& handled, String& why,
             const std::function<void()>& waiting) {
  const Limits& limits = CurrentLimits();
  // This single deadline bounds the write and every read, including the wait for the final close.
  const auto deadline = Clock::now() + std::chrono::milliseconds(limits.clientTimeoutMs);
  Boolean busy = false;
  const int fd = ConnectTo(socketPath, busy);
  if (fd < 0) {
    if (!busy) return Outcome::kNoProgram;
    why = "the running program takes no more connections now";
    return Outcome::kFailed;
  }
  // Closes the socket on every return below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (!PeerIsMe(fd)) {
    why = "the socket is served by another user";
    return Outcome::kFailed;
  }
  // A timeout of 30000 ms gives "30.000000", which is cut to "30.00".
  const String timeout = "the running program did not answer within " +
                         std::to_string(limits.clientTimeoutMs / 1000.0).substr(0, 5) + " s";
  Boolean timedOut = false;
  if (!WriteAll(fd, EncodeRequest(event), deadline, timedOut)) {
    why = timedOut ? timeout : "the running program closed the connection before taking the request";
    return Outcome::kFailed;
  }

  String received;
  AppleEvent answer;
  for (;;) {
    // Each four-byte notice that comes before the answer is removed and reported once through
    // waiting.
    while (received.size() >= 4 && received.compare(0, 4, kWaitingMagic) == 0) {
      received.erase(0, 4);
      if (waiting) waiting();
    }
    // Part of a notice so far: more is read before the answer is looked at.
    const Boolean partialNotice = received.size() < 4 && received.compare(0, received.size(), kWaitingMagic,
                                                                           received.size()) == 0;
    Boolean bad = false;
    // False without bad means the answer is not whole yet.
    if (!partialNotice && DecodeAnswer(received, handled, answer, bad)) break;
    if (!partialNotice && bad) {
      // An answer announced as larger than the limit gets its own message; every other refusal is
      // reported as malformed.
      why = received.size() >= kAnswerHead && received.compare(0, 4, kAnswerMagic) == 0 &&
                    GetU32(received, 6) > limits.maxReplyBytes
                ? "the running program announced an answer larger than " + SizeText(limits.maxReplyBytes)
                : String("the running program's answer is malformed");
      return Outcome::kFailed;
    }
    const ReadResult read = ReadSome(fd, received, deadline);
    if (read == ReadResult::kTimedOut) {
      why = timeout;
      return Outcome::kFailed;
    }
    if (read == ReadResult::kEnded) {
      why = received.empty() ? "the running program closed the connection without an answer"
                             : "the running program's answer broke off";
      return Outcome::kFailed;
    }
  }
  // The program closes the connection after its answer; anything more is not ours.
  for (;;) {
    // Once the answer is decoded, any further byte makes the size differ from the answer, and the
    // exchange fails.
    if (received.size() != kAnswerHead + answer.ReplyString.size()) {
      why = "the running program's answer is malformed";
      return Outcome::kFailed;
    }
    const ReadResult read = ReadSome(fd, received, deadline);
    if (read == ReadResult::kTimedOut) {
      why = timeout;
      return Outcome::kFailed;
    }
    if (read == ReadResult::kEnded) break;
  }
  // Only the reply fields are copied back into the caller's event.
  event.ReplySet = answer.ReplySet;
  event.ReplyString = answer.ReplyString;
  return Outcome::kAnswered;
}

}  // namespace EventSocket
