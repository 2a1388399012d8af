#include "platform/gui/Launch.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "platform/gui/detail/QtBridge.h"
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

}  // namespace

void QtDesktopHost::Open(const Ref<FolderItem>& item) {
  if (!item) return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(gui::ToQString(item->NativePath())));
}

void QtDesktopHost::Reveal(const Ref<FolderItem>& item) {
  if (!item) return;
  if (RevealThroughFileManager(item->NativePath())) return;
  Ref<FolderItem> folder = item->Directory() ? item : item->Parent();
  if (folder) Open(folder);
}

void QtDesktopHost::OpenWith(const Ref<FolderItem>& item, const String& application) {
  if (!item || application.empty()) return;
  QProcess::startDetached(gui::ToQString(application), {gui::ToQString(item->NativePath())});
}

void InstallQtDesktopHost() {
  static QtDesktopHost host;
  InstallDesktopHost(&host);
}

bool ShowURL(const String& url) {
  if (UrlHook()) return UrlHook()(url);
  return QDesktopServices::openUrl(QUrl(gui::ToQString(url)));
}

void SetShowURLHook(std::function<bool(const String&)> hook) { UrlHook() = std::move(hook); }
