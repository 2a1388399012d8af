// The update check: fetches the version text file over HTTP when asked, or at most once
// per week number at start-up, and hands the reply to its owner (the tool bar), which only
// compares it with the program's version.
#pragma once

#include "platform/gui/HTTPSocket.h"

class UpdateChecker : public HTTPSocket {
 public:
  // The setting that holds the version file's address, and its value when unset.
  static const char* const kUrlKey;
  static const char* const kDefaultUrl;
  // The setting that holds the week number of the last check.
  static const char* const kWeekKey;

  // Whether the running check reports a failure and "no newer version".
  Boolean NotifyOnFail = false;

  // Starts one check; stores this week as "checkedweek" at once.
  void Check(Boolean notify);
  // The automatic check: only with a network, Control not held, and a week other than
  // the stored one. It is decided, and the week stored, at once; the request goes out
  // AutoCheckDelay milliseconds later, so that setting up the network (and its encryption)
  // does not hold back the documents the program opens as it starts. Check and Disconnect
  // drop it meanwhile.
  void AutoCheck();
  Integer AutoCheckDelay = 5000;
  // The week of the year of today.
  static Integer Week();
  static String Url();

 private:
  // A check starts: whether it reports, and this week stored as checked.
  void Begin(Boolean notify);
};
