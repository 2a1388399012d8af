#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <algorithm>
#include <functional>
#include <vector>

#include "GuiTestSupport.h"
#include "platform/gui/EditField.h"
#include "platform/gui/MenuBar.h"
#include "platform/gui/MenuDispatch.h"
#include "platform/gui/Window.h"

namespace {

class FieldWindow : public Window {
 public:
  FieldWindow() : Window(kFrameDocument, 300, 200) {
    field = Add(New<EditField>(true), "field", 0, 0, 300, 200, Control::kLockAll);
    field->onTextChange = [this] { log.push_back("TextChange"); };
    field->onSelChange = [this] { log.push_back("SelChange"); };
  }
  Ref<EditField> field;
  std::vector<String> log;
};

class EditFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w = NewWindow<FieldWindow>();
    w->Show();
    w->field->SetFocus();
    f = w->field;
    w->log.clear();
  }
  void TearDown() override { w->Close(); }
  std::vector<String>& Log() { return w->log; }
  Ref<FieldWindow> w;
  Ref<EditField> f;
};

TEST_F(EditFieldTest, EachChangeRaisesItsEventOnceAndAtOnce) {
  using V = std::vector<String>;
  f->SetText("hello");
  EXPECT_EQ(Log(), (V{"TextChange", "SelChange"}));  // the insertion point moves to the end
  Log().clear();
  f->SetText("hello");  // the same text again is still a change of Text
  EXPECT_EQ(Log(), V{"TextChange"});
  Log().clear();
  f->SetSelStart(1);
  EXPECT_EQ(Log(), V{"SelChange"});
  f->SetSelLength(3);
  EXPECT_EQ(Log(), (V{"SelChange", "SelChange"}));
  EXPECT_EQ(f->SelText(), "ell");
  Log().clear();
  f->SetSelText("ipp");
  EXPECT_EQ(Log(), (V{"TextChange", "SelChange"}));
  EXPECT_EQ(f->Text(), "hippo");
  EXPECT_EQ(f->SelStart(), 4);
  EXPECT_EQ(f->SelLength(), 0);

  // Typing: one TextChange per key, then the moved insertion point.
  Log().clear();
  guitest::Key(f->Widget(), Qt::Key_S, "s");
  EXPECT_EQ(Log(), (V{"TextChange", "SelChange"}));
  EXPECT_EQ(f->Text(), "hippso");
  Log().clear();
  guitest::Key(f->Widget(), Qt::Key_Left, QString());
  EXPECT_EQ(Log(), V{"SelChange"});
}

