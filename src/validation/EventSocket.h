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

#include <memory>

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "validation/ValidationEvents.h"

class QLocalServer;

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

// The largest request accepted (a "vlst" text included).
inline constexpr Int64 kMaxRequestBytes = 64 * 1024 * 1024;

// Sends one event to the running program and waits for its answer. False when no
// program answered (none listening, or the connection broke); the event is then
// untouched.
Boolean Send(const String& socketPath, AppleEvent& event, Boolean& handled);

// Serves the socket on the thread that starts it (the main thread), from its event
// loop. Each event is handled when no validation is running, through HandleAppleEvent.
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

 private:
  struct Connection;
  void Accept();
  void Serve(const std::shared_ptr<Connection>& connection);
  QLocalServer* server_ = nullptr;
  String path_;
  Integer answered_ = 0;
};

}  // namespace EventSocket
