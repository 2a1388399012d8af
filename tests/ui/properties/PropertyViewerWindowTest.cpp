// The property viewer against a fake document window: what it shows for each kind of node, and
// what each edit sends back through the document's relay.
#include <gtest/gtest.h>

#include <vector>

#include "CommonTestSupport.h"
#include "GuiTestSupport.h"
#include "services/AppWindowRoles.h"
#include "services/ViewerLink.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Window.h"
#include "widgets/AskDialog.h"
#include "widgets/WindowRelay.h"
#include "widgets/EditableList.h"
#include "ui/properties/PropertyViewerInstall.h"
#include "ui/properties/PropertyViewerWindow.h"
#include "xml/TextNode.h"
#include "xml/XmlText.h"
#include "xml/MarkupNode.h"

namespace {

// A document window as the viewer sees it: a relay that records every message, a tree list
// named "treeView" and a file.
class FakeDocument : public Window, public DocumentWindowRole {
 public:
  // Every relay callback appends to messages, so a test can compare the whole sequence of reports
  // in order. String events are kept with a "string:" prefix, and object events as "object", with
  // the node also stored in objects.
  FakeDocument() : Window(kFrameDocument, 200, 200) {
    relay = New<WindowRelay>();
    Add(relay, "EventPasser1");
    treeView = Add(New<EditableList>(), "treeView", 0, 0, 200, 200);
    relay->onStringEvent = [this](const String& text) { messages.push_back("string:" + text); };
    relay->onObjEvent = [this](const NodeRef& node) {
      objects.push_back(node);
      messages.push_back("object");
    };
    // Answering "window" with the fake itself is how the viewer reaches the document window; the
    // Tab test relies on it to focus treeView.
    relay->onGetObjEvent = [this](const String& name) -> Ref<RefObject> {
      if (name == "window") return Ref<RefObject>(this);
      return nullptr;
    };
  }
  // The fake document has no file.
  Ref<FileRef> DocumentFile() const override { return nullptr; }

  Ref<WindowRelay> relay;
  Ref<EditableList> treeView;
  std::vector<String> messages;
  std::vector<NodeRef> objects;
};

// EXPECT rather than ASSERT lets the helper return a value; a failed parse is reported with its
// source and the test goes on with whatever doc holds.
MarkupNodeRef ParseDoc(const String& source) {
  MarkupNodeRef doc;
  EXPECT_TRUE(XmlText::ParseXMLSource(Tessel(source), doc)) << source;
  return doc;
}

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    commontest::FreshPrefs();
    viewer = NewWindow<PropertyViewerWindow>();
    viewer->Show();
    document = NewWindow<FakeDocument>();
  }
  // CloseWindow(true) closes the viewer for real; a plain Close only hides it, as the seam test at
  // the end shows.
  void TearDown() override {
    viewer->CloseWindow(true);
    document->Close();
  }
  // Types text into a field and takes the focus away, as a person leaving the field would.
  void TypeAndLeave(const Ref<TextField>& field, const String& text) {
    field->SetFocus();
    field->SetText(text);
    // Losing focus is what commits an edit in the viewer, so without this call nothing reaches the
    // node or the relay.
    viewer->ClearFocus();
  }

  Ref<PropertyViewerWindow> viewer;
  Ref<FakeDocument> document;
  // Collects each message the viewer would show in a dialog, in dialogs.requests, so refusals can
  // be checked without a real dialog.
  ScriptedDialogs dialogs;
};

TEST_F(ViewerTest, StartsEmptyTitledPropertyEditor) {
  commontest::FreshPrefs();
  Ref<PropertyViewerWindow> fresh = NewWindow<PropertyViewerWindow>();
  EXPECT_FALSE(fresh->Visible());
  EXPECT_EQ(fresh->Title(), "Property Editor");
  EXPECT_EQ(fresh->EditedPropertyOf(), nullptr);
  // A new viewer is 243 by 280 and hidden until shown.
  EXPECT_EQ(fresh->Width(), 243);
  EXPECT_EQ(fresh->Height(), 280);
  fresh->CloseWindow(true);
}

