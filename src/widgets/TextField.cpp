/*
 * Runs a window's text field: undo and redo by snapshots, key and menu handling, opening the file
 * the selection names, and the preference font and colours. Edits reach Event_TextChange. A
 * keystroke has set ChangeCameFromKeyDown first, so its change restarts the typing-pause timer;
 * any other change is recorded at once by AddToCache. The undo side is newest_, the whole newest
 * text, plus one Step per older snapshot in undo_. ChangedSinceMark and MarkUnchanged track where
 * the field has moved away from newest_. UndoMe applies Steps with IgnoreTextChange set, moves
 * them between undo_ and redo_, and keeps newest_ equal to the field.
 */
#include "widgets/TextField.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <future>
#include <system_error>

#include "services/Disposal.h"
#include "services/Settings.h"
#include "services/AppClipboard.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/MenuDispatch.h"
#include "platform/gui/Picture.h"
#include "platform/runtime/RuntimeHost.h"
#include "text/Files.h"
#include "validation/DtdResolver.h"
#include "xml/BusyCursorOff.h"
#include "xml/XmlText.h"

// Off by default: Event_KeyDown then sends unmodified Home and End to the line's edges.
bool TextField::MacNavigationKeys = false;
std::function<bool(const Ref<FileRef>& file)> TextField::OpenDocumentFile;
bool TextField::efChangedSelOpenMenu = false;
const char* const TextField::kSelOpenFileTitle = "Open File From Selection";

namespace {

// The key code of the Command key for the keyboard's held-down state.
constexpr Integer kCommandKeyCode = 0x37;

// Nil when no menu bar is current; otherwise whatever the bar's lookup answers for the name.
Ref<MenuItem> MenuItemNamed(const char* name) {
  Ref<MenuBar> bar = MenuDispatch::CurrentMenuBar();
  return bar ? bar->Lookup(name) : nullptr;
}

// A false on leaves the item as it is rather than disabling it, so this only ever switches items
// on.
void EnableItem(const char* name, bool on) {
  if (!on) return;
  if (Ref<MenuItem> item = MenuItemNamed(name)) item->Enable();
}

// Does nothing when there is no bar or no item of that name.
void DisableItem(const char* name) {
  if (Ref<MenuItem> item = MenuItemNamed(name)) item->Disable();
}

}  // namespace

// Each handler captures this and is bound by the menu item's name; the items themselves are looked
// up only when enabling.
TextField::TextField(bool multiLine) : EditField(multiLine) {
  AddMenuHandler("EditSelectAll", std::function<bool()>([this] { return _EditSelectAll_Action(); }));
  AddMenuHandler("EditUndo", std::function<bool()>([this] { return _EditUndo_Action(); }));
  AddMenuHandler("EditRedo", std::function<bool()>([this] { return _EditRedo_Action(); }));
  AddMenuHandler("EditDeselect", std::function<bool()>([this] { return _EditDeselect_Action(); }));
  AddMenuHandler("MenuSelOpenFile", std::function<bool()>([this] { return _MenuSelOpenFile_Action(); }));
  AddMenuHandler("EditCopy", std::function<bool()>([this] { return _EditCopy_Action(); }));
}

// ---- Text and selection ------------------------------------------------------------------------

void TextField::SetSilentText(const String& text) {
  // Keeps the field referenced until the method returns, while SetText raises its events.
  Ref<TextField> keep(this);
  const Integer at = SelStart();
  // With the flag set, Event_TextChange and Event_SelChange return at once: no snapshot is taken
  // and the owner hears nothing.
  IgnoreTextChange = true;
  SetText(text);
  // The insertion point stays where it was rather than jumping to the end of a long text.
  SetSelStart(at);
  IgnoreTextChange = false;
}

namespace {

// Continuation bytes are 10xxxxxx, 0x80 to 0xBF.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Counts lead bytes only: "aé" is 3 bytes and 2 characters.
Integer CountCharacters(std::string_view s) {
  Integer n = 0;
  for (const char c : s)
    if (!IsContinuation(c)) ++n;
  return n;
}

// The byte length of the UTF-8 character that starts s.
std::size_t FirstCharBytes(std::string_view s) {
  // Zero for an empty view; otherwise the lead byte plus the continuation bytes after it, so "é!"
  // gives 2.
  std::size_t n = s.empty() ? 0 : 1;
  while (n < s.size() && IsContinuation(s[n])) ++n;
  return n;
}

}  // namespace

