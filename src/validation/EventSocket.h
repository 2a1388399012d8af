// The local socket that carries validation events to the running program. It lives in
// $XDG_RUNTIME_DIR, or, when that is unset, in a private folder /tmp/arbolet-<uid> (mode
// 0700, owned by the user); the socket itself has mode 0600, and both ends check that
// the peer runs as the same user.
//
// One connection carries one event. Request: "AEV1", the class and the ID (4 bytes
// each), the parameter kind (0 none, 1 text, 2 file path), its length (4 bytes, big
// endian) and its bytes. Answer: "AER1", handled (1 byte), reply set (1 byte), the reply's
// length (4 bytes, big endian) and its bytes.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "validation/ValidationEvents.h"

class QObject;
class QSocketNotifier;

namespace EventSocket {

// The socket's path; empty when no private folder can be had.
String SocketPath();

// Encoding of one event and of its answer (the handled flag and the reply).
String EncodeRequest(const AppleEvent& event);
// Decodes a complete request from the front of data; false while it is incomplete or
// when it is malformed (bad then true).
Boolean DecodeRequest(const String& data, AppleEvent& event, Boolean& bad);
String EncodeAnswer(Boolean handled, const AppleEvent& event);
Boolean DecodeAnswer(const String& data, Boolean& handled, AppleEvent& event, Boolean& bad);

// What the two ends allow a peer. The server and the client read these each time they
// need one, so a test can make them small.
struct Limits {
  // The largest request the server takes (a "vlst" text included); standard input of
  // the command line is held to the same size.
  Int64 maxRequestBytes = 64 * 1024 * 1024;
  // The bytes all unanswered requests together may hold; a connection whose request
  // would pass that is closed.
  Int64 maxPendingBytes = 256 * 1024 * 1024;
  // Open connections at one time; more are closed at once.
  Integer maxConnections = 64;
  // A connection that sends nothing for this long, before its request is complete, is closed.
  Integer idleTimeoutMs = 15000;
  // How long the server waits before it listens again after an error, or accepts again
  // after running out of descriptors.
  Integer retryMs = 500;
  // The largest answer the client takes, and how long it waits for the whole exchange
  // (the program may first finish a validation of its own).
  Int64 maxReplyBytes = 64 * 1024 * 1024;
  Integer clientTimeoutMs = 120000;
};
Limits& CurrentLimits();
// A limit as the messages give it: "64 MB", or bytes when it is not a whole number of MB.
String SizeText(Int64 bytes);

// How an exchange with the running program went.
enum class Outcome {
  kAnswered,   // the event holds the program's reply
  kNoProgram,  // nothing listens at the path: answer in-process
  kFailed,     // a program was there but gave no usable answer (why says what went wrong)
};

// Sends one event to the running program and waits for its answer, within the client
// timeout and the reply cap. Only a complete, well-formed answer that says the event was
// handled and replied to changes the event.
// waiting is called when the program announces that it asks its user a question before
// it answers (once per question window shown).
Outcome Send(const String& socketPath, AppleEvent& event, Boolean& handled, String& why,
             const std::function<void()>& waiting = nullptr);

// Serves the socket on the thread that starts it (the main thread), from its event
// loop. A validation event is answered by a validation job of its own (the verdict is
// found on the job's thread, beside any other validation, and sent once the job ends);
// other events are handled on the main thread, through HandleAppleEvent. A connection
// that closes before its answer stops its job, and so does Stop.
// A connection is closed when it idles, sends a malformed or oversize request, or would
// take the pending requests over their cap; new connections are closed at once while
// there are too many or no descriptor is left, and the server listens again when its
// socket fails or is taken away.
class EventServer {
 public:
  EventServer();
  ~EventServer();
  EventServer(const EventServer&) = delete;
  EventServer& operator=(const EventServer&) = delete;

  // Listens on path (SocketPath() when empty). False when another program serves it
  // already or the socket cannot be made.
  Boolean Start(const String& path = String());
  void Stop();
  Boolean Listening() const;
  const String& Path() const { return path_; }
  // The events answered so far.
  Integer EventsAnswered() const { return answered_; }
  // Connections open now, and the bytes their unanswered requests hold.
  Integer OpenConnections() const;
  Int64 PendingBytes() const;
  // Connections closed without an answer (refused, idle, malformed or over a cap).
  Integer ConnectionsDropped() const { return dropped_; }
  // Checks the listening socket is still the one at the path and listens again when not
  // (also done after every error; the program may call it from a timer).
  void CheckListening();

 private:
  struct Connection;
  Boolean Listen();
  void CloseListener();
  void Accept();
  void PauseAccepting();
  Boolean Alive(int fd, UInt64 id) const;
  void Receive(int fd);
  void Serve(int fd);
  // Sends the answer to the event, when the connection is still the same one.
  void Answer(int fd, UInt64 id, Boolean handled, const AppleEvent& event);
  void Flush(int fd);
  void Drop(int fd, Boolean answered);

  std::unique_ptr<QObject> context_;
  QSocketNotifier* acceptNotifier_ = nullptr;
  int listenFd_ = -1;
  UInt64 socketInode_ = 0;
  int spareFd_ = -1;
  std::map<int, std::unique_ptr<Connection>> connections_;
  String path_;
  Integer answered_ = 0;
  Integer dropped_ = 0;
  UInt64 connectionsMade_ = 0;
  // Jobs that end after the server has gone deliver nothing: they hold this weakly.
  std::shared_ptr<int> life_;
};

}  // namespace EventSocket
