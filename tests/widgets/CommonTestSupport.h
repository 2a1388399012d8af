// Shared by the shared controls' tests: a window holding one field of the kind under test, the
// typing pause run out at once (a fake timer), and typed keys fed to the field's widget.
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include "GuiTestSupport.h"
#include "services/PreferenceStore.h"
#include "services/WindowFrames.h"
#include "services/Settings.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Window.h"
#include "platform/runtime/RuntimeHost.h"
#include "widgets/SourceField.h"
#include "widgets/TextField.h"
#include "xml/XML_Constants.h"
#include "xml/MarkupNode.h"

namespace commontest {

// Lets a test run out the typing pause without waiting for it.
template <class Base>
class Probe : public Base {
 public:
  using Base::Base;
  // The pending snapshot's timer runs out now, as its Action would.
  bool RunOutPause() {
    if (!this->timer || this->timer->Mode() != Timer::kModeSingle) return false;
    this->timer->SetMode(Timer::kModeOff);
    this->timer->Event_Action();
    return true;
  }
  bool Ignoring() const { return this->IgnoreTextChange; }
  void SetIgnoring(bool b) { this->IgnoreTextChange = b; }
};

using FieldProbe = Probe<TextField>;
using SourceProbe = Probe<SourceField>;

template <class F>
class FieldWindow : public Window {
 public:
  explicit FieldWindow(bool readOnly = false) : Window(kFrameDocument, 400, 300) {
    field = New<F>(true);
    field->SetReadOnly(readOnly);
    Add(field, "sourceField", 0, 0, 400, 300, Control::kLockAll);
  }
  Ref<F> field;
};

// Types each character of text into the widget as key presses.
inline void Type(const Ref<Control>& c, const String& text) {
  const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  for (QChar ch : q) {
    const int key = ch == '\r' ? Qt::Key_Return
                               : (ch.isLetter() ? Qt::Key_A + (ch.toUpper().unicode() - 'A') : ch.unicode());
    guitest::Key(c->Widget(), ch.unicode() < 128 ? key : 0, QString(ch));
  }
}

// The XML globals made once, and an empty preference store (window frames are kept there).
inline void FreshPrefs() {
  static bool started = (XML_Constants::CreateTheXmlTables(), true);
  (void)started;
  if (PreferenceStore::prefsXML) PreferenceStore::prefsXML->Dispose();
  PreferenceStore::prefsXML = New<MarkupNode>();
  WindowFrames::toolBarBottom = 0;
  // The text fields' settings as a new preference file has them.
  Settings::MainTextColor = RGB(0, 0, 0);
  Settings::MainTextBackColor = RGB(255, 255, 255);
  Settings::MainTextFont = "Monaco";
  Settings::MainTextSize = 9;
}

}  // namespace commontest
