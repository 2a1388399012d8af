// The find and replace window over the front document's source field.
#include <functional>

#include "FindTestSupport.h"
#include "find/FindReplaceWindow.h"
#include "find/TreeFindWindow.h"

using namespace findtest;

namespace {

class FindReplaceWindowTest : public FindTest {
 protected:
  // Closes the find window whenever a test left it open, before the base TearDown closes the
  // documents.
  void TearDown() override {
    if (find && !find->IsClosed()) find->Close();
    FindTest::TearDown();
  }
  // Held by the fixture so TearDown can still reach it after a test stops early.
  Ref<FindReplaceWindow> find;
};

}  // namespace

// Each case opens a document, sets the options and a selection, then runs its steps, checking the
// selection and the running beep count after each one.
TEST_F(FindReplaceWindowTest, FindSelectsHitsOrBeepsAndGoesBackToTheStart) {
  struct Step {
    std::function<void(FindReplaceWindow&)> action;
    Integer selStart, selLength;  // sourceField's selection afterwards
    int beeps;                    // beeps so far
  };
  struct Case {
    const char* name;
    const char* text;
    Integer selStart, selLength;
    bool wrap, startAtTop, caseSensitive;
    const char* findText;
    std::vector<Step> steps;
  };
  auto Find = [](FindReplaceWindow& w) { w.mFind(); };
  // Selections count characters, not bytes: in "été FOO" each é is two bytes, yet FOO is found at
  // 4. Without Wrap, a Find past the last hit beeps and parks the caret at 0, so the next Find
  // starts from the top. With Start at top, every Find lands on the first hit.
  const std::vector<Case> cases = {
      {"steps to the next hit",
       "foo bar foo",
       0,
       0,
       false,
       false,
       false,
       "foo",
       {{Find, 0, 3, 0}, {Find, 8, 3, 0}}},
      {"past the last hit: beep, caret at the start, then the first hit",
       "foo bar foo",
       8,
       3,
       false,
       false,
       false,
       "foo",
       {{Find, 0, 0, 1}, {Find, 0, 3, 1}}},
      {"wrap finds the first hit without a beep",
       "foo bar foo",
       8,
       3,
       true,
       false,
       false,
       "foo",
       {{Find, 0, 3, 0}}},
      {"start at top finds the same first hit",
       "a foo foo",
       6,
       3,
       false,
       true,
       false,
       "foo",
       {{Find, 2, 3, 0}, {Find, 2, 3, 0}}},
      {"character positions after a two-byte character",
       "\xC3\xA9t\xC3\xA9 FOO",
       0,
       0,
       false,
       false,
       false,
       "foo",
       {{Find, 4, 3, 0}}},
      {"case sensitive misses another case", "FOO", 0, 0, false, false, true, "foo", {{Find, 0, 0, 1}}},
      {"replace and find inserts at the caret, then selects the next hit",
       "ab foo",
       0,
       0,
       false,
       false,
       false,
       "foo",
       {{[](FindReplaceWindow& w) { w.pbFindReplace_Action(); }, 4, 3, 0}}},
  };
  // Every case opens a fresh document and a fresh window and closes both at the end, so no option
  // carries over to the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = OpenDocument(c.text, false);
    find = FindReplaceWindow::Instance();
    find->efFind->SetText(c.findText);
    // The replacement "Z" matters only to Replace and Find: with an empty selection it is inserted
    // at the caret, moving the "foo" of "ab foo" from 3 to 4.
    find->efReplace->SetText("Z");
    find->ckWrap->SetValue(c.wrap);
    find->clStartAtTop->SetValue(c.startAtTop);
    find->cbSensitive->SetValue(c.caseSensitive);
    doc->sourceField->ChangeSelection(c.selStart, c.selLength);
    // Beeps are counted from here, so nothing in the setup is counted.
    host.beeps = 0;
    for (const Step& s : c.steps) {
      s.action(*find);
      EXPECT_EQ(doc->sourceField->SelStart(), s.selStart);
      EXPECT_EQ(doc->sourceField->SelLength(), s.selLength);
      EXPECT_EQ(host.beeps, s.beeps);
    }
    find->Close();
    doc->Close();
  }
}

