// The large-text dialog driven modally, the entity-equivalent check box both ways, and the
// screenshots of the viewer and the dialog.
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QTimer>
#include <functional>

#include "CommonTestSupport.h"
#include "GuiTestSupport.h"
#include "widgets/WindowRelay.h"
#include "widgets/EntEquivEditControl.h"
#include "widgets/EntEquivHandler.h"
#include "widgets/EditLargeTextWindow.h"
#include "ui/properties/PropertyViewerWindow.h"
#include "xml/XmlText.h"

#ifndef ARBOLET_BUILD_DIR
// When the build gives no ARBOLET_BUILD_DIR, screenshots go to a "screenshots" folder under the
// working directory.
#define ARBOLET_BUILD_DIR "."
#endif

namespace {

// Runs action on the dialog once it runs modally; a dialog still open after three seconds is
// cancelled, so no test can hang on it.
void WhenShown(std::function<void(EditLargeTextWindow&)> action) {
  // Both timers are queued before the caller opens the dialog, so WhenShown must be called ahead
  // of AskLargeString. The 30 ms timer then fires inside the dialog's modal loop, and the
  // IsModalRunning check skips the action when no dialog is up.
  QTimer::singleShot(30, [action] {
    Ref<EditLargeTextWindow> w = EditLargeTextWindow::Get();
    if (w->IsModalRunning()) action(*w);
  });
  QTimer::singleShot(3000, [] {
    Ref<EditLargeTextWindow> w = EditLargeTextWindow::Get();
    if (w->IsModalRunning()) w->pbCancel_Action();
  });
}

void Save(QWidget* widget, const char* name) {
  const QPixmap shot = widget->grab();
  const QString dir = QString(ARBOLET_BUILD_DIR) + "/screenshots";
  QDir().mkpath(dir);
  ASSERT_TRUE(shot.save(dir + "/" + name));
}

TEST(LargeTextDialogTest, OkHandsTheTextBackCancelKeepsTheCallersText) {
  commontest::FreshPrefs();
  String result = "before";
  WhenShown([](EditLargeTextWindow& w) {
    EXPECT_EQ(w.Title(), "Attribute Value Editor");
    EXPECT_EQ(w.Width(), 300);
    EXPECT_EQ(w.Height(), 320);
    w.sourceField->SetText("line one\rline two & <more>");
    w.sourceField_EnterKey();  // Enter accepts
  });
  // On OK, AskLargeString returns true and replaces result wholesale with the field's text, so
  // neither "before" nor the "start" text survives. The \r line break, the "&" and the "<" come
  // back unchanged.
  EXPECT_TRUE(EditLargeTextWindow::AskLargeString("Attribute Value Editor", "start", result));
  EXPECT_EQ(result, "line one\rline two & <more>");

  WhenShown([](EditLargeTextWindow& w) {
    EXPECT_FALSE(w.Cancelled);  // a fresh instance
    w.sourceField->SetText("thrown away");
    w.pbCancel->Push();
  });
  // Cancel returns false and leaves result as the first call set it, whatever was typed.
  EXPECT_FALSE(EditLargeTextWindow::AskLargeString("Name Editor", "start", result));
  EXPECT_EQ(result, "line one\rline two & <more>");
}

// A dialog with its check box attached to a handler over a small map.
class EntityMappingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    commontest::FreshPrefs();
    dialog = NewWindow<EditLargeTextWindow>();
    dialog->Show();
    Ref<EntConvSub> map = New<EntConvSub>();
    // Each line pairs a character with the reference it is written as, separated by one space.
    map->LoadString("\xC3\xA9 &eacute;\n& &amp;\n< &lt;\n> &gt;\n");
    handler = New<EntEquivHandler>();
    handler->MyConv = map;
    box = dialog->ckUseEntities;
    // As the tests below show, IgnoreChangeCheck sets the box's tick without converting the
    // field's text; here the box starts unticked.
    box->IgnoreChangeCheck(false);
    box->UseHandler(handler, false);
  }
  void TearDown() override {
    dialog->Close();
    handler->MyCheckBox = nullptr;
  }
  Ref<EditLargeTextWindow> dialog;
  Ref<EntEquivHandler> handler;
  Ref<EntEquivEditControl> box;
};