// Goes through ChangeSelection, so the view also scrolls to the start.
void TextField::SelectAll() { ChangeSelection(0, Length()); }

// Not silent: IgnoreTextChange is left as it is, so the insertion raises TextChange like any other
// edit.
void TextField::AppendText(const String& text) {
  SetSelStart(Length());
  SetSelText(text);
}

namespace {

// Past this many bytes OpenWithText reads the text through beside the widget's taking of it.
constexpr std::size_t kCheckBeside = 4 << 20;

// What the field reads back of text, when that follows from the text alone: valid UTF-8
// without NUL or Unicode line and paragraph separators, whose line ends (LF, CR LF, CR) come
// back as lone CRs in a field of several lines (a one-line field takes no line ends here).
// Answers false when the field must be asked; normalized stays nil when the text reads back
// as it is or with each LF as a CR (lfAsCr set: its line ends are all LFs), and is written in
// one pass otherwise.
bool ReadsBackAs(std::string_view text, bool multiLine, Tessel& normalized, bool& lfAsCr) {
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* p = begin;
  const auto* end = p + text.size();
  const bool lineEnds = text.find('\n') != std::string_view::npos;
  const bool pairs = text.find('\r') != std::string_view::npos;
  // A one-line field is asked about any text that has a line end.
  if (!multiLine && (lineEnds || pairs)) return false;
  // kHigh picks each byte's top bit. For a word with no top bits set, (w - kLow) & ~w & kHigh is
  // nonzero exactly when some byte is zero.
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL, kLow = 0x0101010101010101ULL;
  while (p < end) {
    // Eight bytes of ASCII without NUL at a time.
    if (end - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      if ((w & kHigh) == 0 && ((w - kLow) & ~w & kHigh) == 0) {
        p += 8;
        continue;
      }
    }
    const unsigned char c = *p;
    if (c < 0x80) {
      if (c == 0) return false;
      ++p;
      continue;
    }
    // Continuation bytes the lead byte calls for: 0xC2–0xDF one, 0xE0–0xEF two, 0xF0–0xF4 three.
    // Below 0xC2 is a stray continuation byte or an overlong lead.
    int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : -1;
    // end - p <= n: fewer than n + 1 bytes remain for the character.
    if (n < 0 || c > 0xF4 || end - p <= n) return false;
    for (int i = 1; i <= n; ++i)
      if ((p[i] & 0xC0) != 0x80) return false;
    if (c == 0xE0 && p[1] < 0xA0) return false;                         // overlong
    if (c == 0xED && p[1] >= 0xA0) return false;                        // surrogate
    if (c == 0xF0 && p[1] < 0x90) return false;                         // overlong
    if (c == 0xF4 && p[1] >= 0x90) return false;                        // beyond U+10FFFF
    if (c == 0xE2 && p[1] == 0x80 && (p[2] == 0xA8 || p[2] == 0xA9)) return false;
    p += n + 1;
  }
  // No LF: the text reads back as it is, CR-only line ends included, and normalized stays nil.
  if (!lineEnds) return true;
  if (!pairs) {
    lfAsCr = true;
    return true;
  }
  // Each CR LF becomes one CR, each LF a CR.
  std::size_t size = text.size();
  for (std::size_t i = text.find('\r'); i != std::string_view::npos; i = text.find('\r', i + 1))
    if (i + 1 < text.size() && text[i + 1] == '\n') --size;
  char* out = nullptr;
  // Allocates exactly size bytes with out pointing at them; the loop below writes every one.
  normalized = Tessel::FromRep(TesselRep::Uninitialised(size, &out));
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    *out++ = c == '\n' ? '\r' : c;
    // Skips the LF of a CR LF pair, because its CR was already written.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return true;
}

}  // namespace

