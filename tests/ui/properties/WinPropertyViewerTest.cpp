// The property viewer against a fake document window: what it shows for each kind of node, and
// what each edit sends back through the document's relay.
#include <gtest/gtest.h>

#include <vector>

#include "GuiTestSupport.h"
#include "app/AppWindowRoles.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Window.h"
#include "ui/common/AskDialog.h"
#include "ui/common/EventPasser.h"
#include "ui/common/ListBox2.h"
#include "ui/properties/WinPropertyViewer.h"
#include "xml/XMLText.h"
#include "xml/XML_Commands.h"
#include "xml/XML_Element.h"

namespace {

// A document window as the viewer sees it: a relay that records every message, a tree list
// named "lbMain" and a file.
class FakeDocument : public Window, public DocumentWindowRole {
 public:
  FakeDocument() : Window(kFrameDocument, 200, 200) {
    relay = New<EventPasser>();
    Add(relay, "EventPasser1");
    lbMain = Add(New<ListBox2>(), "lbMain", 0, 0, 200, 200);
    relay->onStringEvent = [this](const String& text) { messages.push_back("string:" + text); };
    relay->onObjEvent = [this](const Ref<RefObject>& obj) {
      objects.push_back(obj);
      messages.push_back("object");
    };
    relay->onGetObjEvent = [this](const String& name) -> Ref<RefObject> {
      if (name == "window") return Ref<RefObject>(this);
      return nullptr;
    };
  }
  Ref<FolderItem> DocumentFile() const override { return nullptr; }

  Ref<EventPasser> relay;
  Ref<ListBox2> lbMain;
  std::vector<String> messages;
  std::vector<Ref<RefObject>> objects;
};

XML_ElementRef ParseDoc(const String& source) {
  XML_ElementRef doc;
  EXPECT_TRUE(XML_Commands::ParseXMLSource(Tessel(source), doc)) << source;
  return doc;
}

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    viewer = NewWindow<WinPropertyViewer>();
    viewer->Show();
    document = NewWindow<FakeDocument>();
  }
  void TearDown() override {
    viewer->CloseWindow(true);
    document->Close();
  }
  // Types text into a field and takes the focus away, as a person leaving the field would.
  void TypeAndLeave(const Ref<editfield2>& field, const String& text) {
    field->SetFocus();
    field->SetText(text);
    viewer->ClearFocus();
  }

  Ref<WinPropertyViewer> viewer;
  Ref<FakeDocument> document;
  ScriptedDialogs dialogs;
};

TEST_F(ViewerTest, StartsEmptyTitledPropertyEditor) {
  Ref<WinPropertyViewer> fresh = NewWindow<WinPropertyViewer>();
  EXPECT_FALSE(fresh->Visible());
  EXPECT_EQ(fresh->Title(), "Property Editor");
  EXPECT_EQ(fresh->EditedPropertyOf(), nullptr);
  EXPECT_EQ(fresh->Width(), 243);
  EXPECT_EQ(fresh->Height(), 280);
  fresh->CloseWindow(true);
}

}  // namespace
