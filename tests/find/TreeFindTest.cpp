// The tree search, its results list, the Tree Find window and the document's find manager.
#include <stdexcept>

#include "FindTestSupport.h"
#include "find/TreeFindWindow.h"
#include "find/TreeFindList.h"
#include "xml/TextNode.h"

using namespace findtest;

namespace {

const char* const kDocument =
    "<?xml version=\"1.0\"?><!DOCTYPE doc><doc><a id=\"ax12\">a &lt; b</a><b id=\"y\" class=\"x1\">note</b>"
    "<!-- a note --><![CDATA[note]]><c href=\"a &amp; b\"/><!----></doc>";

// A row's node: an element by its name, a text node by its kind and content.
String Describe(const NodeRef& node) {
  if (auto e = TryCast<MarkupNode>(node)) return e->Name().ToString();
  auto t = Cast<TextNode>(node);
  const String kind = t->IsExComment() ? "comment:" : t->IsCData() ? "cdata:" : "text:";
  return kind + t->GetEscapedText().ToString();
}

class TreeFindTest : public FindTest {
 protected:
  void SetUp() override {
    FindTest::SetUp();
    doc = OpenDocument(kDocument, true);
    doc->FindXMLObject->OpenFind();
    win = doc->FindXMLObject->TreeFind;
    ASSERT_TRUE(win);
    list = win->lbResults;
  }
  std::vector<String> Results() {
    std::vector<String> out;
    for (Integer r = 0; r <= list->uBoundRows; ++r) out.push_back(Describe(list->NodeOfRow(r)));
    return out;
  }
  // Ticks exactly the kinds in mask: "?!etcd" (PI, declaration, element, text, comment, CDATA).
  void Kinds(const String& mask) {
    win->cbPI->SetValue(mask.find('?') != String::npos);
    win->cbExclam->SetValue(mask.find('!') != String::npos);
    win->cbNormal->SetValue(mask.find('e') != String::npos);
    win->cbText->SetValue(mask.find('t') != String::npos);
    win->cbComment->SetValue(mask.find('c') != String::npos);
    win->cbCdata->SetValue(mask.find('d') != String::npos);
    win->SetEnableds();
  }

  Ref<FakeDocument> doc;
  Ref<TreeFindWindow> win;
  Ref<TreeFindList> list;
};

}  // namespace

