#include "platform/gui/Launch.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "platform/gui/detail/QtBridge.h"
#include "platform/runtime/RuntimeHost.h"
#include "platform/runtime/Shell.h"

namespace {

std::function<bool(const String&)>& UrlHook() {
  static std::function<bool(const String&)> hook;
  return hook;
}

// Asks the file manager to show the item selected; false when no file
// manager answers on the session bus.
bool RevealThroughFileManager(const String& path) {
  QString dbusSend = QStandardPaths::findExecutable("dbus-send");
  if (dbusSend.isEmpty()) return false;
  // dbus-send splits array items at commas; an encoded URI holds none.
  QByteArray uri = QUrl::fromLocalFile(gui::ToQString(path)).toEncoded();
  uri.replace(",", "%2C");
  Shell sh;
  sh.TimeOut = 3000;
  sh.Execute(gui::ToString(dbusSend),
             {"--session", "--print-reply", "--reply-timeout=2000", "--dest=org.freedesktop.FileManager1",
              "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
              "array:string:" + uri.toStdString(), "string:"});
  return sh.ErrorCode() == 0;
}

const char* const kOpener = "xdg-open";

// Tells the person what could not be shown and why.
void Report(const String& target, const String& why) {
  MsgBox("Arbolet could not open '" + target + "': " + why);
}

// Hands the address to the desktop's opener, which starts the default application for it
// (browser, file manager, mail program). The opener is not waited for: when it cannot be
// found or started, or ends with a failure (no application for the kind), the person is
// told, whenever that happens. False when it could not be started at all.
bool StartOpener(const QString& address, const String& shown) {
  const QString program = QStandardPaths::findExecutable(kOpener);
  if (program.isEmpty()) {
    Report(shown, String("the program ") + kOpener +
                      " that starts the desktop's default applications was not found (it comes with the "
                      "package xdg-utils).");
    return false;
  }
  auto* process = new QProcess(qApp);
  process->setProcessChannelMode(QProcess::SeparateChannels);
  process->setStandardOutputFile(QProcess::nullDevice());
  QObject::connect(process, &QProcess::errorOccurred, process, [process, shown](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    Report(shown, String(kOpener) + " could not be started: " + gui::ToString(process->errorString()));
    process->deleteLater();
  });
  QObject::connect(process, &QProcess::finished, process, [process, shown](int code, QProcess::ExitStatus status) {
    process->deleteLater();
    if (status == QProcess::NormalExit && code == 0) return;
    String why = String(kOpener) + " found no application for it";
    const QString said = QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
    why += said.isEmpty() ? String(" (it ended with status ") + std::to_string(code) + ")."
                          : " (" + gui::ToString(said.section('\n', 0, 0)) + ").";
    Report(shown, why);
  });
  process->start(program, {address});
  return true;
}

}  // namespace

void QtDesktopHost::Open(const Ref<FileRef>& item) {
  if (!item) return;
  StartOpener(QUrl::fromLocalFile(gui::ToQString(item->NativePath())).toString(QUrl::FullyEncoded),
              item->NativePath());
}

void QtDesktopHost::Reveal(const Ref<FileRef>& item) {
  if (!item) return;
  if (RevealThroughFileManager(item->NativePath())) return;
  Ref<FileRef> folder = item->Directory() ? item : item->Parent();
  if (folder) Open(folder);
}

void QtDesktopHost::OpenWith(const Ref<FileRef>& item, const String& application) {
  if (!item || application.empty()) return;
  if (!QProcess::startDetached(gui::ToQString(application), {gui::ToQString(item->NativePath())}))
    Report(item->NativePath(), "the program '" + application + "' could not be started.");
}

void InstallQtDesktopHost() {
  static QtDesktopHost host;
  InstallDesktopHost(&host);
}

bool ShowURL(const String& url) {
  if (UrlHook()) return UrlHook()(url);
  return StartOpener(QUrl(gui::ToQString(url)).toString(QUrl::FullyEncoded), url);
}

void SetShowURLHook(std::function<bool(const String&)> hook) { UrlHook() = std::move(hook); }
