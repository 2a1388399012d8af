#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "CommonTestSupport.h"
#include "services/Disposal.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/MenuBar.h"
#include "platform/gui/MenuDispatch.h"
#include "platform/gui/MenuItem.h"
#include "widgets/ToolTipManager.h"

namespace {

using commontest::FieldProbe;
using commontest::FieldWindow;

class TextFieldTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(false); }
  void Open(bool readOnly) {
    if (w) w->Close();
    w = NewWindow<FieldWindow<FieldProbe>>(readOnly);
    w->Show();
    f = w->field;
    f->SetFocus();
    f->onTextChange = [this] { log.push_back("TextChange"); };
    f->onSelChange = [this] { log.push_back("SelChange"); };
    bar = New<MenuBar>();
    Ref<MenuItem> edit = New<MenuItem>("Edit");
    bar->Append(edit);
    for (const char* name : {"EditUndo", "EditRedo", "EditCut", "EditCopy", "EditPaste", "EditSelectAll",
                             "EditDeselect", "MenuSelOpenFile"}) {
      Ref<MenuItem> item = New<MenuItem>(name);
      item->SetName(name);
      edit->Append(item);
    }
    previousBar = MenuDispatch::CurrentMenuBar();
    MenuDispatch::SetMenuBar(bar);
    previousChain = MenuDispatch::SetTargetChain([this] { return std::vector<MenuHandlerTarget*>{f.Get()}; });
  }
  void TearDown() override {
    MenuDispatch::SetTargetChain(previousChain);
    MenuDispatch::SetMenuBar(previousBar);
    TextField::MacNavigationKeys = false;
    w->Close();
  }
  bool Enabled(const char* name) {
    MenuDispatch::UpdateMenus();
    return bar->Lookup(name)->Enabled();
  }
  bool Choose(const char* name) { return MenuDispatch::Choose(bar->Lookup(name)); }
  Integer Snapshots() const { return f->UndoSnapshotCount(); }

  RecordingHost host;
  Ref<FieldWindow<FieldProbe>> w;
  Ref<FieldProbe> f;
  std::vector<String> log;
  Ref<MenuBar> bar, previousBar;
  MenuDispatch::TargetChain previousChain;
};

TEST_F(TextFieldTest, TypingIsOneUndoStepAfterThePause) {
  f->OpenWithText("x ");
  f->SetSelStart(2);
  log.clear();
  commontest::Type(f, "abc");
  EXPECT_EQ(f->Text(), "x abc");
  EXPECT_EQ(Snapshots(), 1);  // deferred: the keys only restarted the pause
  EXPECT_TRUE(f->SnapshotPending());
  EXPECT_TRUE(f->RunOutPause());
  EXPECT_EQ(Snapshots(), 2);
  log.clear();
  EXPECT_TRUE(Choose("EditUndo"));
  EXPECT_EQ(f->Text(), "x ");
  EXPECT_TRUE(Choose("EditUndo"));  // depth 1: Undo now redoes
  EXPECT_EQ(f->Text(), "x abc");
  EXPECT_TRUE(log.empty());  // undo and redo are silent to the owner
  EXPECT_EQ(host.beeps, 0);
}

TEST_F(TextFieldTest, TheFirstSnapshotIsTheTextAsTheFieldReadsItBack) {
  // Every form of line end, multi-byte characters, long runs of ASCII, and texts the field must
  // be asked about (a line separator of the text's own, bytes that are not UTF-8); then large
  // texts, read through while the widget takes them.
  std::vector<String> cases = {
      "a\r\nb\nc\rd",
      "no line end at all, but more than eight bytes",
      "LF line ends only\nl\xC3\xA9ne\n\nend",
      String("0123456789abcdef\n0123456789\r\n01234567\n\n"),
      "l\xC3\xA9ne\n\xF0\x9D\x84\x9E\r\nend",
      "sep \xE2\x80\xA8 x\ny",
      "bad \xFF bytes\n",
      "",
  };
  for (const String& line : {"l\xC3\xA9ne of text\n", "a line\r\n"}) {
    String large;
    while (large.size() < (5u << 20)) large += line;
    cases.push_back(large);
    cases.push_back(large + "bad \xFF byte at the end");
  }
  f->SetUndos(10);
  for (const String& text : cases) {
    f->OpenWithText(Tessel(text));
    const String head = text.substr(0, 40);
    ASSERT_EQ(f->UndoSnapshotCount(), 1) << head;
    EXPECT_TRUE(f->UndoSnapshot(0).ToString() == f->Text()) << head;
    EXPECT_TRUE(f->TextEquals(f->Text())) << head;
  }
}