// What one node shows: the title, the text of the name or content field, the attribute rows,
// and which group of controls is visible.
struct ShowCase {
  const char* source;
  // Path to the node: child indexes from the document node.
  std::vector<Integer> path;
  const char* title;
  const char* field;  // efEleName for elements, efNodeText otherwise
  std::vector<String> rows;
  // attributes, name and content give the visibility of lbAttribAlter, efEleName and efNodeText;
  // switchEnabled gives whether pbSwitchEle is enabled.
  bool attributes, name, content, switchEnabled;
};

// Each index picks a child of the node reached so far: {0, 0} on "<a><b k=\"v\"/></a>" goes from
// the document to a, then to b. The path must exist in the document.
NodeRef NodeAt(const MarkupNodeRef& doc, const std::vector<Integer>& path) {
  NodeRef node = doc;
  for (Integer i : path) node = node->Children()[i];
  return node;
}

TEST_F(ViewerTest, ShowsEachKindOfNode) {
  // Switching the empty-tag form is offered only for an element that can be empty: the b of case
  // two is enabled, while the a of case one has a child and is not. A processing instruction shows
  // as an element whose one row is its data. DOCTYPE, text, comment and CDATA show their content
  // as stored, with "&amp;" left unexpanded.
  const ShowCase cases[] = {
      {"<a x=\"1\" y='say \"hi\"'><b/></a>",
       {0},
       "Element Properties",
       "a",
       {"x=\"1\"", "y='say \"hi\"'"},
       true,
       true,
       false,
       false},
      {"<a><b k=\"v\"/></a>", {0, 0}, "Element Properties", "b", {"k=\"v\""}, true, true, false, true},
      {"<?pi some data?><a/>", {0}, "Element Properties", "pi", {"some data"}, true, true, false, false},
      {"<!DOCTYPE a SYSTEM \"a.dtd\"><a/>",
       {0},
       "DOCTYPE Editor",
       "a SYSTEM \"a.dtd\"",
       {},
       false,
       false,
       true,
       false},
      {"<a>x &amp; y</a>", {0, 0}, "Text Editor", "x &amp; y", {}, false, false, true, false},
      {"<a><!-- note --></a>", {0, 0}, "Comment Editor", " note ", {}, false, false, true, false},
      {"<a><![CDATA[<raw>]]></a>", {0, 0}, "CData Editor", "<raw>", {}, false, false, true, false},
  };
  for (const ShowCase& c : cases) {
    SCOPED_TRACE(c.source);
    const MarkupNodeRef doc = ParseDoc(c.source);
    const NodeRef node = NodeAt(doc, c.path);
    // Each LoadEle replaces the previous node; messages must still be empty at the end, so loading
    // alone reports nothing.
    viewer->LoadEle(node, document->relay);
    EXPECT_EQ(viewer->Title(), c.title);
    EXPECT_EQ(viewer->EditedPropertyOf(), node);
    EXPECT_EQ((c.name ? viewer->efEleName->Text() : viewer->efNodeText->Text()), c.field);
    ASSERT_EQ(viewer->lbAttribAlter->ListCount(), static_cast<Integer>(c.rows.size()));
    for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(viewer->lbAttribAlter->List(i), c.rows[i]);
    // Loading never selects an attribute row.
    EXPECT_EQ(viewer->lbAttribAlter->ListIndex(), -1);
    EXPECT_EQ(viewer->lbAttribAlter->Visible(), c.attributes);
    EXPECT_EQ(viewer->efEleName->Visible(), c.name);
    EXPECT_EQ(viewer->efNodeText->Visible(), c.content);
    EXPECT_EQ(viewer->pbSwitchEle->Enabled(), c.switchEnabled);
    if (c.content) {
      // The content field's Cancel button stays disabled until something is typed.
      EXPECT_FALSE(viewer->pbCancel->Enabled());
    }
    EXPECT_FALSE(viewer->efDTDContent->Visible());
  }
  // ClearLoaded returns the viewer to the state a new one starts in.
  viewer->ClearLoaded();
  EXPECT_EQ(viewer->Title(), "Property Editor");
  EXPECT_EQ(viewer->EditedPropertyOf(), nullptr);
  EXPECT_FALSE(viewer->efNodeText->Visible() || viewer->efEleName->Visible() ||
               viewer->lbAttribAlter->Visible());
  EXPECT_TRUE(document->messages.empty());
}