void TextField::OpenWithText(const Tessel& text) {
  // Emptying the histories first means the only snapshot taken below is of the new text.
  ClearCache();
  // A nil text is read as empty.
  const std::string_view bytes = text.IsNil() ? std::string_view() : text.View();
  const bool multiLine = MultiLine();
  // The field's own copy of the text, when the text reads back as the widget will hold it.
  const auto readBack = [&](TextRope& rope) {
    Tessel normalized;
    bool lfAsCr = false;
    if (!ReadsBackAs(bytes, multiLine, normalized, lfAsCr)) return false;
    if (lfAsCr)
      rope.ResetLfAsCr(text);
    else
      rope.Reset(!normalized.IsNil() ? normalized : text.IsNil() ? Tessel("") : text);
    return true;
  };
  // A large text is read through on a helper while the widget takes it: both only read it.
  TextRope rope;
  std::future<bool> readingBack;
  // Only when undo is on and the text is over kCheckBeside, 4 << 20 = 4,194,304 bytes. The check
  // then runs while SetText takes the text.
  if (MaxUndos > 0 && bytes.size() > kCheckBeside) {
    try {
      // The task captures locals by reference; get() below waits for it before they go out of
      // scope. If no thread can be started, readingBack stays invalid and readBack runs on this
      // thread after SetText.
      readingBack = std::async(std::launch::async, [&] { return readBack(rope); });
    } catch (const std::system_error&) {
      // No thread to be had: read through after.
    }
  }
  IgnoreTextChange = true;
  // Silent, so Event_TextChange neither records nor reports the new text.
  SetText(bytes);
  IgnoreTextChange = false;
  // With undo off, readBack is never called and the else branch runs. AddToCache then only empties
  // redo_.
  if (MaxUndos > 0 && (readingBack.valid() ? readingBack.get() : readBack(rope))) {
    // The rope built from the given text becomes the single snapshot, matching the field with
    // nothing changed since.
    newest_ = std::move(rope);
    MarkUnchanged();
    snapshots_ = 1;
  } else {
    // The field must be asked: the first snapshot is read back through Text().
    AddToCache();
  }
}

Tessel TextField::CurrentText() {
  // newest_ equals the field only when a snapshot exists and nothing has changed since the mark.
  if (snapshots_ > 0 && !ChangedSinceMark().any) return newest_.Flat();
  return Tessel(Text());
}

bool TextField::TextEquals(std::string_view bytes) {
  return TextEqualsBy(bytes.size(), [&](std::size_t at, std::string_view part) {
    // TextEqualsBy checks that part fits within total before calling this.
    return bytes.substr(at, part.size()) == part;
  });
}

bool TextField::TextEquals(const TextRope& text) {
  // One cursor serves every call, as TextEqualsBy asks for parts in increasing byte order.
  TextRope::ByteCursor cursor;
  return TextEqualsBy(static_cast<std::size_t>(text.Bytes()), [&](std::size_t at, std::string_view part) {
    return text.BytesAt(at, part, cursor);
  });
}

bool TextField::TextEqualsBy(std::size_t total, const std::function<bool(std::size_t, std::string_view)>& same) {
  // No snapshot: the whole text is read back.
  if (snapshots_ == 0) {
    const String text = Text();
    return text.size() == total && same(0, text);
  }
  const ChangedSpan span = ChangedSinceMark();
  // Maps the field's changed span onto the snapshot. The field's last Length() - span.end
  // characters are also the snapshot's last characters. Example: a 10-character snapshot, a
  // 12-character field and span 3..6 give oldEnd 10 - 6 = 4, so snapshot characters 3..4 became
  // field characters 3..6. With no change, start and oldEnd are both the snapshot's end.
  const Integer start = span.any ? span.start : newest_.Chars();
  const Integer oldEnd = span.any ? newest_.Chars() - (Length() - span.end) : newest_.Chars();
  // A span that does not fit the snapshot falls back to reading the whole text.
  if (oldEnd < start) {
    const String text = Text();
    return text.size() == total && same(0, text);
  }
  std::size_t at = 0;
  bool equal = true;
  // Once a part differs, equal stays false, but at still advances so the final length check stays
  // consistent.
  const auto compare = [&](std::string_view part) {
    equal = equal && at + part.size() <= total && same(at, part);
    at += part.size();
  };
  newest_.EachPieceIn(0, start, compare);
  // Only the changed middle is read from the field; both ends come from the snapshot's pieces.
  if (span.any) compare(Mid(span.start, span.end - span.start));
  newest_.EachPieceIn(oldEnd, newest_.Chars(), compare);
  // at == total rejects bytes that the field's text lacks.
  return equal && at == total;
}

void TextField::CurrentText(TextRope& text) {
  // Falls back to copying the whole text into the rope.
  if (!NewestText(text)) text.Reset(Tessel(Text()));
}

bool TextField::NewestText(TextRope& text) {
  if (snapshots_ == 0 || ChangedSinceMark().any) return false;
  text = newest_;
  return true;
}

void TextField::ChangeSelection(Integer start, Integer length) {
  Ref<TextField> keep(this);
  // Only SetSelStart is silenced, so the owner can hear only the length change. Restoring the
  // saved flag, not clearing it, keeps an outer silence in force.
  const bool old = IgnoreTextChange;
  IgnoreTextChange = true;
  SetSelStart(start);
  IgnoreTextChange = old;
  SetSelLength(length);
  ScrollToChar(start);
}