TEST_F(TreeFindTest, SearchesByKindNameTextAndAttributes) {
  struct Case {
    const char* name;
    const char* value;
    const char* kinds;
    bool contains, separately;
    const char* attName;
    const char* attValue;
    std::vector<String> expected;
  };
  const std::vector<Case> cases = {
      {"an empty value lists every element and only empty texts",
       "",
       "?!etcd",
       true,
       false,
       "",
       "",
       {"xml", "DOCTYPE", "doc", "a", "b", "c", "comment:"}},
      {"a declaration by its name without the marker", "DOCTYPE", "!", false, false, "", "", {"DOCTYPE"}},
      {"the marker is not part of the name", "!DOCTYPE", "!", false, false, "", "", {}},
      {"texts as the user reads them", "a < b", "t", true, false, "", "", {"text:a < b"}},
      {"not by their escaped source", "&lt;", "t", true, false, "", "", {}},
      {"comments only", "note", "c", true, false, "", "", {"comment: a note "}},
      {"plain texts only", "note", "t", true, false, "", "", {"text:note"}},
      {"CDATA only", "note", "d", true, false, "", "", {"cdata:note"}},
      {"attribute values match the search value", "x1", "e", true, false, "", "", {"a", "b"}},
      {"an attribute lists an element of an unticked kind", "y", "?", false, false, "", "", {"b"}},
      {"separately: one attribute must satisfy both patterns", "", "e", true, true, "id", "x1", {"a"}},
      {"separately: values compared as stored", "", "e", false, true, "href", "a &amp; b", {"c"}},
      {"separately: not unescaped", "", "e", false, true, "href", "a & b", {}},
      {"separately: a blank name pattern lists every matching element",
       "",
       "e",
       true,
       true,
       "",
       "zzz",
       {"doc", "a", "b", "c"}},
      // The attribute test comes first: the PI's and the declaration's attributes match too.
      {"the wildcard matches any name",
       "****",
       "e",
       false,
       false,
       "",
       "",
       {"xml", "DOCTYPE", "doc", "a", "b", "c"}},
      {"exact match ignores case", "A", "e", false, false, "", "", {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Kinds(c.kinds);
    win->pmMatchType->SetListIndex(c.contains ? 1 : 0);
    if (win->ckSearchAttsSeparately->Value() != c.separately) {
      win->ckSearchAttsSeparately->SetValue(c.separately);
      list->SearchAttsSeparately = c.separately;
      win->SetEnableds();
    }
    win->efValue->SetText(c.value);
    win->efAttribName->SetText(c.attName);
    win->efAttribValue->SetText(c.attValue);
    win->mFind();
    EXPECT_EQ(Results(), c.expected);
    EXPECT_EQ(win->Title(), "Tree Find: " + std::to_string(c.expected.size()) + " found");
  }
  // Match Case: "A" no longer finds a.
  win->cbSensitive->SetValue(true);
  list->CaseSensitive = true;
  win->efValue->SetText("A");
  win->mFind();
  EXPECT_EQ(Results(), std::vector<String>());
}

TEST_F(TreeFindTest, AddToAndSearchWithinResults) {
  Kinds("e");
  win->efValue->SetText("b");  // Contains: "doc" has none, "a" none, "b" yes, "c" none; values: "a &amp; b"
  win->mFind();
  EXPECT_EQ(Results(), std::vector<String>({"b", "c"}));
  list->AddToResults = true;
  win->mFind();
  EXPECT_EQ(Results(), std::vector<String>({"b", "c", "b", "c"}));
  EXPECT_EQ(win->Title(), "Tree Find: 4 found");
  list->SearchInResults = true;  // with Add To Results as well: nothing happens
  win->efValue->SetText("href");
  win->mFind();
  EXPECT_EQ(Results().size(), 4u);
  list->AddToResults = false;
  win->mFind();
  EXPECT_EQ(Results(), std::vector<String>({"c", "c"}));
}

TEST_F(TreeFindTest, TheKindsInterlockWithTheAttributeControls) {
  EXPECT_TRUE(win->ckSearchAttsSeparately->Enabled());
  EXPECT_FALSE(win->efAttribName->Enabled());
  win->ckSearchAttsSeparately->SetValue(true);
  win->ckSearchAttsSeparately->onAction();
  EXPECT_TRUE(win->efAttribName->Enabled() && win->efAttribValue->Enabled());
  win->efAttribName->SetText("id");
  Kinds("tcd");
  EXPECT_FALSE(win->ckSearchAttsSeparately->Enabled());
  EXPECT_FALSE(win->ckSearchAttsSeparately->Value());
  EXPECT_FALSE(list->SearchAttsSeparately);
  EXPECT_FALSE(win->efAttribName->Enabled() || win->efAttribValue->Enabled());
  EXPECT_EQ(win->efAttribName->Text(), "id");
  Kinds("!");
  EXPECT_TRUE(win->ckSearchAttsSeparately->Enabled());
  EXPECT_FALSE(win->ckSearchAttsSeparately->Value());
}

TEST_F(TreeFindTest, ARowShowsItsNodeAndGoneNodesAreDropped) {
  Kinds("e");
  win->efValue->SetText("");
  win->mFind();
  // The declaration's empty attribute value matches the empty search value.
  ASSERT_EQ(Results(), std::vector<String>({"DOCTYPE", "doc", "a", "b", "c"}));
  list->SetSelected(3, true);  // b: the document's tree opens to it and selects it alone
  list->TryCallChange();
  ASSERT_EQ(doc->treeView->SelCount(), 1);
  EXPECT_EQ(Describe(doc->treeView->NodeOfRow(doc->treeView->ListIndex())), "b");

  // Delete a and c in the document, then select the row of a.
  MarkupNodeRef d = Cast<MarkupNode>(doc->root->Child[2]);
  NodeRef a = d->Child[0], c = d->Child[4];
  a->LeaveParent();
  c->LeaveParent();
  list->SetSelected(2, true);
  list->TryCallChange();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], TreeFindList::kGoneMessage);
  EXPECT_EQ(Results(), std::vector<String>({"DOCTYPE", "doc", "b"}));
  host.messages.clear();

  // A node renamed in the document: selecting its row refreshes the rows' texts.
  Cast<MarkupNode>(list->NodeOfRow(2))->Text = Tessel("renamed");
  list->UnSelect();
  list->TryCallChange();
  list->SetSelected(2, true);
  list->TryCallChange();
  EXPECT_EQ(list->Cell[2].substr(0, 7), "renamed");
  a->Dispose();
  c->Dispose();
}