TEST_F(ViewerTest, NilRelayOnlyHidesTheViewer) {
  const MarkupNodeRef doc = ParseDoc("<a/>");
  viewer->LoadEle(doc->Child[0], document->relay);
  // A null relay hides the viewer but keeps the node loaded before it.
  viewer->LoadEle(doc->Child[0], nullptr);
  EXPECT_FALSE(viewer->Visible());
  EXPECT_EQ(viewer->EditedPropertyOf(), doc->Child[0]);
}

TEST_F(ViewerTest, NameEditsSendTheNewNameThenTheNode) {
  const MarkupNodeRef doc = ParseDoc("<a><?pi data?></a>");
  const MarkupNodeRef a = Cast<MarkupNode>(doc->Child[0]);
  viewer->LoadEle(a, document->relay);
  TypeAndLeave(viewer->efEleName, "a");  // unchanged: nothing is sent
  EXPECT_TRUE(document->messages.empty());
  TypeAndLeave(viewer->efEleName, "ns:b-c.d_e");
  EXPECT_EQ(a->Name().ToString(), "ns:b-c.d_e");
  // The new name goes out first as a string, then the renamed node as an object. The accepted name
  // shows that a colon, hyphen, dot and underscore are all allowed.
  EXPECT_EQ(document->messages, (std::vector<String>{"string:New Name: ns:b-c.d_e", "object"}));
  EXPECT_EQ(document->objects.at(0), NodeRef(a));

  // Refused names: a message, the node and the document untouched.
  for (const char* bad : {"", "two words", "a>b", "q?", "x!", "it's", "tab\there"}) {
    SCOPED_TRACE(bad);
    document->messages.clear();
    dialogs.requests.clear();
    TypeAndLeave(viewer->efEleName, bad);
    EXPECT_EQ(a->Name().ToString(), "ns:b-c.d_e");
    EXPECT_TRUE(document->messages.empty());
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].message, PropertyViewerWindow::kBadElementName);
  }

  // A processing instruction keeps its "?".
  const MarkupNodeRef pi = Cast<MarkupNode>(a->Child[0]);
  viewer->LoadEle(pi, document->relay);
  EXPECT_EQ(viewer->efEleName->Text(), "pi");
  TypeAndLeave(viewer->efEleName, "other");
  EXPECT_EQ(pi->Name().ToString(), "other");
  EXPECT_TRUE(pi->IsPI());
}

TEST_F(ViewerTest, SeveralElementsRenamedTogetherExceptTheDocumentType) {
  const MarkupNodeRef doc = ParseDoc("<!DOCTYPE r><r><a/><b/></r>");
  const MarkupNodeRef dtd = Cast<MarkupNode>(doc->Child[0]);
  const MarkupNodeRef r = Cast<MarkupNode>(doc->Child[1]);
  // Two elements and the doctype are loaded together: no single node counts as edited, and the
  // attribute list is hidden.
  viewer->LoadXMLArray(Array<NodeRef>{r->Child[0], r->Child[1], NodeRef(dtd)}, document->relay);
  EXPECT_EQ(viewer->Title(), "Multiple Elements");
  EXPECT_EQ(viewer->EditedPropertyOf(), nullptr);
  EXPECT_TRUE(viewer->efEleName->Visible());
  EXPECT_FALSE(viewer->lbAttribAlter->Visible());
  TypeAndLeave(viewer->efEleName, "item");
  EXPECT_EQ(Cast<MarkupNode>(r->Child[0])->Name().ToString(), "item");
  EXPECT_EQ(Cast<MarkupNode>(r->Child[1])->Name().ToString(), "item");
  EXPECT_TRUE(dtd->IsDTD());
  // A group rename sends the name and then one "updateall", not one object per node; the doctype
  // keeps its kind and is left out.
  EXPECT_EQ(document->messages, (std::vector<String>{"string:New Name: item", "string:updateall"}));
}