TEST_F(TextFieldTest, TheTextComparesWithARopeOfAnEarlierText) {
  // The rope of a text opened with LF line ends (kept as they are), then the field changed and
  // changed back: equal again, and not while it differs, even in size alone.
  f->SetUndos(10);
  String text;
  for (int i = 0; i < 40000; ++i) text += i % 9 == 0 ? "l\xC3\xA9ne\n" : "ab";
  f->OpenWithText(Tessel(text));
  TextRope saved;
  f->CurrentText(saved);
  EXPECT_TRUE(f->TextEquals(saved));
  for (const Integer at : {Integer{0}, Integer{70001}, f->Length()}) {
    SCOPED_TRACE(at);
    f->ChangeSelection(at, 0);
    f->SetSelText("x");
    EXPECT_FALSE(f->TextEquals(saved));
    f->ChangeSelection(at, 1);
    f->SetSelText("\r");
    EXPECT_FALSE(f->TextEquals(saved));  // the same size
    f->ChangeSelection(at, 1);
    f->SetSelText("");
    EXPECT_TRUE(f->TextEquals(saved));
  }
}

TEST_F(TextFieldTest, UndoAndRedoAtDepthTenKeepElevenSnapshots) {
  f->SetUndos(10);
  f->OpenWithText("0");
  for (int i = 1; i <= 12; ++i) f->SetText(std::to_string(i));  // each an immediate snapshot
  ASSERT_EQ(Snapshots(), 11);
  EXPECT_EQ(f->UndoSnapshot(0).ToString(), "2");
  for (int i = 11; i >= 2; --i) {
    f->UndoMe(true);
    EXPECT_EQ(f->Text(), std::to_string(i));
  }
  f->UndoMe(true);  // the opening text can no longer be reached
  EXPECT_EQ(f->Text(), "2");
  EXPECT_EQ(host.beeps, 1);
  EXPECT_TRUE(Enabled("EditRedo"));
  EXPECT_FALSE(Enabled("EditUndo"));
  EXPECT_TRUE(Choose("EditRedo"));
  EXPECT_EQ(f->Text(), "3");
  // A new change empties the redo side; Redo then beeps.
  f->SetText("new");
  f->UndoMe(false);
  EXPECT_EQ(f->Text(), "new");
  EXPECT_EQ(host.beeps, 2);
}

TEST_F(TextFieldTest, DepthOneUndoToggles) {
  f->OpenWithText("one");
  f->SetText("two");
  EXPECT_TRUE(Enabled("EditUndo"));
  EXPECT_FALSE(Enabled("EditRedo"));
  for (const char* expected : {"one", "two", "one"}) {
    Choose("EditUndo");
    EXPECT_EQ(f->Text(), expected);
    EXPECT_TRUE(Enabled("EditUndo"));
    EXPECT_FALSE(Enabled("EditRedo"));
  }
  EXPECT_EQ(host.beeps, 0);
}

TEST_F(TextFieldTest, ReadOnlyFieldTakesNoSnapshotsAndUndoBeeps) {
  Open(true);
  EXPECT_EQ(f->Undos(), 0);
  f->SetText("shown");
  EXPECT_EQ(Snapshots(), 0);
  EXPECT_FALSE(Enabled("EditUndo"));
  Choose("EditUndo");
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(f->Text(), "shown");
}

TEST_F(TextFieldTest, UndoRightAfterTypingUndoesTheTyping) {
  // Depth 1 and depth 10: the pending typing is flushed before the snapshots are counted.
  for (Integer depth : {1, 10}) {
    SCOPED_TRACE(depth);
    f->SetUndos(depth);
    f->OpenWithText("");
    commontest::Type(f, "ab");
    ASSERT_TRUE(f->SnapshotPending());
    Choose("EditUndo");
    EXPECT_EQ(f->Text(), "");
    EXPECT_EQ(host.beeps, 0);
    // Redo right after fresh typing never overwrites it.
    commontest::Type(f, "x");
    f->UndoMe(false);
    EXPECT_EQ(f->Text(), "x");
    EXPECT_EQ(host.beeps, 1);
    host.beeps = 0;
  }
}

