#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "CommonTestSupport.h"
#include "services/Settings.h"
#include "services/SourceText.h"

namespace {

using commontest::FieldWindow;
using commontest::SourceProbe;

class SourceFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedIndent = Settings::SourceViewIndent;
    w = NewWindow<FieldWindow<SourceProbe>>(false);
    w->Show();
    f = w->field;
    f->SetFocus();
    f->onSelChange = [this] { ++selChanges; };
    f->onEvUpdateLabelSel = [this](Integer s, Integer l, Integer first, Integer span) {
      reports.emplace_back(s, l, first, span);
    };
  }
  void TearDown() override {
    Settings::SourceViewIndent = savedIndent;
    w->Close();
  }
  // Return at the character position at, with the modifiers given.
  String ReturnAt(const String& text, Integer at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    f->OpenWithText(text);
    f->SetSelStart(at);
    guitest::Key(f->Widget(), Qt::Key_Return, "\r", mods);
    return f->Text();
  }

  RecordingHost host;
  Ref<FieldWindow<SourceProbe>> w;
  Ref<SourceProbe> f;
  Integer savedIndent = 0;
  int selChanges = 0;
  std::vector<std::tuple<Integer, Integer, Integer, Integer>> reports;
};

TEST_F(SourceFieldTest, ReturnCopiesTheLinesIndentation) {
  struct Case {
    const char* text;
    Integer at;
    Integer indent;
    bool option;
    const char* expected;
  };
  const Case cases[] = {
      {"    abc", 7, 3, false, "    abc\r    "},
      {"    abc", 7, 3, true, "    abc\r       "},  // Option adds one indent unit
      {"    abc", 7, 0, true, "    abc\r    "},
      {"x\r\t  abc", 8, 3, false, "x\r\t  abc\r\t  "},  // tab and spaces, in that order
      {"  first", 7, 3, false, "  first\r  "},
      {"    abc", 2, 3, false, "  \r      abc"},  // inside the indentation: the run is taken whole
      {"\xC3\xA9t\xC3\xA9\r  \xE2\x82\xAC", 7, 3, false, "\xC3\xA9t\xC3\xA9\r  \xE2\x82\xAC\r  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Settings::SourceViewIndent = c.indent;
    EXPECT_EQ(ReturnAt(c.text, c.at, c.option ? Qt::AltModifier : Qt::NoModifier), c.expected);
  }
  // A selection is replaced by CR and the indentation of the line where it starts.
  f->OpenWithText("  ab\rcd");
  f->ChangeSelection(3, 3);
  guitest::Key(f->Widget(), Qt::Key_Return, "\r");
  EXPECT_EQ(f->Text(), "  a\r  d");
}

TEST_F(SourceFieldTest, TheOwnerMayTakeReturnAndTypingWithReturnIsOneStep) {
  f->onKeyDown = [](const String& key) { return key == "\r"; };
  EXPECT_EQ(ReturnAt("  abc", 5), "  abc");
  f->onKeyDown = nullptr;
  f->OpenWithText("  <a>");
  f->SetSelStart(5);
  commontest::Type(f, "x\ry");
  EXPECT_EQ(f->Text(), "  <a>x\r  y");
  f->RunOutPause();
  f->UndoMe(true);
  EXPECT_EQ(f->Text(), "  <a>");
}

TEST_F(SourceFieldTest, TabInsertsTheIndentUnit) {
  f->SetAcceptTabs(true);
  for (auto [indent, expected] : {std::pair<Integer, const char*>{3, "a   b"}, {0, "ab"}}) {
    Settings::SourceViewIndent = indent;
    f->OpenWithText("ab");
    f->SetSelStart(1);
    guitest::Key(f->Widget(), Qt::Key_Tab, "\t");
    EXPECT_EQ(f->Text(), expected);
    EXPECT_TRUE(f->HasFocus());  // consumed either way
  }
}

TEST_F(SourceFieldTest, SelectionReportCountsLinesFromOne) {
  f->OpenWithText("\xC3\xA9l\r\xE2\x82\xAC\rthird\rfourth\rfifth");
  reports.clear();
  selChanges = 0;
  f->SetSelStart(5);  // the start of line 3 (characters, not bytes)
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports.back(), std::make_tuple(5, 0, 3, 0));
  f->SetSelLength(14);  // into line 5
  EXPECT_EQ(reports.back(), std::make_tuple(5, 14, 3, 2));
  EXPECT_EQ(selChanges, 0);  // the owner hears the report instead
}

