// A text field of one line or of several. On the program's side texts are
// UTF-8 with CR line ends, and positions and lengths count characters (code
// points) from 0; the end of the text is the position equal to Length().
// Line ends given as LF or CR LF become one CR.
//
// TextChange and SelChange are raised synchronously, once for each change:
// setting Text, SelText or AppendText raises one TextChange; setting SelStart
// or SelLength raises one SelChange; typing, pasting, cutting and drops raise
// them as they happen. KeyDown (from Control) comes before the key applies and
// true keeps it from applying. The field has no undo and no context menu of its
// own, so that the program's undo and menus serve it; Command-key combinations
// go to the menus first.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/gui/Color.h"
#include "platform/gui/Control.h"

namespace gui {
class EditWidget;
}

class QTextCursor;
class QTextBlock;

class EditField : public Control {
 public:
  // A line longer than kLongLine characters is shown in pieces of at most kPiece characters,
  // each its own block of the widget, so that no layout ever covers a whole long line (the
  // toolkit lays a block out whole, at a cost that grows with its length, on every change).
  // The breaks between the pieces are the widget's alone: the text, the positions, the lines
  // and the clipboard never see them.
  static constexpr int kLongLine = 3000;
  static constexpr int kPiece = 1000;
  // SetText converts and inserts the text in pieces of whole lines of about this many bytes.
  static constexpr std::size_t kSetPiece = 1 << 20;
  // Short lines of a multi-line text put in by the field share a block of the widget, up to
  // kPackChars characters, their line ends held as line separators (U+2028): the toolkit's cost
  // in time and memory goes by the block, and a text of many short lines would otherwise
  // take one block a line. As with the display breaks, the text, the positions, the lines
  // and the clipboard never see the difference: such a separator reads as a line end, and a
  // line separator the text holds itself stays a character of its own.
  static constexpr int kPackLines = 16;
  static constexpr int kPackChars = 500;
  // A text of more than kWidePackFrom bytes given whole packs up to kWidePackChars characters a
  // block, until the next text is given: at such sizes the widget's cost per block, in the time
  // the text takes to go in and the memory it holds, outweighs a key's layout of a longer block
  // (about a tenth of a millisecond more).
  static constexpr std::size_t kWidePackFrom = 100 << 20;
  static constexpr int kWidePackChars = 1000;

