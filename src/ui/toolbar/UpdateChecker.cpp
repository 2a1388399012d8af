/*
 * Decides when the update check runs and where it fetches from, then hands the request to the
 * inherited HTTP socket. The manual Check and the automatic AutoCheck both go through Begin, which
 * stores this week's number in the preferences before any request leaves. A failed or slow fetch
 * therefore still counts as this week's check.
 */
#include "ui/toolbar/UpdateChecker.h"

#include <QDate>

#include "services/PreferenceStore.h"
#include "platform/gui/Keyboard.h"

const char* const UpdateChecker::kUrlKey = "updateurl";
const char* const UpdateChecker::kDefaultUrl = "https://arbolet.example.org/version.txt";
const char* const UpdateChecker::kWeekKey = "checkedweek";

Integer UpdateChecker::Week() { return QDate::currentDate().weekNumber(); }

String UpdateChecker::Url() {
  const String url = PreferenceStore::GetPrefString(kUrlKey);
  // An empty preference, whether unset or set blank, falls back to the built-in address.
  return url.empty() ? String(kDefaultUrl) : url;
}

void UpdateChecker::Begin(Boolean notify) {
  NotifyOnFail = notify;
  PreferenceStore::SetPrefInteger(kWeekKey, Week());
}

void UpdateChecker::Check(Boolean notify) {
  Begin(notify);
  Get(Url());
}

void UpdateChecker::AutoCheck() {
  // These three early returns leave the stored week untouched, so a later start-up in the same
  // week tries again.
  if (!System::Network::IsConnected()) return;
  if (Keyboard::AsyncControlKey()) return;
  if (PreferenceStore::GetPrefInteger(kWeekKey) == Week()) return;
  Begin(false);
  GetAfter(Url(), AutoCheckDelay);
}