void TextField::ScrollToChar(Integer pos) {
  // Clamped, so the ±500 moves in Event_KeyDown stop at the text's ends.
  pos = std::clamp<Integer>(pos, 0, Length());
  if (pos != SelStart()) SetSelStart(pos);
  // The first and last visible characters, probed at points just inside the field's corners.
  const Integer first = CharPosAtXY(1, 1);
  const Integer last = CharPosAtXY(Width() - 1, Height() - 16);
  // Scrolls only when pos is off screen, putting pos's line at the scroll position.
  if (!(first <= pos && pos <= last)) SetScrollPosition(LineNumAtCharPos(pos));
}

void TextField::SlideToEdgeLine(bool toEnd) {
  const Integer s = SelStart();
  const Integer line = LineNumAtCharPos(s);
  const Integer lineStart = CharPosAtLineNum(line);
  // The line's end: just before the CR that ends it, or the end of the text.
  const Integer next = CharPosAtLineNum(line + 1);
  const Integer lineEnd =
      next > lineStart && next <= Length() && Mid(next - 1, 1) == "\r" ? next - 1 : Length();
  const bool shift = Keyboard::ShiftKey();
  if (toEnd) {
    // Already at or past the line's end: nothing moves.
    if (s >= lineEnd) return;
    // With Shift the selection runs from s to the line's end; without it the insertion point moves
    // there.
    SetSelStart(shift ? s : lineEnd);
    if (shift) SetSelLength(lineEnd - s);
  } else {
    SetSelStart(lineStart);
    // With Shift the selection runs from the line's start up to s.
    if (shift) SetSelLength(s - lineStart);
  }
}

// ---- Snapshots ---------------------------------------------------------------------------------

void TextField::SetUndos(Integer n) {
  // The trim drops the oldest steps at once when the depth shrinks.
  MaxUndos = std::max<Integer>(n, 0);
  RemoveExtraCache();
}

void TextField::AddToCache() {
  // Undo off and no Flush follow-up: only the redo side is emptied, and nothing is taken.
  if (MaxUndos == 0 && !flushFollowUp_) {
    redo_.clear();
    return;
  }
  if (flushFollowUp_) {
    flushFollowUp_ = false;
    // Nothing was typed since the flush: a second, equal snapshot would make Undo do nothing.
    if (snapshots_ > 0 && TextIsNewest()) return;
  }
  redo_.clear();
  // Reached after a follow-up while undo is off: redo emptied, nothing taken.
  if (MaxUndos == 0) return;
  TakeSnapshot();
  RemoveExtraCache();
}

void TextField::TakeSnapshot() {
  // The first snapshot is the whole text. Each later one is a Step back from the new text, and
  // StepToText moves newest_ forward.
  if (snapshots_ == 0) {
    newest_.Reset(Tessel(Text()));
    MarkUnchanged();
    snapshots_ = 1;
    return;
  }
  undo_.push_back(StepToText());
  ++snapshots_;
}