TEST_F(TextFieldTest, TheMenuPassTakesThePendingSnapshot) {
  f->OpenWithText("");
  commontest::Type(f, "hi");
  EXPECT_TRUE(Enabled("EditUndo"));
  EXPECT_FALSE(f->SnapshotPending());
  EXPECT_EQ(Snapshots(), 2);
}

TEST_F(TextFieldTest, FlushWithoutFurtherTypingAddsNoEqualSnapshot) {
  f->SetUndos(10);
  f->OpenWithText("");
  commontest::Type(f, "ab");
  f->Flush();
  EXPECT_EQ(Snapshots(), 2);
  EXPECT_TRUE(f->SnapshotPending());
  EXPECT_TRUE(f->RunOutPause());
  EXPECT_EQ(Snapshots(), 2);
  f->UndoMe(true);
  EXPECT_EQ(f->Text(), "");
  // Typing after the flush is still caught by the follow-up snapshot.
  f->OpenWithText("");
  commontest::Type(f, "ab");
  f->Flush();
  f->SetSelStart(2);
  commontest::Type(f, "c");
  f->RunOutPause();
  EXPECT_EQ(Snapshots(), 3);
  f->UndoMe(true);
  EXPECT_EQ(f->Text(), "ab");
}

TEST_F(TextFieldTest, AnArrowKeyLeavesThePasteDeferred) {
  f->OpenWithText("ab");
  Clipboard().SetText("P");
  Choose("EditPaste");  // no key before it: recorded at once
  EXPECT_EQ(Snapshots(), 2);
  EXPECT_FALSE(f->SnapshotPending());
  guitest::Key(f->Widget(), Qt::Key_Left, QString());
  Choose("EditPaste");
  EXPECT_EQ(f->Text(), "abPP");
  EXPECT_TRUE(f->SnapshotPending());
}

TEST_F(TextFieldTest, NavigationKeysLinuxAndMacLayouts) {
  // Characters, not bytes: each line holds multi-byte letters.
  f->OpenWithText("h\xC3\xA9llo\rw\xC3\xB6rld \xE2\x82\xAC\rend");
  f->SetSelStart(8);  // "w\xC3\xB6|rld"
  guitest::Key(f->Widget(), Qt::Key_End, QString());
  EXPECT_EQ(f->SelStart(), 13);  // before the second CR
  guitest::Key(f->Widget(), Qt::Key_Home, QString(), Qt::ShiftModifier);
  EXPECT_EQ(f->SelStart(), 6);
  EXPECT_EQ(f->SelText(), "w\xC3\xB6rld \xE2\x82\xAC");
  guitest::Key(f->Widget(), Qt::Key_End, QString());  // at the line's end already: nothing
  guitest::Key(f->Widget(), Qt::Key_End, QString());
  EXPECT_EQ(f->SelStart(), 13);
  EXPECT_EQ(f->SelLength(), 0);

  TextField::MacNavigationKeys = true;
  f->SetSelStart(8);
  guitest::Key(f->Widget(), Qt::Key_Home, QString());  // 500 back ends at 0
  EXPECT_EQ(f->SelStart(), 0);
  guitest::Key(f->Widget(), Qt::Key_PageDown, QString());
  EXPECT_EQ(f->SelStart(), 17);
  guitest::Key(f->Widget(), Qt::Key_Left, QString(), Qt::ControlModifier);  // Command-Left
  EXPECT_EQ(f->SelStart(), 14);
  EXPECT_EQ(f->Text(), "h\xC3\xA9llo\rw\xC3\xB6rld \xE2\x82\xAC\rend");
}