TEST_F(ViewerTest, AttributeEditsChangeTheElementAndReportIt) {
  const MarkupNodeRef doc = ParseDoc("<a x=\"1\" y=\"2\"/>");
  const MarkupNodeRef a = Cast<MarkupNode>(doc->Child[0]);
  viewer->LoadEle(a, document->relay);

  // Adding.
  viewer->pbDuplicate->Event_Action();
  ASSERT_EQ(a->AttribCount(), 3);
  EXPECT_EQ(a->AttribNames()[2].ToString(), "AttributeName");
  EXPECT_EQ(viewer->lbAttribAlter->ListIndex(), 2);
  EXPECT_EQ(viewer->efAttribName->Text(), "AttributeName");
  EXPECT_EQ(document->messages.size(), 1u);

  // Renaming and a value with a bare ampersand and a double quote, stored as typed.
  TypeAndLeave(viewer->efAttribName, "z");
  viewer->efAttribVal->SetFocus();
  viewer->efAttribVal->SetText("say \"a&b\"");
  viewer->ClearFocus();
  EXPECT_EQ(a->AttribNames()[2].ToString(), "z");
  EXPECT_EQ(a->AttribVals()[2].ToString(), "say \"a&b\"");
  // The row quotes the value with single quotes because the value holds a double quote; the bare
  // "&" is kept as typed. The rename and the value each reported once, making 3 in all.
  EXPECT_EQ(viewer->lbAttribAlter->List(2), "z='say \"a&b\"'");
  EXPECT_EQ(document->messages.size(), 3u);

  // Refused: both quotes (value message first), bad names, and "<" or ">" silently.
  struct Refused {
    const char* name;
    const char* value;
    const char* message;  // nullptr: no message
  };
  // A value holding both kinds of quote cannot be written with either, so it is refused. The value
  // is checked before the name, so "a b" with that value draws only the quotes message. A "<" or
  // ">" is refused with no message at all.
  const Refused refused[] = {{"z", "it's \"x\"", PropertyViewerWindow::kQuotesInValue},
                             {"a b", "it's \"x\"", PropertyViewerWindow::kQuotesInValue},
                             {"a b", "v", PropertyViewerWindow::kBadAttribName},
                             {"", "v", PropertyViewerWindow::kBadAttribName},
                             {"z", "a>b", nullptr},
                             {"<z", "v", nullptr}};
  for (const Refused& r : refused) {
    SCOPED_TRACE(std::string(r.name) + " / " + r.value);
    dialogs.requests.clear();
    document->messages.clear();
    // The name is set without focus, so the one commit when leaving the value field checks the
    // name and the value together.
    viewer->efAttribName->SetText(r.name);
    TypeAndLeave(viewer->efAttribVal, r.value);
    EXPECT_EQ(a->AttribNames()[2].ToString(), "z");
    EXPECT_TRUE(document->messages.empty());
    ASSERT_EQ(dialogs.requests.size(), r.message ? 1u : 0u);
    if (r.message) {
      EXPECT_EQ(dialogs.requests[0].message, r.message);
    }
  }

  // Reordering: up from the last row.
  document->messages.clear();
  viewer->lbAttribAlter->SetListIndex(2);
  // Up from row 2 swaps it with row 1, giving x, z, y; the selection follows the moved row, and
  // one object is reported.
  viewer->pbUp->Event_Action();
  EXPECT_EQ(a->AttribNames()[1].ToString(), "z");
  EXPECT_EQ(a->AttribNames()[2].ToString(), "y");
  EXPECT_EQ(viewer->lbAttribAlter->ListIndex(), 1);
  EXPECT_EQ(document->messages, (std::vector<String>{"object"}));

  // Deleting two selected rows: one report each, the last row first.
  document->messages.clear();
  // Rows 0 and 1 (x and z) are selected, leaving y as the only attribute.
  viewer->lbAttribAlter->SetSelected(0, true);
  viewer->lbAttribAlter->SetSelected(1, true);
  viewer->pbDelete->Event_Action();
  ASSERT_EQ(a->AttribCount(), 1);
  EXPECT_EQ(a->AttribNames()[0].ToString(), "y");
  EXPECT_EQ(viewer->lbAttribAlter->ListCount(), 1);
  EXPECT_EQ(document->messages.size(), 2u);
}