TextField::Step TextField::StepToText() {
  Step step;
  const ChangedSpan span = ChangedSinceMark();
  // The mark is reset before newest_ catches up below, so both match again on return.
  MarkUnchanged();
  if (!span.any) {
    // An unchanged text gives an empty step at the text's end.
    step.at = newest_.Chars();
    return step;
  }
  const Integer length = Length();
  Integer start = span.start, end = span.end;
  Integer oldEnd = newest_.Chars() - (length - end);
  if (oldEnd < start) {  // never expected: the whole text, to stay right
    start = 0;
    end = length;
    oldEnd = newest_.Chars();
  }
  String before = newest_.Read(start, oldEnd), after = Mid(start, end - start);
  // newest_ becomes the field's text.
  newest_.Replace(start, oldEnd, after);
  // The middle that a comparison of the two whole texts finds: the common start (at whole
  // characters), then the common end within what is left.
  std::size_t prefix = 0;
  const std::size_t shorter = std::min(before.size(), after.size());
  while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
  // Backs off to a character boundary. "é" (C3 A9) against "è" (C3 A8) matches one byte, but byte
  // 1 of "é" is a continuation byte, so prefix drops to 0.
  while (prefix > 0 && ((prefix < before.size() && IsContinuation(before[prefix])) ||
                        (prefix < after.size() && IsContinuation(after[prefix]))))
    --prefix;
  Integer at = start + CountCharacters(std::string_view(before).substr(0, prefix));
  before.erase(0, prefix);
  after.erase(0, prefix);
  if (before.empty() != after.empty() || (before.empty() && after.empty())) {
    if (before.empty() && after.empty()) {
      // The same text: the comparison runs to its end.
      step.at = newest_.Chars();
      return step;
    }
    // Only an insertion or a removal: the common start goes on into the text that follows
    // it (read from the new text, where it starts after an inserted piece).
    String& piece = before.empty() ? after : before;
    const Integer pieceChars = CountCharacters(piece);
    for (;;) {
      // A removed piece is no longer in the new text, so the following text starts at at itself.
      const Integer next = at + (before.empty() ? pieceChars : 0);
      // Reads 64 characters at a time. Another chunk is read only when this whole chunk matched
      // and was not empty.
      const String following = newest_.Read(next, next + 64);
      std::size_t used = 0;
      while (used < following.size()) {
        const std::size_t n = FirstCharBytes(std::string_view(following).substr(used));
        if (piece.compare(0, n, following, used, n) != 0 || piece.size() < n) break;
        piece.erase(0, n);
        piece.append(following, used, n);
        used += n;
        ++at;
      }
      if (used < following.size() || following.empty()) break;
    }
  } else {
    std::size_t suffix = 0;
    const std::size_t limit = std::min(before.size(), after.size());
    while (suffix < limit && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) ++suffix;
    while (suffix > 0 && IsContinuation(before[before.size() - suffix])) --suffix;
    before.resize(before.size() - suffix);
    after.resize(after.size() - suffix);
  }
  step.at = at;
  // Counts are stored so undo and redo replace ranges without counting again.
  step.beforeChars = CountCharacters(before);
  step.afterChars = CountCharacters(after);
  step.before = std::move(before);
  step.after = std::move(after);
  return step;
}

bool TextField::TextIsNewest() {
  const ChangedSpan span = ChangedSinceMark();
  if (!span.any) return true;
  const Integer oldEnd = newest_.Chars() - (Length() - span.end);
  // The changed range holds the snapshot's own text, as after typing and deleting it. The mark is
  // then reset and the texts count as equal.
  if (oldEnd < span.start || newest_.Read(span.start, oldEnd) != Mid(span.start, span.end - span.start))
    return false;
  MarkUnchanged();
  return true;
}

void TextField::RevertUnrecorded() {
  const ChangedSpan span = ChangedSinceMark();
  if (!span.any) return;
  const Integer oldEnd = newest_.Chars() - (Length() - span.end);
  // A span that does not fit the snapshot puts the whole text back; otherwise only the changed
  // range is replaced.
  if (oldEnd < span.start)
    SetSilentText(newest_.Flat().ToString());
  else
    ApplyStep(span.start, span.end - span.start, newest_.Read(span.start, oldEnd));
  MarkUnchanged();
}

void TextField::ApplyStep(Integer at, Integer fromChars, const String& to) {
  Ref<TextField> keep(this);
  // Silent, so applying a step raises no TextChange and takes no snapshot.
  IgnoreTextChange = true;
  SetSelStart(at);
  SetSelLength(fromChars);
  SetSelText(to);
  IgnoreTextChange = false;
  ScrollToChar(SelStart());
}

Tessel TextField::UndoSnapshot(Integer i) {
  if (i < 0 || i >= snapshots_) return Tessel();
  TextRope text;
  text.Reset(newest_.Flat());
  // Undoes from the newest step back to step i, each replacing after with before. With 3 snapshots
  // and i = 0, it applies undo_[1] and then undo_[0]; for i = 2 it applies none and gives the
  // newest.
  for (Integer k = static_cast<Integer>(undo_.size()) - 1; k >= i; --k) {
    const Step& step = undo_[static_cast<std::size_t>(k)];
    text.Replace(step.at, step.at + step.afterChars, step.before);
  }
  return text.Flat();
}

void TextField::RemoveExtraCache() {
  // Keeps at most MaxUndos + 1 snapshots by dropping the oldest step; at depth 1 that is 2
  // snapshots and one step.
  while (snapshots_ - 1 > MaxUndos) {
    undo_.pop_front();
    --snapshots_;
  }
}

void TextField::ClearCache() {
  undo_.clear();
  redo_.clear();
  snapshots_ = 0;
  newest_.Clear();
}