TEST_F(TreeFindTest, TheManagerKeepsOneWindowPerDocument) {
  doc->FindXMLObject->OpenFind();
  EXPECT_EQ(doc->FindXMLObject->TreeFind.Get(), win.Get());
  // Source view: the window hides; a search only beeps.
  doc->FlipMode();
  EXPECT_FALSE(win->Visible());
  host.beeps = 0;
  win->mFind();
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(win->Title(), TreeFindWindow::kTitle);
  doc->FlipMode();
  EXPECT_TRUE(win->Visible());
  // Closed by the user: forgotten, and the next Find makes a fresh one.
  win->Close();
  EXPECT_FALSE(doc->FindXMLObject->TreeFind);
  doc->FlipMode();
  doc->FlipMode();
  EXPECT_FALSE(doc->FindXMLObject->TreeFind);
  doc->FindXMLObject->OpenFind();
  Ref<TreeFindWindow> second = doc->FindXMLObject->TreeFind;
  ASSERT_TRUE(second);
  EXPECT_NE(second.Get(), win.Get());
  EXPECT_EQ(second->lbResults->MyFindManager.Get(), doc->FindXMLObject.Get());
  // Two documents: each window searches its own.
  auto other = OpenDocument("<other/>", true);
  other->FindXMLObject->OpenFind();
  Ref<TreeFindWindow> otherWin = other->FindXMLObject->TreeFind;
  otherWin->efValue->SetText("");
  otherWin->mFind();
  EXPECT_EQ(otherWin->Title(), "Tree Find: 1 found");
  // Closing a document closes its Tree Find window, hidden or not.
  other->FlipMode();
  other->Close();
  EXPECT_TRUE(otherWin->IsClosed());
  doc->Close();
  EXPECT_TRUE(second->IsClosed());
}

namespace {

// A results list whose set-up fails, on a window of its own.
class FailingList : public TreeFindList {
 public:
  void XMLInit() override { throw std::runtime_error("set-up"); }
};
class FailingListWindow : public Window {
 public:
  FailingListWindow() : Window(kFrameDocument, 200, 200) {
    bar = Add(New<TreeListScrollBar>(), "ScrollBar1", 184, 0, 16, 200);
    list = Add(New<FailingList>(), "lbResults", 0, 0, 184, 200, Control::kLockAll);
    list->onMyScrollBar = [this] { return bar; };
  }
  Ref<TreeListScrollBar> bar;
  Ref<FailingList> list;
};

using TreeFindListOpenTest = FindTest;

}  // namespace

TEST_F(TreeFindListOpenTest, AFailureWhileTheListSetsItselfUpIsNamedByThePlaceAlone) {
  Ref<FailingListWindow> w = NewWindow<FailingListWindow>();
  w->Show();
  EXPECT_EQ(host.messages, std::vector<String>{"exception in xmllist: open"});
  EXPECT_TRUE(w->Visible());
  w->Close();
}