TEST_F(ViewerTest, PastedAttributesGoAfterTheSelectedRow) {
  const MarkupNodeRef doc = ParseDoc("<a x=\"1\" y=\"2\"/>");
  const MarkupNodeRef a = Cast<MarkupNode>(doc->Child[0]);
  viewer->LoadEle(a, document->relay);
  viewer->lbAttribAlter->SetListIndex(0);
  // The two pasted lines go in after row 0, giving x, p, q, y; the value "&amp;" is stored as
  // written.
  viewer->lbAttribAlter_PasteRow("p=\"&amp;\"\nq='v'");
  ASSERT_EQ(a->AttribCount(), 4);
  EXPECT_EQ(a->AttribNames()[1].ToString(), "p");
  EXPECT_EQ(a->AttribVals()[1].ToString(), "&amp;");
  EXPECT_EQ(a->AttribNames()[2].ToString(), "q");
  EXPECT_EQ(viewer->lbAttribAlter->ListCount(), 4);
  // A paste that holds no attribute adds nothing and draws one kBadPaste message.
  viewer->lbAttribAlter_PasteRow("not an attribute");
  EXPECT_EQ(a->AttribCount(), 4);
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].message, PropertyViewerWindow::kBadPaste);
}

TEST_F(ViewerTest, ContentEditsKeepEachKindSafe) {
  struct Case {
    const char* source;
    const char* typed;
    const char* stored;  // GetText afterwards
    bool cdata;
  };
  // A comment keeps its kind by storing "-->" as "--&gt;", and a CDATA section stores "]]>" as
  // "]]&gt;". A plain text node holding "<" is turned into CDATA, while a text with "&amp;" and a
  // bare "&" stays plain and is stored as typed.
  const Case cases[] = {
      {"<a><!--c--></a>", "x --> y", "x --&gt; y", false},
      {"<a><![CDATA[d]]></a>", "x ]]> y", "x ]]&gt; y", true},
      {"<a>t</a>", "1 < 2", "1 < 2", true},
      {"<a>t</a>", "fish &amp; chips & co", "fish &amp; chips & co", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    document->messages.clear();
    const MarkupNodeRef doc = ParseDoc(c.source);
    const TextNodeRef text = Cast<TextNode>(doc->Child[0]->Children()[0]);
    viewer->LoadEle(text, document->relay);
    TypeAndLeave(viewer->efNodeText, c.typed);
    EXPECT_EQ(text->GetText().ToString(), c.stored);
    EXPECT_EQ(text->IsCData(), c.cdata);
    EXPECT_EQ(document->messages, (std::vector<String>{"object"}));
    // Set Text again without typing changes nothing more.
    viewer->pbSetText->Event_Action();
    EXPECT_EQ(document->messages.size(), 1u);
  }
}

TEST_F(ViewerTest, CancelRestoresTheNodesContent) {
  const MarkupNodeRef doc = ParseDoc("<a>keep</a>");
  const TextNodeRef text = Cast<TextNode>(doc->Child[0]->Children()[0]);
  viewer->LoadEle(text, document->relay);
  viewer->efNodeText->SetFocus();
  viewer->efNodeText->SetText("typed");
  EXPECT_TRUE(viewer->pbCancel->Enabled());
  // Cancel refills the field from the node, disables itself and sends nothing.
  viewer->pbCancel->Event_Action();
  EXPECT_EQ(viewer->efNodeText->Text(), "keep");
  EXPECT_EQ(text->GetText().ToString(), "keep");
  EXPECT_FALSE(viewer->pbCancel->Enabled());
  EXPECT_TRUE(document->messages.empty());
}

TEST_F(ViewerTest, DeclarationTextAndSeveralTextNodes) {
  const MarkupNodeRef doc = ParseDoc("<!DOCTYPE a SYSTEM \"a.dtd\"><a>one<!--two--></a>");
  const MarkupNodeRef dtd = Cast<MarkupNode>(doc->Child[0]);
  viewer->LoadEle(dtd, document->relay);
  TypeAndLeave(viewer->efNodeText, "a SYSTEM \"b.dtd\"");
  // A doctype edit replaces its unparsed data and reports the node once.
  EXPECT_EQ(dtd->UnparsedData().ToString(), "a SYSTEM \"b.dtd\"");
  EXPECT_EQ(document->messages, (std::vector<String>{"object"}));

  document->messages.clear();
  const NodeRef a = doc->Child[1];
  // A text node and a comment are loaded together; the field starts empty because no single text
  // is shown.
  viewer->LoadTextArray(Array<NodeRef>{a->Children()[0], a->Children()[1]}, document->relay);
  EXPECT_EQ(viewer->Title(), "Multiple Text Items");
  EXPECT_EQ(viewer->efNodeText->Text(), "");
  TypeAndLeave(viewer->efNodeText, "x-->y");
  EXPECT_EQ(Cast<TextNode>(a->Children()[0])->GetText().ToString(), "x-->y");
  EXPECT_TRUE(Cast<TextNode>(a->Children()[1])->IsExComment());
  // The typed text goes to both nodes, each written the way its kind needs: raw in the text node,
  // "--&gt;" in the comment. One "updateall" is sent for the group.
  EXPECT_EQ(Cast<TextNode>(a->Children()[1])->GetText().ToString(), "x--&gt;y");
  EXPECT_EQ(document->messages, (std::vector<String>{"string:updateall"}));
}

TEST_F(ViewerTest, LoadingOtherNodesCommitsThePendingEditToTheOldNode) {
  const MarkupNodeRef doc = ParseDoc("<r><a/><b/></r>");
  const MarkupNodeRef r = Cast<MarkupNode>(doc->Child[0]);
  viewer->LoadEle(r->Child[0], document->relay);
  viewer->efEleName->SetFocus();
  viewer->efEleName->SetText("renamed");
  // Loading another node first commits the pending name to the old node, then shows the new one.
  viewer->LoadEle(r->Child[1], document->relay);
  EXPECT_EQ(Cast<MarkupNode>(r->Child[0])->Name().ToString(), "renamed");
  EXPECT_EQ(Cast<MarkupNode>(r->Child[1])->Name().ToString(), "b");
  EXPECT_EQ(viewer->efEleName->Text(), "b");
}

TEST_F(ViewerTest, SwitchingEmptyTagForm) {
  const MarkupNodeRef doc = ParseDoc("<a/>");
  const MarkupNodeRef a = Cast<MarkupNode>(doc->Child[0]);
  viewer->LoadEle(a, document->relay);
  ASSERT_TRUE(viewer->pbSwitchEle->Enabled());
  const bool before = a->IsEmpty;
  // The switch button toggles IsEmpty whatever its start value and reports the node once.
  viewer->pbSwitchEle->Event_Action();
  EXPECT_NE(a->IsEmpty, before);
  EXPECT_EQ(document->messages, (std::vector<String>{"object"}));
}

TEST_F(ViewerTest, LargeEditorTextReachesTheFieldAndCommitsOnLeaving) {
  const MarkupNodeRef doc = ParseDoc("<a k=\"v\"/>");
  const MarkupNodeRef a = Cast<MarkupNode>(doc->Child[0]);
  viewer->LoadEle(a, document->relay);
  viewer->lbAttribAlter->SetListIndex(0);
  std::vector<String> titles;
  AskDialog::LargeTextEditor previous =
      AskDialog::SetLargeTextEditor([&](const String& title, const String& text, String& result) {
        titles.push_back(title);
        result = text + "2";
        return true;
      });
  // The More button fills the value field only; the node changes when the field loses focus, as
  // with typing.
  viewer->pbAttValMore->Event_Action();
  EXPECT_EQ(viewer->efAttribVal->Text(), "v2");
  EXPECT_EQ(a->AttribVals()[0].ToString(), "v");  // not yet committed
  viewer->efAttribVal->SetFocus();
  viewer->ClearFocus();
  EXPECT_EQ(a->AttribVals()[0].ToString(), "v2");
  AskDialog::SetLargeTextEditor(previous);
  EXPECT_EQ(titles, (std::vector<String>{"Attribute Value Editor"}));
}

TEST_F(ViewerTest, EndingAnEditByKeyHandsTheFocusToTheDocumentsTree) {
  const MarkupNodeRef doc = ParseDoc("<a>text</a>");
  const TextNodeRef text = Cast<TextNode>(doc->Child[0]->Children()[0]);
  viewer->LoadEle(text, document->relay);
  viewer->efNodeText->SetFocus();
  viewer->efNodeText->SetText("typed");
  // Tab is handled (true), commits the typed text, and shows the document window with its treeView
  // focused, the window being found through the relay's "window" request.
  EXPECT_TRUE(viewer->efNodeText_KeyDown(String(1, '\t')));
  EXPECT_EQ(text->GetText().ToString(), "typed");
  EXPECT_TRUE(document->Visible());
  EXPECT_EQ(document->Focus(), document->treeView.Get());
}

TEST_F(ViewerTest, ListKeysAddAttributesAndStepTheSelection) {
  const MarkupNodeRef doc = ParseDoc("<a x=\"1\" y=\"2\"/>");
  const MarkupNodeRef a = Cast<MarkupNode>(doc->Child[0]);
  viewer->LoadEle(a, document->relay);
  EXPECT_FALSE(viewer->lbAttribAlter_KeyDown("N"));  // only lower-case "n" adds
  EXPECT_EQ(a->AttribCount(), 2);
  // SelAttributes selects row 0 and loads its name; Up is disabled on the first row and Down is
  // enabled.
  viewer->SelAttributes();
  EXPECT_EQ(viewer->lbAttribAlter->ListIndex(), 0);
  EXPECT_EQ(viewer->efAttribName->Text(), "x");
  EXPECT_FALSE(viewer->pbUp->Enabled());
  EXPECT_TRUE(viewer->pbDown->Enabled());
  EXPECT_TRUE(viewer->lbAttribAlter_KeyDown(String(1, Keyboard::kUp)));  // wraps to the last row
  EXPECT_EQ(viewer->lbAttribAlter->ListIndex(), 1);
  EXPECT_EQ(viewer->efAttribVal->Text(), "2");
  // Lower-case "n" and the space key each add an attribute, so two adds give 4, the last one
  // "AttributeName", with one report each.
  EXPECT_TRUE(viewer->lbAttribAlter_KeyDown("n"));
  EXPECT_TRUE(viewer->lbAttribAlter_KeyDown(" "));
  ASSERT_EQ(a->AttribCount(), 4);
  EXPECT_EQ(a->AttribNames()[3].ToString(), "AttributeName");
  EXPECT_EQ(document->messages.size(), 2u);
}

TEST(PropertyViewerSeamTest, TheApplicationReachesTheSingleViewerWhichHidesOnClose) {
  commontest::FreshPrefs();
  InstallPropertyViewer();
  // InstallPropertyViewer makes ViewerLink hand out one PropertyViewerWindow, the same one on
  // every call, and not yet open.
  const Ref<Window> window = ViewerLink::PropertyViewer();
  ASSERT_TRUE(dynamic_cast<PropertyViewerWindow*>(window.Get()));
  EXPECT_EQ(ViewerLink::PropertyViewer(), window);
  EXPECT_FALSE(ViewerLink::PropertyViewerOpen());

  const MarkupNodeRef doc = ParseDoc("<a/>");
  Ref<FakeDocument> document = NewWindow<FakeDocument>();
  // While the viewer is not marked open, EditPropertyFor loads nothing.
  ViewerLink::EditPropertyFor(doc->Child[0], document->relay);  // hidden: ignored
  EXPECT_EQ(Cast<PropertyViewerWindow>(window)->EditedPropertyOf(), nullptr);
  ViewerLink::EditPropertySetIsOpen(true);
  ViewerLink::EditPropertyFor(doc->Child[0], document->relay);
  EXPECT_EQ(ViewerLink::EditedPropertyOf(), doc->Child[0]);

  // A close outside a quit hides the window and keeps what it shows.
  EXPECT_FALSE(window->Close());
  EXPECT_FALSE(window->IsClosed());
  EXPECT_FALSE(window->Visible());
  EXPECT_EQ(Cast<PropertyViewerWindow>(window)->EditedPropertyOf(), doc->Child[0]);
  EXPECT_TRUE(window->CloseWindow(true));
  document->Close();
}

}  // namespace