// A search text with no hit leaves the text as it was and beeps once; Whole words spares the "cat"
// inside "concat".
TEST_F(FindReplaceWindowTest, ReplaceAll) {
  struct Case {
    const char* text;
    const char* findText;
    bool caseSensitive, wholeWords;
    const char* expected;
    int beeps;
  };
  const std::vector<Case> cases = {
      {"Foo FOO foo", "foo", false, false, "x x x", 0},
      {"Foo FOO foo", "foo", true, false, "Foo FOO x", 0},
      {"abc", "zz", false, false, "abc", 1},
      {"cat concat", "cat", false, true, "x concat", 0},
  };
  for (const Case& c : cases) {
    auto doc = OpenDocument(c.text, false);
    find = FindReplaceWindow::Instance();
    find->efFind->SetText(c.findText);
    find->efReplace->SetText("x");
    find->cbSensitive->SetValue(c.caseSensitive);
    find->ckWholeWords->SetValue(c.wholeWords);
    host.beeps = 0;
    find->pbReplaceAll_Action();
    EXPECT_EQ(doc->sourceField->Text(), c.expected) << c.text;
    EXPECT_EQ(host.beeps, c.beeps) << c.text;
    find->Close();
    doc->Close();
  }
}

// Without a document window, Find closes the window with no beep and clears FindWinOpen. When the
// front document shows its tree, Find goes to that document's FindCommand, which opens the tree
// find window.
TEST_F(FindReplaceWindowTest, HandsOverOrClosesWithoutASourceView) {
  find = FindReplaceWindow::Instance();
  EXPECT_TRUE(FindReplaceWindow::FindWinOpen);
  find->efFind->SetText("a");
  find->mFind();  // no document window: closes silently
  EXPECT_TRUE(find->IsClosed());
  EXPECT_FALSE(FindReplaceWindow::FindWinOpen);
  EXPECT_EQ(host.beeps, 0);

  auto doc = OpenDocument("<a/>", true);
  find = FindReplaceWindow::Instance();
  find->mFind();  // the document shows its tree: its own Find runs and the window closes
  EXPECT_TRUE(find->IsClosed());
  EXPECT_EQ(doc->findCommands, 1);
  ASSERT_TRUE(doc->FindXMLObject->TreeFind);

  // A new window starts empty, with every option off.
  find = FindReplaceWindow::Instance();
  EXPECT_EQ(find->efFind->Text(), "");
  EXPECT_FALSE(find->cbSensitive->Value() || find->ckWrap->Value() || find->ckWholeWords->Value() ||
               find->clStartAtTop->Value());
  // The same window is answered while it is open.
  EXPECT_EQ(FindReplaceWindow::Instance().Get(), find.Get());
}

// Of two open documents, only the one shown last is searched: "target" is found at 4, six
// characters long, and the back document's caret stays where it was.
TEST_F(FindReplaceWindowTest, TheFrontDocumentIsSearched) {
  auto back = OpenDocument("one target", false);
  auto front = OpenDocument("two target", false);
  front->Show();
  for (auto& d : {back, front}) d->sourceField->ChangeSelection(0, 0);
  find = FindReplaceWindow::Instance();
  find->efFind->SetText("target");
  find->mFind();
  EXPECT_EQ(find->Source().Get(), front.Get());
  EXPECT_EQ(host.beeps, 0);
  EXPECT_EQ(front->sourceField->SelStart(), 4);
  EXPECT_EQ(front->sourceField->SelLength(), 6);
  EXPECT_EQ(back->sourceField->SelLength(), 0);
}

// Shift+Return in the find field types a line break instead of searching, so the search text can
// span lines; Enter in either field runs Find.
TEST_F(FindReplaceWindowTest, ReturnFindsAndShiftReturnTypesALineBreak) {
  auto doc = OpenDocument("a\rb a\rb", false);
  doc->sourceField->ChangeSelection(0, 0);
  find = FindReplaceWindow::Instance();
  find->efFind->SetText("a");
  // Shift+Return puts the "\r" after the "a" at the caret, and SetSelText then adds "b" after it.
  find->efFind->SetSelStart(1);
  guitest::Key(find->efFind->Widget(), Qt::Key_Return, "\r", Qt::ShiftModifier);
  find->efFind->SetSelText("b");
  EXPECT_EQ(find->efFind->Text(), "a\rb");
  // Enter in the replace field only finds, so the source is unchanged and the first "a\rb", three
  // characters, is selected.
  EXPECT_TRUE(find->efReplace->onEnterKey());  // Find, not Replace && Find
  EXPECT_EQ(doc->sourceField->SelStart(), 0);
  EXPECT_EQ(doc->sourceField->SelLength(), 3);
  EXPECT_EQ(doc->sourceField->Text(), "a\rb a\rb");
  // The next Find starts after the current selection and reaches the second hit at 4.
  EXPECT_TRUE(find->efFind->onEnterKey());
  EXPECT_EQ(doc->sourceField->SelStart(), 4);
  // Return without Shift finds as Enter does, from the top again once Start at top is on.
  find->clStartAtTop->SetValue(true);
  guitest::Key(find->efFind->Widget(), Qt::Key_Return, "\r");
  EXPECT_EQ(find->efFind->Text(), "a\rb");
  EXPECT_EQ(doc->sourceField->SelStart(), 0);
  EXPECT_EQ(doc->sourceField->SelLength(), 3);
}