// A timer in single mode is an armed typing pause.
bool TextField::SnapshotPending() const { return timer && timer->Mode() == Timer::kModeSingle; }

void TextField::RefreshTimer() {
  BusyCursorOff busyOff;
  if (!timer) {
    // Made on first use, with the field as its owner.
    timer = New<TypingPauseTimer>(this);
    timer->SetPeriod(kUndoPause);
  }
  // Off and then single restarts the pause, so each keystroke postpones the snapshot by
  // kUndoPause.
  timer->SetMode(Timer::kModeOff);
  timer->SetMode(Timer::kModeSingle);
}

void TextField::FlushTimer() {
  BusyCursorOff busyOff;
  // A pending pause is stopped and its snapshot taken now.
  if (timer && timer->Mode() == Timer::kModeSingle) {
    timer->SetMode(Timer::kModeOff);
    AddToCache();
  }
}

void TextField::Flush() {
  // Without a pending pause there is nothing to flush.
  if (!SnapshotPending()) return;
  BusyCursorOff busyOff;
  FlushTimer();
  // The timer is armed again with the flag set. The next AddToCache skips its snapshot when the
  // text still equals the newest.
  flushFollowUp_ = true;
  timer->SetMode(Timer::kModeSingle);
}

void TextField::UndoMe(bool undo) {
  Ref<TextField> keep(this);
  // Typing that still waits for its snapshot becomes its own step first, so that it can be
  // undone, and so that a redo never overwrites it.
  FlushTimer();
  if (undo) {
    // Undo needs two snapshots, that is, one step.
    if (snapshots_ < 2) {
      Beep();
      return;
    }
    Step step = std::move(undo_.back());
    undo_.pop_back();
    --snapshots_;
    // A change the history does not hold (a silent one) goes with the step.
    RevertUnrecorded();
    // The field and newest_ take the step's before text at the same range, so they stay equal.
    ApplyStep(step.at, step.afterChars, step.before);
    newest_.Replace(step.at, step.at + step.afterChars, step.before);
    redo_.push_back(std::move(step));
  } else {
    // Redo needs a snapshot to apply its step to.
    if (redo_.empty() || snapshots_ == 0) {
      Beep();
      return;
    }
    Step step = std::move(redo_.back());
    redo_.pop_back();
    RevertUnrecorded();
    ApplyStep(step.at, step.beforeChars, step.after);
    newest_.Replace(step.at, step.at + step.beforeChars, step.after);
    undo_.push_back(std::move(step));
    ++snapshots_;
  }
  // The field and newest_ match again after the step.
  MarkUnchanged();
  // The only notice of the change, since ApplyStep was silent.
  if (onHistoryStep) onHistoryStep();
}

// ---- Events of the base field ------------------------------------------------------------------

void TextField::Event_TextChange() {
  if (IgnoreTextChange) return;
  // A keystroke's change restarts the typing pause. A paste, a menu command or a change made in
  // code is recorded at once.
  if (ChangeCameFromKeyDown) {
    ChangeCameFromKeyDown = false;
    RefreshTimer();
  } else {
    AddToCache();
  }
  TextChangeEvent();
}

void TextField::Event_SelChange() {
  if (IgnoreTextChange) return;
  SelChangeEvent();
}

bool TextField::IsAnyReturn(const String& key) { return key == "\r" || key == "\x03"; }

bool TextField::IsArrowKey(Integer code) { return code >= 28 && code <= 31; }