TEST_F(SourceFieldTest, SelectLineFindsTheLineWhateverTheLineEnds) {
  struct Case {
    String text;
    Integer line, start, length;
  };
  // "é" and "→" are multi-byte: offsets are characters; a line end is one character.
  const String longLine(5000, 'x');
  String many;
  for (int i = 0; i < 3000; ++i) many += "line " + std::to_string(i) + "\n";
  const Case cases[] = {
      {"éa\rbé→\rc", 1, 0, 2},
      {"éa\rbé→\rc", 2, 3, 3},
      {"éa\rbé→\rc", 3, 7, 1},
      {"éa\nbé→\nc", 2, 3, 3},
      {"éa\r\nbé→\r\nc", 2, 3, 3},
      {"éa\r\nbé→\r\nc", 0, 0, 2},
      {"éa\r\nbé→\r\nc", 9, 7, 1},
      {"x\r\n\r\ny", 2, 2, 0},
      {"a\r", 2, 2, 0},
      {"", 1, 0, 0},
      {"abc", 4, 0, 3},
      // A line the view shows in pieces is still one line.
      {"a\r" + longLine + "\rb", 2, 2, 5000},
      {"a\r" + longLine + "\rb", 3, 5003, 1},
      // Lines of a large text, wherever the view keeps them.
      {many, 1, 0, 6},
      {many, 1501, 13890, 9},
      {many, 3000, 28880, 9},
      {many, 3001, 28890, 0},
      {many, 5000, 28890, 0},
  };
  for (const Case& c : cases) {
    f->OpenWithText(c.text);
    f->SelectLine(c.line);
    EXPECT_EQ(f->SelStart(), c.start) << c.text.substr(0, 20) << " line " << c.line;
    EXPECT_EQ(f->SelLength(), c.length) << c.text.substr(0, 20) << " line " << c.line;
  }
  // The line reads as the text's own, whatever its neighbours.
  f->OpenWithText(many);
  f->SelectLine(1501);
  EXPECT_EQ(f->SelText(), "line 1500");
}

TEST_F(SourceFieldTest, FlashingSelectsSilentlyAndKeepsTheCallersGuard) {
  f->OpenWithText("0123456789abcdefghij");
  reports.clear();
  f->CPFlashSelChange(10, 5, 1);
  EXPECT_EQ(f->SelStart(), 10);
  EXPECT_EQ(f->SelText(), "abcde");
  EXPECT_TRUE(reports.empty());
  EXPECT_FALSE(f->Ignoring());
  // Inside another silent change, the guard stays on afterwards.
  f->SetIgnoring(true);
  f->CPFlashSelChange(2, 3, 0);
  EXPECT_TRUE(f->Ignoring());
  f->SetIgnoring(false);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(f->SelText(), "234");
}

TEST_F(SourceFieldTest, TheFlashBlinksFromATimerAndTheFirstKeyOrClickEndsItWhereItIs) {
  // The blinking runs no event loop of its own: the call comes back at once with the range
  // selected, and a key typed meanwhile is typing like any other.
  int textChanges = 0;
  f->onTextChange = [&] { ++textChanges; };
  const auto settle = [&] {
    for (int i = 0; i < 2000 && f->Flashing(); ++i) guitest::Spin(10);
  };
  f->OpenWithText("0123456789abcdefghij");
  reports.clear();
  f->CPFlashSelChange(10, 5, 2);
  EXPECT_EQ(host.yields, 0);
  EXPECT_TRUE(f->Flashing());
  EXPECT_EQ(f->SelText(), "abcde");
  settle();
  EXPECT_EQ(f->SelText(), "abcde");  // left selected
  EXPECT_TRUE(reports.empty());

  f->CPFlashSelChange(10, 5, 2);
  guitest::Key(f->Widget(), Qt::Key_X, "x");
  EXPECT_FALSE(f->Flashing());
  EXPECT_EQ(f->Text(), "0123456789xfghij");
  EXPECT_EQ(textChanges, 1);
  settle();
  EXPECT_EQ(f->SelStart(), 11);
  EXPECT_EQ(f->SelLength(), 0);

  // A click (or an arrow key) moves the caret: the next half blink leaves it there.
  f->CPFlashSelChange(2, 3, 2);
  f->SetSelStart(7);
  settle();
  EXPECT_EQ(f->SelStart(), 7);
  EXPECT_EQ(f->SelLength(), 0);
}

TEST_F(SourceFieldTest, EnterReachesTheOwner) {
  int enters = 0;
  f->onEnterKey = [&] { return ++enters, true; };
  f->OpenWithText("ab");
  guitest::Key(f->Widget(), Qt::Key_Enter, "\r", Qt::KeypadModifier);
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(f->Text(), "ab");
}

}  // namespace

namespace {

TEST_F(SourceFieldTest, ByteRangesOfErrorsAreFlashedAsCharacters) {
  // An error's place comes in bytes of the UTF-8 source; the field counts characters.
  const String source = "<r>\r<\xC3\xA9l\xC3\xA8ve>\xE2\x82\xAC</\xC3\xA9l\xC3\xA8ve>";
  f->OpenWithText(source);
  Integer start = 17, length = 10;  // "</élève>": byte 17 on, counted from 1 as in the source
  ASSERT_EQ(source.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length)),
            "</\xC3\xA9l\xC3\xA8ve>");
  SourceText::ByteToU8Pos(Tessel(source), start, length);
  f->CPFlashSelChange(start - 1, length, 0);  // the field counts from 0
  EXPECT_EQ(f->SelText(), "</\xC3\xA9l\xC3\xA8ve>");
}

}  // namespace
