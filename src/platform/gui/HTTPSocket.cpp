#include "platform/gui/HTTPSocket.h"

#include <dlfcn.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <strings.h>

#include <algorithm>
#include <memory>
#include <string>

#include <QTimer>

#include "platform/gui/detail/HttpTransfer.h"
#include "platform/gui/detail/QtBridge.h"
#include "platform/runtime/StandardFolders.h"

namespace {

// The folders the transfer module is looked for in: the program's own (the build folder),
// and where an installation puts it beside the program's folder; a test program's, which
// stands elsewhere, names the build folder besides.
std::vector<std::string> ModuleFolders() {
  std::vector<std::string> folders;
  if (const Ref<FileRef> program = SpecialFolder::Executable()) {
    const std::string own = program->NativePath() + "/";
    folders.push_back(own);
#ifdef ARBOLET_HTTP_MODULE_FROM_PROGRAM
    folders.push_back(own + ARBOLET_HTTP_MODULE_FROM_PROGRAM "/");
#endif
  }
  if (ArboletHttpModuleFolderForTests) folders.push_back(std::string(ArboletHttpModuleFolderForTests()) + "/");
  return folders;
}

// The module's function that makes a session, loaded once; null when the module is not there.
gui::http::NewSessionFunction NewSessionFunction() {
  static const gui::http::NewSessionFunction make = []() -> gui::http::NewSessionFunction {
    for (const std::string& folder : ModuleFolders()) {
      void* module = ::dlopen((folder + gui::http::kModuleFile).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
      if (!module) continue;
      if (void* symbol = ::dlsym(module, gui::http::kNewSessionSymbol))
        return reinterpret_cast<gui::http::NewSessionFunction>(symbol);
    }
    return nullptr;
  }();
  return make;
}

}  // namespace

class HTTPSocket::Impl {
 public:
  // Made with the first request; it goes with the socket, after the transfer.
  std::unique_ptr<gui::http::Session> session;
  std::unique_ptr<gui::http::Transfer> transfer;
  // A request that waits to start (GetAfter), and its address.
  QTimer* later = nullptr;
  String laterUrl;
  // A request that could not be made, whose failure is told from the event loop.
  QTimer* failing = nullptr;
  std::vector<std::pair<String, String>> headers;

  ~Impl() {
    Drop();
    delete later;
    delete failing;
    session.reset();
  }
  void Drop() {
    if (later) later->stop();
    if (failing) failing->stop();
    transfer.reset();
  }
};

String InternetHeaders::Name(Integer index) const {
  if (index < 0 || index >= Count()) throw OutOfBoundsException();
  return lines_[static_cast<size_t>(index)].first;
}

String InternetHeaders::Value(Integer index) const {
  if (index < 0 || index >= Count()) throw OutOfBoundsException();
  return lines_[static_cast<size_t>(index)].second;
}

String InternetHeaders::Value(const String& name) const {
  for (const auto& [n, v] : lines_)
    if (n.size() == name.size() && ::strncasecmp(n.data(), name.data(), n.size()) == 0) return v;
  return String();
}

HTTPSocket::HTTPSocket() : impl_(new Impl) {}

HTTPSocket::~HTTPSocket() { delete impl_; }

bool HTTPSocket::IsBusy() const {
  return impl_->transfer || (impl_->later && impl_->later->isActive()) ||
         (impl_->failing && impl_->failing->isActive());
}

void HTTPSocket::Disconnect() { impl_->Drop(); }

void HTTPSocket::SetRequestHeader(const String& name, const String& value) {
  for (auto& [n, v] : impl_->headers)
    if (n == name) {
      v = value;
      return;
    }
  impl_->headers.emplace_back(name, value);
}

void HTTPSocket::GetAfter(const String& url, Integer milliseconds) {
  impl_->Drop();
  lastError_ = 0;
  if (!impl_->later) {
    impl_->later = new QTimer();
    impl_->later->setSingleShot(true);
    // The timer is the socket's own and ends with it: the socket is there when it fires.
    QObject::connect(impl_->later, &QTimer::timeout, [this] { Get(impl_->laterUrl); });
  }
  impl_->laterUrl = url;
  impl_->later->start(std::max(0, milliseconds));
}

void HTTPSocket::Get(const String& url) {
  impl_->Drop();
  lastError_ = 0;
  if (!impl_->session) {
    if (const gui::http::NewSessionFunction make = NewSessionFunction()) impl_->session.reset(make());
  }
  if (!impl_->session) {
    // Without the module no request can be made: a network failure, told as one is.
    if (!impl_->failing) {
      impl_->failing = new QTimer();
      impl_->failing->setSingleShot(true);
      QObject::connect(impl_->failing, &QTimer::timeout, [this] {
        lastError_ = 105;
        Ref<HTTPSocket> keep(this);
        gui::Guard("HTTPSocket.Error", [&] { Event_Error(lastError_); });
      });
    }
    impl_->failing->start(0);
    return;
  }
  gui::http::Headers headers(impl_->headers.begin(), impl_->headers.end());
  impl_->transfer.reset(impl_->session->Start(url, headers, TimeOut > 0 ? TimeOut * 1000 : 0, [this, url](gui::http::Reply reply) {
    // The transfer has ended: it goes once the events are told (they may start another).
    const std::unique_ptr<gui::http::Transfer> ended = std::move(impl_->transfer);
    Ref<HTTPSocket> keep(this);
    if (reply.status > 0) {
      Ref<InternetHeaders> received = New<InternetHeaders>();
      for (const auto& [name, value] : reply.headers) received->AppendHeader(name, value);
      gui::Guard("HTTPSocket.PageReceived", [&] { Event_PageReceived(url, reply.status, received, reply.body); });
      return;
    }
    lastError_ = reply.failure;
    gui::Guard("HTTPSocket.Error", [&] { Event_Error(lastError_); });
  }));
}

void HTTPSocket::Event_PageReceived(const String& url, Integer httpStatus,
                                    const Ref<InternetHeaders>& headers, const String& content) {
  if (onPageReceived) onPageReceived(url, httpStatus, headers, content);
}

void HTTPSocket::Event_Error(Integer code) {
  if (onError) onError(code);
}

namespace System::Network {

namespace {
std::function<bool()>& Hook() {
  static std::function<bool()> hook;
  return hook;
}
}  // namespace

bool IsConnected() {
  if (Hook()) return Hook()();
  // An interface up and running, not the loopback, with an address of the internet.
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return false;
  bool connected = false;
  for (const ifaddrs* i = list; i && !connected; i = i->ifa_next) {
    const unsigned flags = i->ifa_flags;
    connected = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK) && i->ifa_addr &&
                (i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6);
  }
  ::freeifaddrs(list);
  return connected;
}

void SetIsConnectedHook(std::function<bool()> hook) { Hook() = std::move(hook); }

}  // namespace System::Network