TEST_F(TextFieldTest, SelectedPathOpensItsFile) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("ef2-" + std::to_string(::getpid()));
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "doc.xml") << "<a/>";
  std::ofstream(dir / "other.dtd") << "<!ELEMENT a EMPTY>";
  f->onGetDocumentFile = [&] { return New<FileRef>((dir / "doc.xml").string()); };
  std::vector<String> opened;
  TextField::OpenDocumentFile = [&](const Ref<FileRef>& file) {
    opened.push_back(file->Name());
    return true;
  };
  // Relative to the document's folder, with quotes, brackets and blanks around it.
  for (const char* text : {"other.dtd", " \"other.dtd\" ", "'other.dtd'", "<other.dtd>"}) {
    SCOPED_TRACE(text);
    f->OpenWithText(text);
    f->SelectAll();
    ASSERT_TRUE(f->GetSelOpenFile());
    EXPECT_EQ(f->GetSelOpenFile()->Name(), "other.dtd");
    EXPECT_TRUE(Enabled("MenuSelOpenFile"));
    EXPECT_EQ(bar->Lookup("MenuSelOpenFile")->Text(), "Open file 'other.dtd'");
  }
  EXPECT_TRUE(TextField::efChangedSelOpenMenu);
  guitest::Key(f->Widget(), Qt::Key_Return, "\r", Qt::ControlModifier);  // Command-Return
  EXPECT_EQ(opened, std::vector<String>{"other.dtd"});
  // A folder or nothing: the item stays disabled and nothing opens, silently.
  for (const char* text : {"sub", "", "missing.dtd"}) {
    f->OpenWithText(text);
    f->SelectAll();
    EXPECT_FALSE(f->GetSelOpenFile());
    EXPECT_FALSE(Enabled("MenuSelOpenFile"));
    f->mSelOpenFile();
  }
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(host.beeps, 0);
  TextField::OpenDocumentFile = nullptr;
  fs::remove_all(dir);
}

TEST_F(TextFieldTest, KeyHooksComeBeforeTheField) {
  std::vector<String> seen;
  f->onEnterKey = [&] { return seen.push_back("Enter"), true; };
  f->onReturnKey = [&] { return seen.push_back("Return"), false; };
  f->onTabKey = [&] { return seen.push_back("Tab"), true; };
  f->onKeyDown = [&](const String& key) { return seen.push_back("Key " + key), key == "q"; };
  f->OpenWithText("");
  guitest::Key(f->Widget(), Qt::Key_Enter, "\r", Qt::KeypadModifier);
  guitest::Key(f->Widget(), Qt::Key_Return, "\r");
  guitest::Key(f->Widget(), Qt::Key_Tab, "\t");
  commontest::Type(f, "qz");
  EXPECT_EQ(seen, (std::vector<String>{"Enter", "Return", "Key \r", "Tab", "Key q", "Key z"}));
  EXPECT_EQ(f->Text(), "\rz");
}

}  // namespace

namespace {

TEST_F(TextFieldTest, UndoReplacesOnlyTheChangedMiddleOfMultiByteText) {
  f->SetUndos(10);
  // Changes that share a lead byte with the text around them, at the start, middle and end.
  const char* texts[] = {"caf\xC3\xA9 \xE2\x82\xAC\rline two", "caf\xC3\xA8 \xE2\x82\xAC\rline two",
                         "caf\xC3\xA8 \xE2\x82\xAC\xE2\x82\xAC\rline two",
                         "\xF0\x9D\x84\x9E caf\xC3\xA8 \xE2\x82\xAC\xE2\x82\xAC\rline", ""};
  f->OpenWithText(texts[0]);
  for (std::size_t i = 1; i < std::size(texts); ++i) f->SetText(texts[i]);
  for (std::size_t i = std::size(texts) - 1; i-- > 0;) {
    f->UndoMe(true);
    EXPECT_EQ(f->Text(), texts[i]);
  }
  for (std::size_t i = 1; i < std::size(texts); ++i) {
    f->UndoMe(false);
    EXPECT_EQ(f->Text(), texts[i]);
  }
  EXPECT_EQ(host.beeps, 0);
}

}  // namespace

namespace {

class RecordingTips : public ToolTipManager {
 public:
  void ShowTip(const Control* c) override { log.push_back("show " + c->Name()); }
  void ClearMyTip(const Control* c) override { log.push_back("clear " + c->Name()); }
  void Dispose() override { log.push_back("disposed"); }
  std::vector<String> log;
};

TEST_F(TextFieldTest, TipsFollowThePointerAndDisposeReleasesEverything) {
  Ref<RecordingTips> tips = New<RecordingTips>();
  f->SetTipManager(tips);
  f->Event_MouseEnter();
  f->Event_MouseExit();
  f->SetEnabled(false);
  f->Event_MouseEnter();  // a disabled field shows no tip
  f->SetEnabled(true);
  f->OpenWithText("a");
  commontest::Type(f, "b");
  Disposal::DisposeWindow(w);
  EXPECT_EQ(tips->log, (std::vector<String>{"show sourceField", "clear sourceField", "disposed"}));
  EXPECT_FALSE(f->ToolTip);
  EXPECT_EQ(f->UndoSnapshotCount(), 0);
  EXPECT_FALSE(f->SnapshotPending());
}

}  // namespace

