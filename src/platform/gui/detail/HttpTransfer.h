// The HTTP transfers behind HTTPSocket. They are made by a module of their own
// (libarbolet-http.so, src/platform/net), which the program loads when it first makes a
// request: a start, which makes none, maps no network or TLS library.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace gui::http {

using Headers = std::vector<std::pair<std::string, std::string>>;

// How a transfer ended: a reply (status > 0, its HTTP status, with its headers and body,
// error pages included), or a failure without one (failure: HTTPSocket::LastErrorCode's codes).
struct Reply {
  int status = 0;
  int failure = 0;
  Headers headers;
  std::string body;
};

// A request under way. Deleting it drops the request: no reply follows.
class Transfer {
 public:
  virtual ~Transfer() = default;
};

// The network access of one client: its transfers go through it, and it outlives them.
class Session {
 public:
  virtual ~Session() = default;
  // Starts a GET of url in the calling thread's event loop (timeoutMs 0: the desktop's time
  // limit). done is called once, from that loop, unless the transfer is deleted first; it
  // may delete the transfer.
  virtual Transfer* Start(const std::string& url, const Headers& headers, int timeoutMs,
                          std::function<void(Reply)> done) = 0;
};

// The module's function that makes a session.
using NewSessionFunction = Session* (*)();

// The module's file and the name of its function.
inline constexpr char kModuleFile[] = "libarbolet-http.so";
inline constexpr char kNewSessionSymbol[] = "ArboletHttpSession";

}  // namespace gui::http

// The folder where a test program finds the module: the build folder, which the tests'
// programs name (tests/HttpModuleFolder.cpp) since they stand away from it. The program itself
// defines none, and looks only beside itself and where an installation puts the module.
extern "C" const char* ArboletHttpModuleFolderForTests() __attribute__((weak));