bool TextField::Event_KeyDown(const String& key) {
  Ref<TextField> keep(this);
  // An empty key is left to the base field.
  if (key.empty()) return false;
  const int code = static_cast<unsigned char>(key[0]);
  const bool command = Keyboard::CommandKey();
  const bool anyReturn = code == Keyboard::kReturn || code == Keyboard::kEnter;
  // Return or Enter with Command opens the selection's file before any owner hook is asked.
  if (anyReturn && command) {
    mSelOpenFile();
    return true;
  }
  // The owner's any-return hook is offered first, then the Return- or Enter-specific hook.
  if (anyReturn && AnyReturnKey()) return true;
  if (code == Keyboard::kReturn && ReturnKey()) return true;
  if (code == Keyboard::kEnter && EnterKey()) return true;
  // Also opens the file when the Command key is held physically, but only with text selected.
  if (anyReturn && Keyboard::AsyncKeyDown(kCommandKeyCode) && SelLength() > 0) {
    mSelOpenFile();
    return true;
  }
  if (code == Keyboard::kTab && TabKey()) return true;
  if (MacNavigationKeys) {
    switch (code) {
      case Keyboard::kHome:
        // Home and End move by 500 characters; ScrollToChar clamps, so from position 200 Home goes
        // to 0.
        return ScrollToChar(SelStart() - 500), true;
      case Keyboard::kEnd:
        return ScrollToChar(SelStart() + 500), true;
      case Keyboard::kPageUp:
        return ScrollToChar(0), true;
      case Keyboard::kPageDown:
        return ScrollToChar(Length()), true;
      default:
        break;
    }
    if (command) {
      switch (code) {
        case Keyboard::kRight:
          return SlideToEdgeLine(true), true;
        case Keyboard::kLeft:
          return SlideToEdgeLine(false), true;
        case Keyboard::kUp:
          return ScrollToChar(0), true;
        case Keyboard::kDown:
          return ScrollToChar(Length()), true;
        default:
          break;
      }
    }
  } else if (!command && (code == Keyboard::kHome || code == Keyboard::kEnd)) {
    SlideToEdgeLine(code == Keyboard::kEnd);
    return true;
  }
  // Of the Command keys only c is handled; the others go to the base field without the owner's
  // KeyDownEvent.
  if (command) {
    if (key == "c") {
      EF2Copy();
      return true;
    }
    return false;
  }
  if (KeyDownEvent(key)) return true;
  // The flag makes the change this key causes restart the pause rather than take a snapshot.
  ChangeCameFromKeyDown = true;
  return false;
}

void TextField::Event_MouseEnter() {
  // No tip for a disabled or hidden field.
  if (!Enabled() || !IsShown()) return;
  if (ToolTip) ToolTip->ShowTip(this);
}

void TextField::Event_MouseExit() {
  if (ToolTip) ToolTip->ClearMyTip(this);
}

void TextField::Event_EnableMenuItems() {
  // Pending typing becomes a step first, so the Undo item reflects it.
  FlushTimer();
  // At depth 1 a single Undo item also redoes.
  if (MaxUndos == 1) {
    EnableItem("EditUndo", snapshots_ >= 2 || !redo_.empty());
  } else {
    EnableItem("EditUndo", snapshots_ >= 2);
    EnableItem("EditRedo", !redo_.empty());
  }
  EnableItem("EditSelectAll", true);
  EnableItem("EditDeselect", SelLength() > 0);
  if (Ref<FileRef> f = GetSelOpenFile()) {
    if (Ref<MenuItem> item = MenuItemNamed("MenuSelOpenFile")) {
      item->SetText("Open file '" + f->Name() + "'");
      item->Enable();
      // The application's enabling pass puts the standard title back.
      efChangedSelOpenMenu = true;
    }
  }
  if (CantMenuCopy) {
    DisableItem("EditCopy");
    DisableItem("EditCut");
    DisableItem("EditPaste");
  }
  EnableTheMenuItems();
}

void TextField::Event_Open() {
  // Opening starts a fresh history: depth 0 for a read-only field, otherwise depth 1 with the
  // opening text as the first snapshot.
  ClearCache();
  UpdateFonts();
  if (ReadOnly()) {
    SetUndos(0);
  } else {
    SetUndos(1);
    AddToCache();
  }
  OpenEvent();
}

// ---- Menu handlers -----------------------------------------------------------------------------

bool TextField::_EditSelectAll_Action() {
  SelectAll();
  return true;
}

bool TextField::_EditUndo_Action() {
  if (MaxUndos == 1) {
    // At depth 1 Undo alternates: with two snapshots it undoes, after an undo it redoes.
    FlushTimer();
    UndoMe(snapshots_ == 2);
  } else {
    UndoMe(true);
  }
  return true;
}

bool TextField::_EditRedo_Action() {
  UndoMe(false);
  return true;
}

bool TextField::_EditDeselect_Action() {
  SetSelLength(0);
  return true;
}

bool TextField::_MenuSelOpenFile_Action() {
  mSelOpenFile();
  return true;
}

bool TextField::_EditCopy_Action() {
  EF2Copy();
  return true;
}

// ---- Files named by the selection ------------------------------------------------------------