  explicit EditField(bool multiLine = false);
  ~EditField() override;

  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool b);

  String Text() const;
  void SetText(std::string_view text);
  // The number of characters.
  Integer Length() const;
  // length characters from start (cut to the text); costs the length of the piece, not of
  // the whole text.
  String Mid(Integer start, Integer length) const;

  Integer SelStart() const;
  // Places the insertion point (the selection becomes empty); a position
  // below 0 ends at 0 and one past the end at the end.
  void SetSelStart(Integer pos);
  Integer SelLength() const;
  // Selects length characters from SelStart (cut at the end of the text).
  void SetSelLength(Integer length);
  String SelText() const;
  // Replaces the selection; the insertion point follows the new text.
  void SetSelText(const String& text);
  // Adds text at the end, as typing there would.
  void AppendText(const String& text);
  void SelectAll();

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool b);
  // Whether Tab is typed into the field (otherwise it moves the focus).
  bool AcceptTabs() const { return acceptTabs_; }
  void SetAcceptTabs(bool b);
  // The most characters the user may type; 0 for no limit.
  Integer LimitText() const { return limit_; }
  void SetLimitText(Integer n) { limit_ = n < 0 ? 0 : n; }
  bool Border() const { return border_; }
  void SetBorder(bool b);
  Color TextColor() const { return textColor_; }
  void SetTextColor(Color c);
  Color BackColor() const { return backColor_; }
  void SetBackColor(Color c);
  // 0 left, 1 centre, 2 right.
  Integer Alignment() const { return alignment_; }
  void SetAlignment(Integer a);
  bool ScrollBarVertical() const { return scrollV_; }
  void SetScrollBarVertical(bool b);
  bool ScrollBarHorizontal() const { return scrollH_; }
  void SetScrollBarHorizontal(bool b);

  // Lines are the text's lines between line ends, counted from 0.
  Integer ScrollPosition() const;
  // Makes that line the top line shown.
  void SetScrollPosition(Integer line);
  Integer LineNumAtCharPos(Integer pos) const;
  Integer CharPosAtLineNum(Integer line) const;
  // The character position nearest the point (control coordinates).
  Integer CharPosAtXY(Integer x, Integer y) const;
  // The number of lines (a text without line ends has one; an empty text none), and the
  // text's size in UTF-8 bytes with CR line ends: both without reading the whole text.
  Integer LineCount() const;
  Integer ByteLength() const;
  // Whether ByteLength answers without a pass over the whole text.
  bool ByteLengthKnown() const { return extra_ >= 0; }
  // The number of display breaks in long lines (see kLongLine).
  Integer DisplayBreaks() const { return static_cast<Integer>(soft_.size()); }
  // The number of line ends held inside the widget's blocks (see kPackLines).
  Integer PackedLineEnds() const { return static_cast<Integer>(packs_.size()); }
  // A number that changes with every change of the widget's content, whoever makes it (typing,
  // the setters, silent changes): a copy of the text taken at one value is still the text
  // while the number stays.
  std::uint64_t ContentGeneration() const { return generation_; }
  // Where the text changed since the last MarkUnchanged, whoever changed it: the text now
  // differs from the text then at most in its characters [start, end), which took the place
  // of the characters of the text then from start to as many before its end as end is before
  // the end now. any is false when nothing changed since.
  struct ChangedSpan {
    bool any = false;
    Integer start = 0, end = 0;
  };
  ChangedSpan ChangedSinceMark() const;
  void MarkUnchanged() { spanAny_ = false; }

  virtual void Event_TextChange();
  virtual void Event_SelChange();
  std::function<void()> onTextChange, onSelChange;
  // A contextual click (secondary button or the menu key) on the field runs the handler;
  // without one the click does nothing (the toolkit's own menu is never shown).
  void SetContextualClickHandler(std::function<void()> handler);
  std::function<void()> onContextualClick;

  // Edit menu commands the field serves itself (a subclass may bind its own
  // handler to the same name instead): cut, copy, paste, clear, select all.
  void Cut();
  void Copy();
  void Paste();
  void Clear();

  bool TakesTyping() const override { return true; }
  bool TakesReturn() const override { return multiLine_ && !readOnly_; }

 protected:
  void ApplyFont() override;
  void EnableBuiltInItems() override;

 private:
  friend class gui::EditWidget;
  const QString& Plain() const;
  bool HasSurrogates() const;
  int QtLength() const;
  int ToQt(Integer pos) const;
  Integer FromQt(int pos) const;
  void ContentChanged();
  void UserTextChanged();
  void CheckSelection(bool force);
  void ApplyPalette();
  // Inserts text at the cursor, breaking its long lines for display and packing its short
  // lines into blocks; true when it made display breaks.
  bool InsertText(QTextCursor& cursor, QString text);
  // Keeps the display breaks' positions in step with a change of the widget's document.
  void TrackBreaks(int at, int removed, int added);
  // The same for the packed line ends, taking those the field has just inserted.
  void TrackPacks(int at, int removed, int added);
  // The packed line ends before the widget position qt.
  int PacksBefore(int qt) const;
  // The line of the widget position qt, and the widget position where line starts (-1 past
  // the last line).
  Integer LineAtQt(int qt) const;
  int LineStartQt(Integer line) const;
  void TrackBytes(int at, int removed, int added);
  // The number of display breaks before the widget position qt.
  int BreaksBefore(int qt) const;
  bool IsBreakAt(int qt) const;
  // The piece of the widget's text from qtStart with its display breaks removed and its
  // packed line ends as paragraph separators (the widget's own line ends).
  QString WithoutBreaks(QString piece, int qtStart) const;

  gui::EditWidget* edit_;
  bool multiLine_;
  bool readOnly_ = false, acceptTabs_ = false, border_ = true, scrollV_ = false, scrollH_ = false;
  Integer limit_ = 0, alignment_ = 0;
  Color textColor_ = RGB(0, 0, 0), backColor_ = RGB(255, 255, 255);
  int suppress_ = 0;
  bool textPending_ = false;
  Integer lastStart_ = 0, lastLength_ = 0;
  mutable QString plain_;
  mutable bool plainValid_ = false;
  // 1 once a character beyond the 16-bit range (two QChars) may be in the text: positions
  // are then converted by walking the text.
  int surrogates_ = 0;
  // The widget positions of the display breaks, ascending; breakInsert_ while the field
  // inserts them itself.
  std::vector<int> soft_;
  bool breakInsert_ = false;
  // The characters a packed block holds at most (kPackChars or kWidePackChars).
  int packChars_ = kPackChars;
  // The widget positions of the packed line ends, ascending; those the field inserts wait in
  // pendingPacks_ (positions in the document after the insertion) until the document reports
  // the change, which packInsert_ marks.
  std::vector<int> packs_, pendingPacks_;
  bool packInsert_ = false;
  bool settingText_ = false;
  std::uint64_t generation_ = 0;
  // The widget positions [spanLo_, spanHi_) that hold all changes since MarkUnchanged.
  bool spanAny_ = false;
  int spanLo_ = 0, spanHi_ = 0;
  // The UTF-8 bytes of the text beyond one per character (line ends count one), kept by the
  // changes as they come; -1 when it must be counted again.
  mutable Integer extra_ = 0;
  // The UTF-8 bytes beyond one per widget character of the pieces an edit about to happen
  // may remove (start, length, extra), so that the change keeps the size without a recount.
  struct Removal {
    int at, length;
    Integer extra;
  };
  std::vector<Removal> removals_;
  void ExpectRemovals(const QTextCursor& cursor);
  Integer ExtraBytes(int qtStart, int qtEnd) const;
};
