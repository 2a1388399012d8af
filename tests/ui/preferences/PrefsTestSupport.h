// Shared by the preferences windows' tests: the settings in a known state before each test,
// the dialog seam and the run-time host scripted, the encoding registry filled, and a fake
// document window that counts how often it was asked to take the new settings.
#pragma once

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "services/PreferenceStore.h"
#include "services/Settings.h"
#include "services/AppWindowRoles.h"
#include "services/AppWindowList.h"
#include "services/EditorAppCore.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/WindowList.h"
#include "platform/runtime/RuntimeHost.h"
#include "text/EncodingServices.h"
#include "text/EncodingCatalog.h"
#include "text/Files.h"
#include "widgets/WindowPlacement.h"
#include "widgets/UpdatableFont.h"
#include "xml/XML_Constants.h"
#include "xml/MarkupNode.h"

namespace prefstest {

// A document window as the application sees it: it only counts the refreshes.
class FakeDocument : public Window, public DocumentWindowRole {
 public:
  FakeDocument() : Window(kFrameDocument, 200, 100) {}
  Ref<FileRef> DocumentFile() const override { return nullptr; }
  void UpdateFonts() override { ++fontUpdates; }
  int fontUpdates = 0;
};

// A control that follows the font settings, as the shared text fields do.
class FakeFollower : public Control, public UpdatableFont {
 public:
  void UpdateFonts() override { ++fontUpdates; }
  void ClearTip() override {}
  void SetTipManager(const Ref<ToolTipManager>&) override {}
  int fontUpdates = 0;
};

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Application::Current()) GTEST_SKIP() << "no application object";
    static bool started = (XML_Constants::CreateTheXmlTables(), true);
    (void)started;
    if (EncodingCatalog::Count() < 0) EditorAppCore::BuildDefaultEncodings();
    if (PreferenceStore::prefsXML) PreferenceStore::prefsXML->Dispose();
    PreferenceStore::prefsXML = New<MarkupNode>();
    SetKnownSettings();
  }
  void TearDown() override {
    for (Integer i = WindowCount() - 1; i >= 0; --i)
      if (Ref<Window> w = WindowAt(i)) w->CloseWindow(true);
  }

  // Every setting the windows show, away from its control's first row or state.
  static void SetKnownSettings() {
    using namespace PreferenceStore;
    using namespace Settings;
    MainTextFont = "System";
    MainTextSize = 12;
    EditorAppCore::MaxRMenuSize = 15;
    ViewIgnoreWhiteSpace = true;
    SourceViewIndent = 3;
    StyleSourceEditor = false;
    SourceValPeriod = 1000;
    SourceIndentIsTab = true;
    SourceIndentTabTrick = false;
    ToolTipsEnabled = true;
    TreeViewKeepSelection = true;
    AutoRePosWindows = false;
    EditorAppCore::SkipUTF8Validation = false;
    CanSaveNonUTF8 = false;
    SetPrefSaveLines(1);
    EditorAppCore::OnStartUp = 0;
    FastDTDParse = true;
    OpenFileInTree = true;
    MaxXMLUndos = 5;
    EncodingStuff::AssumedUTFIn = EncodingCatalog::Get("UTF-8");
    MainTextColor = RGB(0, 0, 0);
    MainTextBackColor = RGB(255, 255, 255);
    EditorAppCore::DefaultColors();
  }

  // Answers of the dialog seam: a yes-or-no question's "Yes" and "No".
  static DialogAnswer Yes() { return DialogAnswer::Button(1); }
  static DialogAnswer No() { return DialogAnswer::Button(2); }

  ScriptedDialogs dialogs_;
  RecordingHost runtime_;
};

}  // namespace prefstest