TEST_F(EditFieldTest, PositionsCountCharactersAndLineEndsAreCR) {
  // é is two bytes, the clef four (two UTF-16 units); CR LF and LF become CR.
  f->SetText("h\xC3\xA9llo\r\n\xF0\x9D\x84\x9Ex\ny");
  EXPECT_EQ(f->Text(), "h\xC3\xA9llo\r\xF0\x9D\x84\x9Ex\ry");
  EXPECT_EQ(f->Length(), 10);
  struct Case {
    Integer start, length;
    const char* text;
  };
  const Case cases[] = {
      {1, 1, "\xC3\xA9"}, {5, 1, "\r"}, {6, 2, "\xF0\x9D\x84\x9Ex"}, {8, 2, "\ry"}, {9, 99, "y"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    f->SetSelStart(c.start);
    f->SetSelLength(c.length);
    EXPECT_EQ(f->SelText(), c.text);
    EXPECT_EQ(f->SelStart(), c.start);
  }
  f->SetSelStart(-5);
  EXPECT_EQ(f->SelStart(), 0);
  f->SetSelStart(500);
  EXPECT_EQ(f->SelStart(), 10);
  EXPECT_EQ(f->LineNumAtCharPos(0), 0);
  EXPECT_EQ(f->LineNumAtCharPos(6), 1);
  EXPECT_EQ(f->LineNumAtCharPos(10), 2);
  EXPECT_EQ(f->CharPosAtLineNum(2), 9);
  // A selection made by the user reads in characters too.
  f->SetSelStart(6);
  guitest::Key(f->Widget(), Qt::Key_Right, QString(), Qt::ShiftModifier);
  EXPECT_EQ(f->SelLength(), 1);
  EXPECT_EQ(f->SelText(), "\xF0\x9D\x84\x9E");
}

TEST_F(EditFieldTest, CharactersBeyondSixteenBitsArrivingLaterStillCountAsOne) {
  // The field learns of such characters from what is added, by typing, pasting or setting.
  f->SetText("abc");
  f->SetSelStart(1);
  f->SetSelText("\xF0\x9D\x84\x9E");  // two QChars, one character
  EXPECT_EQ(f->Length(), 4);
  EXPECT_EQ(f->SelStart(), 2);
  f->SetSelStart(3);
  f->SetSelLength(1);
  EXPECT_EQ(f->SelText(), "c");
  EXPECT_EQ(f->Mid(1, 2),
            "\xF0\x9D\x84\x9E"
            "b");
  guitest::Key(f->Widget(), 0, QString::fromUtf8("\xF0\x9F\x98\x80"));  // typed over the "c"
  EXPECT_EQ(f->Text(),
            "a\xF0\x9D\x84\x9E"
            "b\xF0\x9F\x98\x80");
  EXPECT_EQ(f->Length(), 4);
  EXPECT_EQ(f->SelStart(), 4);
  // A new text without them counts plainly again.
  f->SetText("xyz");
  EXPECT_EQ(f->Length(), 3);
  EXPECT_EQ(f->Mid(-2, 2), "xy");
  EXPECT_EQ(f->Mid(2, 50), "z");
}

TEST_F(EditFieldTest, KeyDownComesBeforeTheKeyApplies) {
  std::vector<String> seen;
  f->onKeyDown = [&](const String& key) {
    seen.push_back(key + "|" + f->Text());
    return key == "x";  // x is consumed
  };
  guitest::Key(f->Widget(), Qt::Key_A, "a");
  guitest::Key(f->Widget(), Qt::Key_X, "x");
  guitest::Key(f->Widget(), Qt::Key_Return, "\r");
  guitest::Key(f->Widget(), Qt::Key_Home, QString());
  EXPECT_EQ(seen, (std::vector<String>{"a|", "x|a", "\r|a", "\x01|a\r"}));
  EXPECT_EQ(f->Text(), "a\r");
}

TEST_F(EditFieldTest, ScrollPositionCountsLinesAndPointsFindCharacters) {
  String text;
  for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + "\r";
  f->SetText(text);
  guitest::Spin(10);
  f->SetScrollPosition(10);
  EXPECT_EQ(f->ScrollPosition(), 10);
  const Integer top = f->CharPosAtXY(1, 6);
  EXPECT_EQ(f->LineNumAtCharPos(top), 10);
  EXPECT_EQ(top, f->CharPosAtLineNum(10));
  f->SetScrollPosition(0);
  EXPECT_EQ(f->CharPosAtXY(1, 6), 0);
}

TEST_F(EditFieldTest, TheFieldHasNoUndoOfItsOwn) {
  guitest::Key(f->Widget(), Qt::Key_A, "a");
  guitest::Key(f->Widget(), Qt::Key_Z, QString(), Qt::ControlModifier);
  EXPECT_EQ(f->Text(), "a");
  EXPECT_EQ(f->Widget()->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST_F(EditFieldTest, OneLineFieldKeepsOneLineAndLimitHolds) {
  Ref<EditField> one = w->Add(New<EditField>(false), "one", 0, 0, 100, 22);
  one->SetText("a\rb");
  EXPECT_EQ(one->Text(), "a b");
  one->SetLimitText(3);
  one->SetFocus();
  one->SetSelStart(3);
  guitest::Key(one->Widget(), Qt::Key_C, "c");
  EXPECT_EQ(one->Text(), "a b");
}

TEST_F(EditFieldTest, EditMenuCommandsReachTheFocusedField) {
  Ref<MenuBar> bar = New<MenuBar>();
  Ref<MenuItem> edit = New<MenuItem>("Edit");
  bar->Append(edit);
  for (const char* name : {"EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"}) {
    Ref<MenuItem> item = New<MenuItem>(name);
    item->SetName(name);
    edit->Append(item);
  }
  MenuDispatch::SetMenuBar(bar);
  MenuDispatch::SetTargetChain(&Application::MenuTargets);
  std::vector<MenuHandlerTarget*> chain = MenuDispatch::Targets();
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_EQ(chain[0], f.Get());
  EXPECT_EQ(chain[1], w.Get());
  EXPECT_EQ(chain[2], &guitest::App());

  f->SetText("copy me");
  f->SetSelStart(0);
  f->SetSelLength(4);
  MenuDispatch::UpdateMenus();
  for (const char* name : {"EditCut", "EditCopy", "EditClear", "EditSelectAll"}) {
    EXPECT_TRUE(bar->Lookup(name)->Enabled()) << name;
  }
  f->SetReadOnly(true);
  MenuDispatch::UpdateMenus();
  EXPECT_TRUE(bar->Lookup("EditCopy")->Enabled());
  EXPECT_FALSE(bar->Lookup("EditCut")->Enabled());
  EXPECT_FALSE(bar->Lookup("EditPaste")->Enabled());
  f->SetReadOnly(false);

  EXPECT_TRUE(MenuDispatch::Choose(bar->Lookup("EditCopy")));
  f->SetSelStart(7);
  Log().clear();
  EXPECT_TRUE(MenuDispatch::Choose(bar->Lookup("EditPaste")));
  EXPECT_EQ(f->Text(), "copy mecopy");
  EXPECT_EQ(Log(), (std::vector<String>{"TextChange", "SelChange"}));
  MenuDispatch::SetMenuBar(nullptr);
}

// The longest block the widget holds: no layout covers more characters than this.
int LongestBlock(const Ref<EditField>& field) {
  int longest = 0;
  const auto* edit = static_cast<QPlainTextEdit*>(field->Widget());
  for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next()) longest = std::max(longest, b.length());
  return longest;
}

TEST_F(EditFieldTest, LongLinesAreShownInPiecesThatTheTextNeverSees) {
  // A 15,000-character line between two short ones; "é" (two bytes) near its middle.
  String line;
  for (int i = 0; i < 5000; ++i) line += i == 2500 ? "\xC3\xA9" "a>" : "<a>";
  const String text = "head\r" + line + "\rtail";
  const Integer lineChars = 15000;
  f->SetText(text);
  guitest::Spin(5);
  EXPECT_EQ(f->Text(), text);
  EXPECT_GT(f->DisplayBreaks(), 0);
  EXPECT_LE(LongestBlock(f), EditField::kPiece + 1);
  EXPECT_EQ(f->Length(), 5 + lineChars + 5);
  EXPECT_EQ(f->LineCount(), 3);
  EXPECT_EQ(f->ByteLength(), static_cast<Integer>(text.size()));
  EXPECT_EQ(f->LineNumAtCharPos(5 + 14000), 1);
  EXPECT_EQ(f->CharPosAtLineNum(2), 5 + lineChars + 1);
  EXPECT_EQ(f->LineNumAtCharPos(f->Length()), 2);
  EXPECT_EQ(f->Mid(5 + lineChars - 3, 8), "<a>\rtail");
  f->SetSelStart(5);
  f->SetSelLength(lineChars);
  EXPECT_TRUE(f->SelText() == line);

  // Where the first break lies (after the first block's characters), keys act on the text.
  const auto* edit = static_cast<QPlainTextEdit*>(f->Widget());
  const Integer at = 5 + edit->document()->findBlockByNumber(1).length() - 1;
  String expected = text;
  f->SetSelStart(at - 1);
  guitest::Key(f->Widget(), Qt::Key_Right, QString());
  guitest::Key(f->Widget(), Qt::Key_Right, QString());
  EXPECT_EQ(f->SelStart(), at + 1);  // no key is spent on the break
  guitest::Key(f->Widget(), Qt::Key_Left, QString());
  EXPECT_EQ(f->SelStart(), at);  // just after the break
  guitest::Key(f->Widget(), Qt::Key_Backspace, QString());
  expected.erase(static_cast<std::size_t>(at - 1), 1);
  EXPECT_EQ(f->Text(), expected);
  guitest::Key(f->Widget(), Qt::Key_Delete, QString());
  expected.erase(static_cast<std::size_t>(at - 1), 1);
  EXPECT_EQ(f->Text(), expected);
  guitest::Key(f->Widget(), Qt::Key_Return, "\r");
  guitest::Key(f->Widget(), 0, QString::fromUtf8("\xC3\xBC"));
  expected.insert(static_cast<std::size_t>(at - 1), "\r\xC3\xBC");
  EXPECT_EQ(f->Text(), expected);
  EXPECT_EQ(f->LineCount(), 4);
  EXPECT_EQ(f->ByteLength(), static_cast<Integer>(expected.size()));
  // A selection over a break, replaced by typing.
  f->SetSelStart(at - 3);
  f->SetSelLength(6);
  guitest::Key(f->Widget(), Qt::Key_Z, "z");
  expected.replace(static_cast<std::size_t>(at - 3), 7, "z");  // ü is two bytes, one character
  EXPECT_EQ(f->Text(), expected);
  EXPECT_EQ(f->ByteLength(), static_cast<Integer>(expected.size()));

  // A long line put in later is broken the same way; a short text has no breaks.
  f->SetSelStart(0);
  f->SetSelText(line);
  EXPECT_TRUE(f->Text() == line + expected);
  // (the edit over a break above joined two pieces)
  EXPECT_LE(LongestBlock(f), 2 * EditField::kPiece + 2);
  f->SetText("a\rb");
  EXPECT_EQ(f->DisplayBreaks(), 0);
  EXPECT_EQ(f->LineCount(), 2);
}

TEST_F(EditFieldTest, ATextOfSeveralPiecesReadsBackWhole) {
  // SetText takes a large text a piece at a time: a long first line whose CR LF ends where the
  // first piece would, short lines of two- and four-byte characters over the next, a long line
  // in the last one.
  const std::size_t piece = EditField::kSetPiece;
  const String row = "l\xC3\xA9ne \xF0\x9D\x84\x9E";  // 6 characters, 10 bytes
  String lines;
  Integer rows = 0;
  for (; lines.size() < piece; ++rows) lines += row + "\n";
  const String tail(2 * EditField::kLongLine, 'z');
  const String text = String(piece - 1, 'a') + "\r\n" + lines + tail + "\r\nend";
  ASSERT_GT(text.size(), 2 * piece);  // converted a piece ahead while the widget takes one
  String expected = text;
  expected.erase(piece, 1);  // CR LF reads back as CR, LF as CR
  std::replace(expected.begin(), expected.end(), '\n', '\r');
  expected.erase(expected.size() - 4, 1);
  f->SetText(text);
  EXPECT_TRUE(f->Text() == expected);
  EXPECT_EQ(f->ByteLength(), static_cast<Integer>(expected.size()));
  const Integer lineChars = static_cast<Integer>(piece);  // the first line and its CR
  const Integer tailStart = lineChars + rows * 7;
  EXPECT_EQ(f->Length(), tailStart + static_cast<Integer>(tail.size()) + 4);
  EXPECT_EQ(f->LineCount(), rows + 3);
  EXPECT_GT(f->DisplayBreaks(), 0);
  EXPECT_LE(LongestBlock(f), EditField::kPiece + 1);
  EXPECT_EQ(f->Mid(lineChars - 2, 4), "a\rl\xC3\xA9");
  EXPECT_EQ(f->Mid(tailStart - 2, 4), "\xF0\x9D\x84\x9E\rzz");
  EXPECT_EQ(f->LineNumAtCharPos(tailStart + 1), rows + 1);
  EXPECT_EQ(f->CharPosAtLineNum(rows + 2), f->Length() - 3);
}

// The character positions where the lines of text (CR line ends) start.
std::vector<Integer> LineStarts(const String& text) {
  std::vector<Integer> starts{0};
  Integer chars = 0;
  for (const unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;
    ++chars;
    if (c == '\r') starts.push_back(chars);
  }
  return starts;
}

// Checks every line of the field against text: where it starts, the line of its first and
// last character, and the counts.
void ExpectLines(const Ref<EditField>& f, const String& text) {
  const std::vector<Integer> starts = LineStarts(text);
  ASSERT_TRUE(f->Text() == text);
  EXPECT_EQ(f->LineCount(), static_cast<Integer>(starts.size()));
  EXPECT_EQ(f->ByteLength(), static_cast<Integer>(text.size()));
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const Integer line = static_cast<Integer>(i);
    EXPECT_EQ(f->CharPosAtLineNum(line), starts[i]) << "line " << i;
    EXPECT_EQ(f->LineNumAtCharPos(starts[i]), line) << "line " << i;
    if (i + 1 < starts.size()) EXPECT_EQ(f->LineNumAtCharPos(starts[i + 1] - 1), line) << "line " << i;
  }
  EXPECT_EQ(f->CharPosAtLineNum(static_cast<Integer>(starts.size())), f->Length());
}

// The byte offset in text (CR line ends) where line n (from 0) starts.
std::size_t ByteOfLine(const String& text, int n) {
  std::size_t at = 0;
  for (int i = 0; i < n; ++i) at = text.find('\r', at) + 1;
  return at;
}

TEST_F(EditFieldTest, ShortLinesShareBlocksThatTheTextNeverSees) {
  // 300 lines: short ones, empty ones, some of two- and four-byte characters, and a long one.
  String text;
  for (int i = 0; i < 300; ++i) {
    if (i == 150)
      text += String(2 * EditField::kLongLine, 'w');
    else if (i % 5 == 0)
      text += "l\xC3\xA9ne \xF0\x9D\x84\x9E " + std::to_string(i);
    else if (i % 7 != 3)
      text += "<p>" + std::to_string(i) + "</p>";
    text += "\r";
  }
  text += "end";
  f->SetText(text);
  guitest::Spin(5);
  const auto* edit = static_cast<QPlainTextEdit*>(f->Widget());
  EXPECT_GT(f->PackedLineEnds(), 200);
  EXPECT_LT(edit->document()->blockCount(), 60);
  EXPECT_LE(LongestBlock(f), EditField::kPiece + 1);
  ExpectLines(f, text);
  // Pieces and the selection read the line ends as the text's own.
  const Integer line2 = f->CharPosAtLineNum(2);
  EXPECT_EQ(f->Mid(line2 - 6, 9), "1</p>\r<p>");
  f->SetSelStart(line2 - 6);
  f->SetSelLength(9);
  EXPECT_EQ(f->SelText(), "1</p>\r<p>");
  // A line inside a block is scrolled to as any other.
  f->SetScrollPosition(37);
  EXPECT_EQ(f->ScrollPosition(), 37);
  EXPECT_EQ(f->LineNumAtCharPos(f->CharPosAtXY(1, 6)), 37);

  // Keys at the line ends: Backspace joins two lines, Return parts them, Delete joins again.
  String expected = text;
  f->SetSelStart(line2);
  guitest::Key(f->Widget(), Qt::Key_Backspace, QString());
  expected.erase(ByteOfLine(expected, 2) - 1, 1);
  ExpectLines(f, expected);
  guitest::Key(f->Widget(), Qt::Key_Return, "\r");
  guitest::Key(f->Widget(), Qt::Key_X, "x");
  expected.insert(ByteOfLine(expected, 1) + 8, "\rx");
  ExpectLines(f, expected);
  f->SetSelStart(f->CharPosAtLineNum(5) - 1);
  guitest::Key(f->Widget(), Qt::Key_Delete, QString());
  expected.erase(ByteOfLine(expected, 5) - 1, 1);
  ExpectLines(f, expected);
  // Text an input method commits goes in as typed, the line ends around it kept.
  f->SetSelStart(f->CharPosAtLineNum(3));
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("é"));
  QApplication::sendEvent(f->Widget(), &commit);
  expected.insert(ByteOfLine(expected, 3), "\xC3\xA9");
  ExpectLines(f, expected);

  // A selection over line ends replaced by text of lines.
  f->SetSelStart(f->CharPosAtLineNum(10));
  f->SetSelLength(f->CharPosAtLineNum(20) - f->CharPosAtLineNum(10));
  f->SetSelText("a\rb\rc\r");
  const std::size_t from = ByteOfLine(expected, 10);
  expected.replace(from, ByteOfLine(expected, 20) - from, "a\rb\rc\r");
  ExpectLines(f, expected);
  // Line separators of the text's own stay its characters, beside the packed line ends.
  f->SetSelStart(0);
  f->SetSelText("s\xE2\x80\xA8t\r");
  expected.insert(0, "s\xE2\x80\xA8t\r");
  ExpectLines(f, expected);
  f->SetText("u\xE2\x80\xA8v\rw\rx");
  EXPECT_EQ(f->PackedLineEnds(), 0);
  ExpectLines(f, "u\xE2\x80\xA8v\rw\rx");
}

