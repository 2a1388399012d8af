// What the two ends of the event socket share beyond EventSocket.h: the sizes and marks
// of the wire format and the socket calls both make. The client stands without the GUI
// toolkit (the command line links it alone); the server lives in EventServer.cpp.
#pragma once

#include <sys/un.h>

#include <cstddef>
#include <cstdint>

#include "platform/runtime/Types.h"

namespace EventSocket::Wire {

// The bytes of a request before its parameter: magic, class, ID, kind, length.
inline constexpr std::size_t kRequestHead = 4 + 4 + 4 + 1 + 4;
// Sent ahead of the answer when the program asks the person a question while it handles
// the event: the client tells its user where the answer is awaited.
inline constexpr char kWaitingMagic[] = "AEW1";

// A big-endian 32-bit number at data[at..at+3].
std::uint32_t GetU32(const String& data, std::size_t at);
sockaddr_un AddressOf(const String& path);
// Connects a new non-blocking socket to path; -1 when nothing listens there, with
// busy set when a program listens but takes no more connections now.
int ConnectTo(const String& path, Boolean& busy);
// The peer of the connected socket fd runs as this user.
Boolean PeerIsMe(int fd);

}  // namespace EventSocket::Wire