Ref<FileRef> TextField::GetSelOpenFile() {
  // Only the first 120 characters are read, however long the selection.
  Tessel t(Mid(SelStart(), std::min<Integer>(SelLength(), 120)));
  // Surrounding white space and quotes are removed before the name is looked up.
  t = XmlText::XMLTrimQuotes(XmlText::XMLTrimWhiteSpace(t));
  // Positions are 1-based here: ByteValue(1) is the first byte and ByteValue(Length()) the last.
  if (t.Length() >= 2 && t.ByteValue(1) == '<' && t.ByteValue(t.Length()) == '>') t = t.Range(2, t.Length());
  if (IsEmpty(t)) return nullptr;
  Ref<FileRef> doc = GetDocumentFile();
  // The folder of an existing document; otherwise the document reference itself, possibly nil.
  Ref<FileRef> anchor = doc && doc->Exists() ? doc->Parent() : doc;
  // The anchor joins the default search only for this lookup. It is removed on both paths,
  // including when the lookup throws.
  Files::AddToDefaultFind(anchor);
  Ref<FileRef> f;
  try {
    f = DtdResolver::GetCachedDTDFile(Files::tGetFileFromPath(t, false));
  } catch (...) {
    Files::RemoveFromDefaultFind(anchor);
    throw;
  }
  Files::RemoveFromDefaultFind(anchor);
  // Only an existing, named file that is not a folder is offered.
  if (f && f->Exists() && !f->Name().empty() && !f->Directory()) return f;
  return nullptr;
}

void TextField::mSelOpenFile() {
  Ref<FileRef> f = GetSelOpenFile();
  if (!f || f->Directory()) return;
  // Beeps when no opener is set or it reports failure.
  if (!OpenDocumentFile || !OpenDocumentFile(f)) Beep();
}

void TextField::EF2Copy() { AppClipboard::SetClipBoard(SelText()); }

// ---- Fonts and tips ------------------------------------------------------------------------------

void TextField::UpdateFonts() {
  // The owner may veto the whole update.
  if (DontUpdateFonts()) return;
  // Colours are set only when the owner asks and only when they differ.
  if (UpdateColors()) {
    if (BackColor() != Settings::MainTextBackColor) SetBackColor(Settings::MainTextBackColor);
    if (TextColor() != Settings::MainTextColor) SetTextColor(Settings::MainTextColor);
  }
  if (ResizeHeightForFont()) {
    // A 1×1 picture gives a graphics context in which to measure the preference font's ascent.
    Ref<Picture> p = New<Picture>(1, 1);
    Ref<Graphics> g = p->Graphics();
    g->SetTextFont(Settings::MainTextFont);
    g->SetTextSize(Settings::MainTextSize);
    SetHeight(g->TextAscent() + (Border() ? 10 : 6));
  }
  SetTextFont(Settings::MainTextFont);
  SetTextSize(Settings::MainTextSize);
}

void TextField::ClearTip() { ToolTip = nullptr; }

void TextField::SetTipManager(const Ref<ToolTipManager>& manager) { ToolTip = manager; }

void TextField::Dispose() {
  ClearCache();
  // The timer is stopped and detached from the field before it is dropped.
  if (timer) {
    timer->SetMode(Timer::kModeOff);
    timer->owner = nullptr;
  }
  timer = nullptr;
  // The field keeps whatever DisposeProperty answers.
  ToolTip = Disposal::DisposeProperty(ToolTip);
}

// ---- The field's own events (defaults) -----------------------------------------------------------

void TextField::EnableTheMenuItems() {
  if (onEnableTheMenuItems) onEnableTheMenuItems();
}
void TextField::TextChangeEvent() {
  if (onTextChange) onTextChange();
}
bool TextField::KeyDownEvent(const String& key) { return onKeyDown ? onKeyDown(key) : false; }
bool TextField::ReturnKey() { return onReturnKey ? onReturnKey() : false; }
bool TextField::AnyReturnKey() { return onAnyReturnKey ? onAnyReturnKey() : false; }
bool TextField::EnterKey() { return onEnterKey ? onEnterKey() : false; }
bool TextField::TabKey() { return onTabKey ? onTabKey() : false; }
void TextField::OpenEvent() {
  if (onOpen) onOpen();
}
bool TextField::ResizeHeightForFont() { return onResizeHeightForFont ? onResizeHeightForFont() : false; }
bool TextField::DontUpdateFonts() { return onDontUpdateFonts ? onDontUpdateFonts() : false; }
bool TextField::UpdateColors() { return onUpdateColors ? onUpdateColors() : false; }
// With no hook the document is nil, so GetSelOpenFile looks the name up with a nil anchor.
Ref<FileRef> TextField::GetDocumentFile() { return onGetDocumentFile ? onGetDocumentFile() : nullptr; }
void TextField::SelChangeEvent() {
  if (onSelChange) onSelChange();
}
