#include "ui/toolbar/UpdateChecker.h"

#include <QDate>

#include "services/PreferenceStore.h"
#include "platform/gui/Keyboard.h"

const char* const UpdateChecker::kUrlKey = "updateurl";
const char* const UpdateChecker::kDefaultUrl = "https://arbolet.example.org/version.txt";

Integer UpdateChecker::Week() { return QDate::currentDate().weekNumber(); }

String UpdateChecker::Url() {
  const String url = PreferenceStore::GetPrefString(kUrlKey);
  return url.empty() ? String(kDefaultUrl) : url;
}

void UpdateChecker::Check(Boolean notify) {
  NotifyOnFail = notify;
  Get(Url());
  PreferenceStore::SetPrefInteger("checkedweek", Week());
}

void UpdateChecker::AutoCheck() {
  if (!System::Network::IsConnected()) return;
  if (Keyboard::AsyncControlKey()) return;
  if (PreferenceStore::GetPrefInteger("checkedweek") == Week()) return;
  NotifyOnFail = false;
  GetAfter(Url(), AutoCheckDelay);
  PreferenceStore::SetPrefInteger("checkedweek", Week());
}