namespace {

// Where the insertion point ends after the field goes from one text to the other: after the
// middle that differs, once the common start and end (at whole characters) are set aside.
Integer EndOfChangedMiddle(const String& from, const String& to) {
  const auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
  const std::size_t a = from.size(), b = to.size(), shorter = std::min(a, b);
  std::size_t prefix = 0;
  while (prefix < shorter && from[prefix] == to[prefix]) ++prefix;
  while (prefix > 0 &&
         ((prefix < a && continuation(from[prefix])) || (prefix < b && continuation(to[prefix]))))
    --prefix;
  std::size_t suffix = 0;
  while (suffix < shorter - prefix && from[a - 1 - suffix] == to[b - 1 - suffix]) ++suffix;
  while (suffix > 0 && continuation(from[a - suffix])) --suffix;
  Integer chars = 0;
  for (std::size_t i = 0; i < b - suffix; ++i) chars += continuation(to[i]) ? 0 : 1;
  return chars;
}

TEST_F(TextFieldTest, UndoAndRedoWalkEveryKindOfChangeBackAndForth) {
  // Typing (one step after the pause), replacing a selection, pasting and removing, at the
  // start, the middle and the end; multi-byte letters; a line long enough to be shown in
  // pieces; a letter typed before its own twin (the insertion point then ends after the twin).
  String longLine;
  for (int i = 0; i < 900; ++i) longLine += "<a>\xC3\xA9 ";
  f->SetUndos(10);
  f->OpenWithText("caf\xC3\xA9\rline two\r" + longLine + "\rend");
  std::vector<String> texts{f->Text()};
  struct Edit {
    Integer at, length;
    const char* text;
    bool typed;
  };
  const Edit edits[] = {{0, 0, "ab", true},
                        {1, 0, "b", true},
                        {5, 3, "\xE2\x82\xAC", false},
                        {4000, 10, "", false},
                        {2500, 0, "xyz\rnew line\r", false},
                        {-1, 0, "tail", true},
                        {7, 0, "\xF0\x9D\x84\x9E", false},
                        {0, 0, "", false}};
  for (const Edit& e : edits) {
    f->SetSelStart(e.at < 0 ? f->Length() : e.at);
    f->SetSelLength(e.length);
    if (e.typed) {
      commontest::Type(f, e.text);
      ASSERT_TRUE(f->RunOutPause());
    } else {
      f->SetSelText(e.text);
    }
    texts.push_back(f->Text());
  }
  ASSERT_EQ(f->UndoSnapshotCount(), 9);
  EXPECT_EQ(f->UndoSnapshot(0).ToString(), texts[0]);
  EXPECT_EQ(f->UndoSnapshot(4).ToString(), texts[4]);
  for (std::size_t i = texts.size() - 1; i-- > 0;) {
    SCOPED_TRACE(i);
    f->UndoMe(true);
    ASSERT_EQ(f->Text(), texts[i]);
    EXPECT_EQ(f->SelStart(), EndOfChangedMiddle(texts[i + 1], texts[i]));
  }
  EXPECT_EQ(f->CurrentText().ToString(), texts[0]);
  for (std::size_t i = 1; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    f->UndoMe(false);
    ASSERT_EQ(f->Text(), texts[i]);
    EXPECT_EQ(f->SelStart(), EndOfChangedMiddle(texts[i - 1], texts[i]));
  }
  EXPECT_EQ(host.beeps, 0);
  // A change the history never heard of (made silently) goes with the next undo step.
  f->SetIgnoring(true);
  f->SetSelStart(0);
  f->SetSelText("silent ");
  f->SetIgnoring(false);
  f->UndoMe(true);
  EXPECT_EQ(f->Text(), texts[texts.size() - 2]);
  f->UndoMe(false);
  EXPECT_EQ(f->Text(), texts.back());
  // The text compared in place, also with typing that waits for its snapshot.
  f->SetSelStart(3);
  commontest::Type(f, "z");
  for (const String& other : {f->Text(), texts.back(), f->Text() + " ", f->Text().substr(1)})
    EXPECT_EQ(f->TextEquals(other), other == f->Text());
}

}  // namespace