// The numbers of the blocks whose layouts keep their shaped glyphs.
std::vector<int> ShapedBlocks(const Ref<EditField>& f) {
  std::vector<int> shaped;
  const QTextDocument* doc = static_cast<QPlainTextEdit*>(f->Widget())->document();
  for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next())
    if (b.layout()->cacheEnabled()) shaped.push_back(b.blockNumber());
  return shaped;
}

TEST_F(EditFieldTest, OnlyTheCaretsBlockKeepsItsShapedText) {
  String text;
  for (int i = 0; i < 400; ++i) text += "<p>" + std::to_string(i) + "</p>\r";
  f->SetText(text);
  auto* edit = static_cast<QPlainTextEdit*>(f->Widget());
  QTextDocument* doc = edit->document();
  // The text is ASCII without long lines: the field's positions are the widget's.
  const auto blockStart = [&](int n) -> Integer { return doc->findBlockByNumber(n).position(); };
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"set", [] {}},
      {"moved", [&] { f->SetSelStart(blockStart(10) + 3); }},
      {"typed", [&] { guitest::Key(f->Widget(), Qt::Key_X, "x"); }},
      {"joined to the block before", [&] {
         f->SetSelStart(blockStart(12));
         guitest::Key(f->Widget(), Qt::Key_Backspace, QString());
       }},
      {"lines put in before it by another cursor, then moved", [&] {
         QTextCursor(doc).insertText(QStringLiteral("a\nb\nc\n"));
         f->SetSelStart(0);
       }},
      {"blocks replaced over it", [&] {
         f->SetSelStart(blockStart(2) + 1);
         f->SetSelLength(blockStart(6) + 2 - f->SelStart());
         f->SetSelText("y\rz");
       }},
      {"moved on", [&] { f->SetSelStart(blockStart(20)); }},
      {"set again", [&] { f->SetText(text); }},
      {"moved after", [&] { f->SetSelStart(blockStart(3)); }},
  };
  for (const auto& [name, step] : steps) {
    step();
    guitest::Spin(5);
    EXPECT_EQ(ShapedBlocks(f), std::vector<int>{edit->textCursor().blockNumber()}) << name;
  }
}

TEST_F(EditFieldTest, NoBreakSpacesAndLineSeparatorsKeepTheirCharacters) {
  const String text = "a\xC2\xA0" "b\xE2\x80\xA8" "c";
  f->SetText(text);
  EXPECT_EQ(f->Text(), text);
  EXPECT_EQ(f->ByteLength(), static_cast<Integer>(text.size()));
}

}  // namespace

TEST_F(EditFieldTest, AParagraphSeparatorInALongLineReadsBackAsALineEnd) {
  // The separator parts the line in two short ones; the display breaks are still the field's.
  const String half(2 * EditField::kLongLine / 3, 'p');
  const String text = "top\r" + half + "\xE2\x80\xA9" + half + "\rend";
  String expected = text;
  expected.replace(4 + half.size(), 3, "\r");
  f->SetText(text);
  EXPECT_TRUE(f->Text() == expected);
  EXPECT_EQ(f->LineCount(), 4);
  EXPECT_EQ(f->ByteLength(), static_cast<Integer>(expected.size()));
}
