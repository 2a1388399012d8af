// The module that makes HTTPSocket's transfers, on the desktop's network access: loaded
// when the program first makes a request, with the network and TLS libraries it needs.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include "platform/gui/detail/HttpTransfer.h"

namespace {

class ReplyTransfer final : public gui::http::Transfer {
 public:
  explicit ReplyTransfer(QNetworkReply* reply) : reply_(reply) {}
  ~ReplyTransfer() override {
    if (QNetworkReply* reply = reply_) {
      reply->disconnect();
      reply->abort();
      reply->deleteLater();
    }
  }

 private:
  QPointer<QNetworkReply> reply_;
};

int FailureOf(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
      return 102;
    case QNetworkReply::HostNotFoundError:
      return 103;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
      return 104;
    default:
      return 105;
  }
}

class AccessSession final : public gui::http::Session {
 public:
  gui::http::Transfer* Start(const std::string& url, const gui::http::Headers& headers, int timeoutMs,
                             std::function<void(gui::http::Reply)> done) override {
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    for (const auto& [name, value] : headers)
      request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    if (timeoutMs > 0) request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = access_.get(request);
    auto* transfer = new ReplyTransfer(reply);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
      gui::http::Reply result;
      const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
      if (status.isValid()) {
        result.status = status.toInt();
        for (const auto& pair : reply->rawHeaderPairs())
          result.headers.emplace_back(pair.first.toStdString(), pair.second.toStdString());
        const QByteArray body = reply->readAll();
        result.body.assign(body.constData(), static_cast<std::size_t>(body.size()));
      } else {
        result.failure = FailureOf(reply->error());
      }
      // done may delete the transfer, which lets go of this connection: it is called from a
      // copy, last.
      const std::function<void(gui::http::Reply)> call = done;
      call(std::move(result));
    });
    return transfer;
  }

 private:
  // Deleted with the session, with the replies it still holds.
  QNetworkAccessManager access_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) gui::http::Session* ArboletHttpSession() { return new AccessSession(); }
