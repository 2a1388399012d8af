#include "platform/gui/HTTPSocket.h"

#include <strings.h>

#include <algorithm>

#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "platform/gui/detail/QtBridge.h"

class HTTPSocket::Impl {
 public:
  QNetworkAccessManager* manager = nullptr;
  QPointer<QNetworkReply> reply;
  // A request that waits to start (GetAfter), and its address.
  QTimer* later = nullptr;
  String laterUrl;
  std::vector<std::pair<String, String>> headers;

  ~Impl() {
    Drop();
    delete later;
    delete manager;
  }
  void Drop() {
    if (later) later->stop();
    if (reply) {
      QNetworkReply* r = reply;
      reply = nullptr;
      r->disconnect();
      r->abort();
      r->deleteLater();
    }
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

bool HTTPSocket::IsBusy() const { return !impl_->reply.isNull() || (impl_->later && impl_->later->isActive()); }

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
  if (!impl_->manager) impl_->manager = new QNetworkAccessManager();
  QNetworkRequest request(QUrl(gui::ToQString(url)));
  for (const auto& [n, v] : impl_->headers)
    request.setRawHeader(QByteArray::fromStdString(n), QByteArray::fromStdString(v));
  if (TimeOut > 0) request.setTransferTimeout(TimeOut * 1000);
  QNetworkReply* reply = impl_->manager->get(request);
  impl_->reply = reply;
  QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, url] {
    if (impl_->reply != reply) return;
    impl_->reply = nullptr;
    reply->deleteLater();
    QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
      Ref<InternetHeaders> headers = New<InternetHeaders>();
      for (const auto& pair : reply->rawHeaderPairs())
        headers->AppendHeader(pair.first.toStdString(), pair.second.toStdString());
      QByteArray body = reply->readAll();
      String content(body.constData(), static_cast<size_t>(body.size()));
      Ref<HTTPSocket> keep(this);
      gui::Guard("HTTPSocket.PageReceived",
                 [&] { Event_PageReceived(url, status.toInt(), headers, content); });
      return;
    }
    switch (reply->error()) {
      case QNetworkReply::ConnectionRefusedError:
      case QNetworkReply::RemoteHostClosedError:
        lastError_ = 102;
        break;
      case QNetworkReply::HostNotFoundError:
        lastError_ = 103;
        break;
      case QNetworkReply::TimeoutError:
      case QNetworkReply::OperationCanceledError:
        lastError_ = 104;
        break;
      default:
        lastError_ = 105;
    }
    Ref<HTTPSocket> keep(this);
    gui::Guard("HTTPSocket.Error", [&] { Event_Error(lastError_); });
  });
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
  for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
    auto flags = i.flags();
    if ((flags & QNetworkInterface::IsUp) && (flags & QNetworkInterface::IsRunning) &&
        !(flags & QNetworkInterface::IsLoopBack) && !i.addressEntries().isEmpty())
      return true;
  }
  return false;
}

void SetIsConnectedHook(std::function<bool()> hook) { Hook() = std::move(hook); }

}  // namespace System::Network