TEST_F(EntityMappingTest, TypedCharactersBecomeReferencesWhileUnticked) {
  EXPECT_TRUE(box->Visible());
  struct Case {
    const char* key;
    bool mapped;
    const char* text;
  };
  // Mapped keys are taken by the handler (KeyDown true) and the field receives the reference. Keys
  // the map lacks return false, and the call alone puts nothing in the field.
  const Case cases[] = {
      {"&", true, "&amp;"}, {"\xC3\xA9", true, "&eacute;"}, {"<", true, "&lt;"}, {"a", false, ""},
      {" ", false, ""},     {"\xC3\xBC", false, ""},  // not in the map
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    dialog->sourceField->SetText("");
    EXPECT_EQ(dialog->sourceField_KeyDown(c.key), c.mapped);
    EXPECT_EQ(dialog->sourceField->Text(), c.text);
  }
  box->IgnoreChangeCheck(true);
  // With the box ticked, "&" is no longer turned into a reference.
  EXPECT_FALSE(dialog->sourceField_KeyDown("&"));
}

TEST_F(EntityMappingTest, TickingShowsEquivalentsAndUntickingGivesTheTextBack) {
  const String stored = "caf&eacute; &amp; tea";
  dialog->sourceField->SetText(stored);
  // Ticking replaces each reference the map knows by its character, so "&eacute;" becomes the
  // native character and "&amp;" a bare "&". Unticking writes them back, giving the stored text
  // exactly.
  box->SetValue(true);
  EXPECT_EQ(dialog->sourceField->Text(), "caf\xC3\xA9 & tea");
  box->SetValue(false);
  EXPECT_EQ(dialog->sourceField->Text(), stored);
  // IgnoreChangeCheck converts nothing.
  box->IgnoreChangeCheck(true);
  EXPECT_EQ(dialog->sourceField->Text(), stored);
}

TEST_F(EntityMappingTest, BoxIsUntickedAndDisabledWhenTheTextWouldNotComeBack) {
  dialog->sourceField->SetText("caf&eacute;");
  box->IgnoreChangeCheck(false);
  // A text holding only references converts both ways, so the box stays enabled.
  box->DetectShouldEnable(false);
  EXPECT_TRUE(box->Enabled());
  dialog->sourceField->SetText("caf\xC3\xA9");  // a native character the map writes as a reference
  box->IgnoreChangeCheck(true);
  // With true, the ticked box is left as it is even though the field holds a native character.
  box->DetectShouldEnable(true);
  EXPECT_TRUE(box->Value());  // kept ticked
  // With false, the box is unticked and disabled, and the field's text is left as typed rather
  // than converted.
  box->DetectShouldEnable(false);
  EXPECT_FALSE(box->Value());
  EXPECT_FALSE(box->Enabled());
  EXPECT_EQ(dialog->sourceField->Text(), "caf\xC3\xA9");
}

TEST(ScreenshotTest, PropertyViewerWithAnElement) {
  commontest::FreshPrefs();
  MarkupNodeRef doc;
  ASSERT_TRUE(XmlText::ParseXMLSource(
      Tessel(
          "<html><body><p id=\"intro\" class='note' lang=\"en\" title='say \"hi\"'>Hello</p></body></html>"),
      doc));
  Ref<Window> owner = NewWindow<Window>();
  Ref<WindowRelay> relay = New<WindowRelay>();
  // The relay sits in the owner under the same name, "EventPasser1", that the fake document
  // windows of the viewer tests use.
  owner->Add(relay, "EventPasser1");
  Ref<PropertyViewerWindow> viewer = NewWindow<PropertyViewerWindow>();
  viewer->Show();
  // Child[0] of the document is html, its first child is body, and body's first child is the p
  // element with four attributes.
  viewer->LoadEle(doc->Child[0]->Children()[0]->Children()[0], relay);
  viewer->lbAttribAlter->SetListIndex(1);
  guitest::Spin(80);
  Save(viewer->Widget(), "property_viewer.png");
  viewer->CloseWindow(true);
  owner->Close();
}

TEST(ScreenshotTest, LargeTextDialog) {
  commontest::FreshPrefs();
  String result;
  WhenShown([](EditLargeTextWindow& w) {
    guitest::Spin(80);
    Save(w.Widget(), "large_text_dialog.png");
    w.pbOK->Push();
  });
  // The action pushes OK, so the call returns true; the text uses \r for its line breaks,
  // including one blank line and one indented line.
  EXPECT_TRUE(EditLargeTextWindow::AskLargeString(
      "Attribute Value Editor",
      "A long attribute value that does not fit the viewer's one-line field,\rso it is edited "
      "here over several lines.\r\r  Indented lines keep their indentation.",
      result));
}

}  // namespace
