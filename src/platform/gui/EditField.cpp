#include "platform/gui/EditField.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>

#include "platform/gui/Clipboard.h"
#include "platform/gui/MenuDispatch.h"
#include "platform/gui/detail/QtBridge.h"
#include "platform/runtime/RuntimeHost.h"

namespace {

// The mark of a display break: the format of the block separator that ends a piece of a
// long line.
constexpr int kDisplayBreakProperty = QTextFormat::UserProperty + 0x51;

QTextCharFormat DisplayBreakFormat() {
  QTextCharFormat f;
  f.setProperty(kDisplayBreakProperty, true);
  return f;
}

// UTF-8 bytes beyond one for the widget character c (a surrogate half counts one of the
// pair's two; a paragraph separator stands for a one-byte line end).
inline int ExtraOf(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80 || u == QChar::ParagraphSeparator) return 0;
  if (u < 0x800 || c.isSurrogate()) return 1;
  return 2;
}

// Whether the text is all ASCII (no character beyond 7 bits), read four characters at a time.
bool AllAscii(const QString& text) {
  const auto* p = text.utf16();
  const qsizetype n = text.size();
  qsizetype i = 0;
  std::uint64_t seen = 0;
  for (; i + 4 <= n; i += 4) {
    std::uint64_t four;
    std::memcpy(&four, p + i, sizeof four);
    seen |= four;
  }
  for (; i < n; ++i) seen |= p[i];
  return (seen & 0xff80ff80ff80ff80u) == 0;
}

bool HasLongLine(const QString& text) {
  int run = 0;
  for (const QChar c : text) {
    if (c == u'\n' || c == QChar::ParagraphSeparator)
      run = 0;
    else if (++run > EditField::kLongLine)
      return true;
  }
  return false;
}

// A piece of a text in the widget's form, with what SetText counts of it.
struct WidgetPiece {
  QString text;
  Integer extra = 0;  // UTF-8 bytes beyond one a character
  bool surrogates = false;
};

WidgetPiece ConvertPiece(std::string_view bytes, bool multiLine) {
  WidgetPiece piece{gui::ToWidgetText(bytes)};
  if (!multiLine) piece.text.replace('\n', ' ');
  if (!AllAscii(piece.text))
    for (const QChar ch : piece.text) {
      piece.extra += ExtraOf(ch);
      piece.surrogates = piece.surrogates || ch.isSurrogate();
    }
  return piece;
}

// A text's pieces of whole lines of about EditField::kSetPiece bytes, in the widget's form, in
// order. A text of more than two pieces is converted on a helper thread of its own while the
// widget takes the pieces before (the widget's share is the larger), at most kAhead pieces
// ahead, so that the widget's form of the whole text is never held beside its document; the
// feed's end stops the helper and waits for it.
class PieceFeed {
 public:
  PieceFeed(std::string_view text, bool multiLine) : text_(text), multiLine_(multiLine) {
    if (text.size() > 2 * EditField::kSetPiece) {
      try {
        helper_ = std::jthread([this](std::stop_token stop) { Run(stop); });
      } catch (const std::system_error&) {
        // No thread to be had: the pieces are converted here, one at a time.
      }
    }
  }
  ~PieceFeed() {
    if (helper_.joinable()) {
      helper_.request_stop();
      helper_.join();
    }
  }
  PieceFeed(const PieceFeed&) = delete;
  PieceFeed& operator=(const PieceFeed&) = delete;

  // The next piece; false past the last.
  bool Next(WidgetPiece& out) {
    if (!helper_.joinable()) {
      std::string_view bytes;
      if (!Cut(next_, bytes)) return false;
      out = ConvertPiece(bytes, multiLine_);
      return true;
    }
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return !ready_.empty() || done_; });
    if (ready_.empty()) {
      if (failed_) std::rethrow_exception(failed_);
      return false;
    }
    out = std::move(ready_.front());
    ready_.pop_front();
    changed_.notify_all();
    return true;
  }

 private:
  static constexpr std::size_t kAhead = 2;

  // The piece of whole lines from at, moving at past it; false at the end of the text.
  bool Cut(std::size_t& at, std::string_view& bytes) const {
    if (at >= text_.size()) return false;
    std::size_t end = text_.size() - at > EditField::kSetPiece ? text_.find('\n', at + EditField::kSetPiece) : text_.size();
    end = end == std::string_view::npos ? text_.size() : std::min(end + 1, text_.size());
    bytes = text_.substr(at, end - at);
    at = end;
    return true;
  }

  void Run(std::stop_token stop) {
    try {
      std::size_t at = 0;
      std::string_view bytes;
      while (!stop.stop_requested() && Cut(at, bytes)) {
        WidgetPiece piece = ConvertPiece(bytes, multiLine_);
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, stop, [this] { return ready_.size() < kAhead; });
        if (stop.stop_requested()) break;
        ready_.push_back(std::move(piece));
        changed_.notify_all();
      }
    } catch (...) {
      std::lock_guard<std::mutex> hold(lock_);
      failed_ = std::current_exception();
    }
    std::lock_guard<std::mutex> hold(lock_);
    done_ = true;
    changed_.notify_all();
  }

  const std::string_view text_;
  const bool multiLine_;
  std::size_t next_ = 0;  // without a helper: the start of the next piece
  std::mutex lock_;
  std::condition_variable_any changed_;
  std::deque<WidgetPiece> ready_;
  bool done_ = false;
  std::exception_ptr failed_;
  std::jthread helper_;  // last: it starts once the rest is made, and ends before it goes
};

}  // namespace

namespace gui {

class EditWidget : public QPlainTextEdit {
 public:
  explicit EditWidget(EditField* field) : field_(field) {
    setUndoRedoEnabled(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setTabChangesFocus(true);
    // Text put in where a block starts goes into that block; a block whose start was removed
    // became part of the block at the change.
    connect(document(), &QTextDocument::contentsChange, this, [this](int at, int removed, int added) {
      if (shapedAt_ > at) shapedAt_ = shapedAt_ >= at + removed ? shapedAt_ + added - removed : at;
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { KeepCaretBlockShaped(); });
  }
  using QPlainTextEdit::firstVisibleBlock;
  void Forget() { field_ = nullptr; }

  // The block that holds the caret keeps its shaped glyphs: the caret's blinking measures and
  // repaints it twice a second, and a layout that drops its glyphs after laying out shapes its
  // text afresh for each of these. One block at a time keeps them; the block the caret leaves
  // gives them back and is laid out again when next needed.
  void KeepCaretBlockShaped() {
    const QTextBlock block = textCursor().block();
    QTextLayout* layout = block.isValid() ? block.layout() : nullptr;
    // A layout made since at the address of one that went keeps no glyphs yet.
    if (layout == shaped_ && (!layout || layout->cacheEnabled())) return;
    if (shaped_) {
      // The block left is found where it began (kept in step with the changes since): a block
      // that is gone took its layout with it.
      const QTextBlock left = document()->findBlock(std::clamp(shapedAt_, 0, document()->characterCount() - 1));
      if (left.isValid() && left.layout() == shaped_ && shaped_ != layout) {
        shaped_->setCacheEnabled(false);
        shaped_->setText(QString());  // frees its glyphs and lines; the block's text stays the document's
      }
    }
    shaped_ = layout;
    shapedAt_ = block.position();
    if (layout) layout->setCacheEnabled(true);
  }

 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::ShortcutOverride) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)) {
        e->ignore();  // the menus' shortcuts come first
        return true;
      }
    }
    return QPlainTextEdit::event(e);
  }
  // Only with an owner's handler (SetContextualClickHandler): the owner shows its menu.
  void contextMenuEvent(QContextMenuEvent* e) override {
    if (field_ && field_->onContextualClick) {
      e->accept();
      field_->onContextualClick();
    } else {
      e->ignore();
    }
  }
  void insertFromMimeData(const QMimeData* source) override {
    if (!field_ || !source || !source->hasText()) return;
    QString text = source->text();
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    if (!field_->multiLine_) text.replace('\n', ' ');
    QTextCursor c = textCursor();
    field_->ExpectRemovals(c);
    field_->InsertText(c, std::move(text));
    setTextCursor(c);
  }
  bool canInsertFromMimeData(const QMimeData* source) const override { return source && source->hasText(); }
  QMimeData* createMimeDataFromSelection() const override {
    auto* data = new QMimeData;
    const QTextCursor c = textCursor();
    QString text = field_ ? field_->WithoutBreaks(c.selectedText(), c.selectionStart()) : c.selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    data->setText(text);
    return data;
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (!field_) return QPlainTextEdit::keyPressEvent(e);
    QTextCursor c = textCursor();
    const bool breaks = !field_->soft_.empty();
    if (breaks && !c.hasSelection()) {
      // A display break is no character: Backspace and Delete reach over it to a real one.
      bool moved = false;
      if (e->key() == Qt::Key_Backspace)
        while (c.position() > 0 && field_->IsBreakAt(c.position() - 1)) c.setPosition(c.position() - 1), moved = true;
      else if (e->key() == Qt::Key_Delete)
        while (field_->IsBreakAt(c.position())) c.setPosition(c.position() + 1), moved = true;
      // Typing at the start of an emptied piece takes the plain format, never the break's.
      if (c.block().length() == 1 && field_->IsBreakAt(c.block().position() - 1)) {
        c.setCharFormat(QTextCharFormat());
        moved = true;
      }
      if (moved) setTextCursor(c);
    }
    field_->ExpectRemovals(c);
    const int before = c.position();
    QPlainTextEdit::keyPressEvent(e);
    if (!breaks || !field_ || (e->key() != Qt::Key_Left && e->key() != Qt::Key_Right)) return;
    // An arrow that only crossed a display break moves once more, so that no key press is lost.
    QTextCursor after = textCursor();
    const int now = after.position();
    if (std::abs(now - before) == 1 && field_->IsBreakAt(std::min(now, before))) {
      after.movePosition(now > before ? QTextCursor::NextCharacter : QTextCursor::PreviousCharacter,
                         (e->modifiers() & Qt::ShiftModifier) ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
      setTextCursor(after);
    }
  }
  void inputMethodEvent(QInputMethodEvent* e) override {
    if (!field_ || e->commitString().isEmpty()) {
      if (field_) field_->ExpectRemovals(textCursor());
      QPlainTextEdit::inputMethodEvent(e);
      return;
    }
    // The committed text goes in as typed text does, a change of its own size: the widget's
    // own commit reports its whole paragraph changed, which would cost the packed line ends in
    // it. What remains (a composition under way, its attributes) is the widget's.
    QTextCursor c = textCursor();
    if (e->replacementLength() > 0 || e->replacementStart() != 0) {
      const int at = std::clamp(c.position() + e->replacementStart(), 0, field_->QtLength());
      c.setPosition(at);
      c.setPosition(std::min(at + e->replacementLength(), field_->QtLength()), QTextCursor::KeepAnchor);
    }
    field_->ExpectRemovals(c);
    c.insertText(e->commitString());
    setTextCursor(c);
    QInputMethodEvent rest(e->preeditString(), e->attributes());
    QPlainTextEdit::inputMethodEvent(&rest);
    e->accept();
  }

 private:
  EditField* field_;
  QTextLayout* shaped_ = nullptr;
  int shapedAt_ = 0;
};

}  // namespace gui

EditField::EditField(bool multiLine) : edit_(new gui::EditWidget(this)), multiLine_(multiLine) {
  ++suppress_;  // nothing is raised while the field is being made
  QTextDocument* doc = edit_->document();
  QObject::connect(doc, &QTextDocument::contentsChange, [this, doc](int at, int removed, int added) {
    plainValid_ = false;
    ++generation_;
    if (removed || added) {
      textPending_ = true;
      // The span grows to hold the change; what lies after it moves with the change.
      if (!spanAny_) {
        spanLo_ = at;
        spanHi_ = at + added;
      } else {
        spanHi_ = std::max(spanHi_, at + removed) + added - removed;
        spanLo_ = std::min(spanLo_, at);
      }
      spanAny_ = true;
    }
    TrackBreaks(at, removed, added);
    TrackPacks(at, removed, added);
    if (settingText_) return;  // SetText counts from the text it puts in
    TrackBytes(at, removed, added);
    // Only the characters added are looked at, so that typing costs nothing in proportion to
    // the text; once a surrogate has been seen the field keeps counting them by the slow path.
    if (surrogates_ != 0 || added <= 0) return;
    if (added <= 256) {
      for (int i = at, end = at + added; i < end; ++i)
        if (doc->characterAt(i).isSurrogate()) {
          surrogates_ = 1;
          return;
        }
      return;
    }
    QTextCursor c(doc);
    c.setPosition(at);
    c.setPosition(std::min(at + added, QtLength()), QTextCursor::KeepAnchor);
    for (const QChar ch : c.selectedText())
      if (ch.isSurrogate()) {
        surrogates_ = 1;
        return;
      }
  });
  QObject::connect(edit_, &QPlainTextEdit::textChanged, [this] {
    plainValid_ = false;
    ++generation_;
    textPending_ = false;
    if (suppress_ == 0) gui::Guard("TextChange", [&] { UserTextChanged(); });
  });
  // The moved insertion point of an edit is reported after its TextChange.
  auto selection = [this] {
    if (suppress_ == 0 && !textPending_) gui::Guard("SelChange", [&] { CheckSelection(false); });
  };
  QObject::connect(edit_, &QPlainTextEdit::cursorPositionChanged, selection);
  QObject::connect(edit_, &QPlainTextEdit::selectionChanged, selection);
  SetMultiLine(multiLine);
  ApplyPalette();
  SetWidget(edit_);
  --suppress_;
  AddMenuHandler("EditCut", std::function<bool()>([this] { return Cut(), true; }));
  AddMenuHandler("EditCopy", std::function<bool()>([this] { return Copy(), true; }));
  AddMenuHandler("EditPaste", std::function<bool()>([this] { return Paste(), true; }));
  AddMenuHandler("EditClear", std::function<bool()>([this] { return Clear(), true; }));
  AddMenuHandler("EditSelectAll", std::function<bool()>([this] { return SelectAll(), true; }));
}

void EditField::Copy() {
  if (SelLength() > 0) Clipboard().SetText(SelText());
}

void EditField::Cut() {
  if (readOnly_ || SelLength() == 0) return;
  Copy();
  SetSelText(String());
}

void EditField::Clear() {
  if (!readOnly_ && SelLength() > 0) SetSelText(String());
}

void EditField::Paste() {
  Clipboard clipboard;
  if (readOnly_ || !clipboard.TextAvailable()) return;
  String text = clipboard.Text();
  if (!multiLine_)
    for (char& c : text)
      if (c == '\r' || c == '\n') c = ' ';
  SetSelText(text);
}

void EditField::EnableBuiltInItems() {
  Ref<MenuBar> bar = MenuDispatch::CurrentMenuBar();
  if (!bar) return;
  auto enable = [&](const char* name, bool on) {
    if (!on) return;
    if (Ref<MenuItem> item = bar->Lookup(name)) item->Enable();
  };
  const bool selection = SelLength() > 0;
  enable("EditCopy", selection);
  enable("EditCut", selection && !readOnly_);
  enable("EditClear", selection && !readOnly_);
  enable("EditPaste", !readOnly_ && Clipboard().TextAvailable());
  enable("EditSelectAll", Length() > 0);
}

EditField::~EditField() { edit_->Forget(); }

void EditField::SetMultiLine(bool b) {
  multiLine_ = b;
  edit_->setLineWrapMode(b ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  edit_->document()->setDocumentMargin(b ? 3 : 1);
  SetScrollBarVertical(scrollV_);
  SetScrollBarHorizontal(scrollH_);
}

const QString& EditField::Plain() const {
  if (!plainValid_) {
    // The raw text: the plain-text conversion would also turn no-break spaces into spaces.
    const QString raw = edit_->document()->toRawText();
    if (soft_.empty()) {
      plain_ = raw;
    } else {
      plain_.clear();
      plain_.reserve(raw.size() - static_cast<qsizetype>(soft_.size()));
      int from = 0;
      for (const int at : soft_) {
        if (at > raw.size()) break;
        plain_.append(QStringView(raw).mid(from, at - from));
        from = at + 1;
      }
      if (from < raw.size()) plain_.append(QStringView(raw).mid(from));
    }
    // A packed line end lies at its widget position less the display breaks before it.
    std::size_t breaks = 0;
    for (const int at : packs_) {
      while (breaks < soft_.size() && soft_[breaks] < at) ++breaks;
      const qsizetype i = at - static_cast<qsizetype>(breaks);
      if (i < plain_.size()) plain_[i] = u'\n';
    }
    plain_.replace(QChar::ParagraphSeparator, u'\n');
    plainValid_ = true;
  }
  return plain_;
}

int EditField::BreaksBefore(int qt) const {
  return static_cast<int>(std::lower_bound(soft_.begin(), soft_.end(), qt) - soft_.begin());
}

bool EditField::IsBreakAt(int qt) const { return std::binary_search(soft_.begin(), soft_.end(), qt); }

int EditField::PacksBefore(int qt) const {
  return static_cast<int>(std::lower_bound(packs_.begin(), packs_.end(), qt) - packs_.begin());
}

QString EditField::WithoutBreaks(QString piece, int qtStart) const {
  const int end = qtStart + static_cast<int>(piece.size());
  for (auto it = std::lower_bound(packs_.begin(), packs_.end(), qtStart); it != packs_.end() && *it < end; ++it)
    piece[*it - qtStart] = QChar::ParagraphSeparator;
  if (soft_.empty()) return piece;
  for (auto it = std::lower_bound(soft_.begin(), soft_.end(), end); it != soft_.begin();) {
    --it;
    if (*it < qtStart) break;
    piece.remove(*it - qtStart, 1);
  }
  return piece;
}

void EditField::TrackBreaks(int at, int removed, int added) {
  if (soft_.empty() && !breakInsert_) return;
  const auto first = std::lower_bound(soft_.begin(), soft_.end(), at);
  const auto last = std::lower_bound(first, soft_.end(), at + removed);
  const std::vector<int> old(first, last);
  const auto rest = soft_.erase(first, last);
  for (auto it = rest; it != soft_.end(); ++it) *it += added - removed;
  if (added <= 0 || (!breakInsert_ && old.empty())) return;
  // The separators in the added text that carry the break's mark: those the field inserts
  // now, or those that were breaks before a change that rewrote them in place (a change of
  // format reports the text as removed and added again). A user's typing never makes one.
  std::vector<int> found;
  QTextDocument* doc = edit_->document();
  for (QTextBlock b = doc->findBlock(at).next(); b.isValid() && b.position() - 1 < at + added; b = b.next()) {
    const int separator = b.position() - 1;
    if (separator < at || !b.charFormat().hasProperty(kDisplayBreakProperty)) continue;
    if (breakInsert_ || std::binary_search(old.begin(), old.end(), separator)) found.push_back(separator);
  }
  const auto where = std::lower_bound(soft_.begin(), soft_.end(), at);
  soft_.insert(where, found.begin(), found.end());
}

void EditField::TrackPacks(int at, int removed, int added) {
  const bool mine = packInsert_;
  packInsert_ = false;
  if (packs_.empty() && (!mine || pendingPacks_.empty())) return;
  const auto first = std::lower_bound(packs_.begin(), packs_.end(), at);
  const auto last = std::lower_bound(first, packs_.end(), at + removed);
  // A change that rewrote its characters in place (a change of format) keeps the line ends
  // that are still there; any other change took those in its range away.
  std::vector<int> kept;
  if (!mine && removed == added) {
    QTextDocument* doc = edit_->document();
    for (auto it = first; it != last; ++it)
      if (doc->characterAt(*it) == QChar::LineSeparator) kept.push_back(*it);
  }
  const auto rest = packs_.erase(first, last);
  for (auto it = rest; it != packs_.end(); ++it) *it += added - removed;
  const std::vector<int>& added_ = mine ? pendingPacks_ : kept;
  if (!added_.empty()) {
    const auto where = std::lower_bound(packs_.begin(), packs_.end(), at);
    packs_.insert(where, added_.begin(), added_.end());
  }
  if (mine) pendingPacks_.clear();
}

Integer EditField::ExtraBytes(int qtStart, int qtEnd) const {
  // A packed line end stands for a one-byte line end, not for its separator's three bytes.
  Integer extra = -2 * static_cast<Integer>(PacksBefore(qtEnd) - PacksBefore(qtStart));
  QTextDocument* doc = edit_->document();
  qtEnd = std::min(qtEnd, QtLength());  // a change may count the document's closing separator
  if (qtEnd - qtStart <= 16) {
    for (int i = qtStart; i < qtEnd; ++i) extra += ExtraOf(doc->characterAt(i));
    return extra;
  }
  QTextCursor c(doc);
  c.setPosition(qtStart);
  c.setPosition(qtEnd, QTextCursor::KeepAnchor);
  for (const QChar ch : c.selectedText()) extra += ExtraOf(ch);
  return extra;
}

void EditField::ExpectRemovals(const QTextCursor& cursor) {
  removals_.clear();
  if (extra_ <= 0) return;  // unknown, or a text of ASCII alone: nothing to keep
  const int a = cursor.selectionStart(), b = cursor.selectionEnd(), n = QtLength();
  if (a != b) {
    if (b - a <= 65536) removals_.push_back({a, b - a, ExtraBytes(a, b)});
    return;
  }
  // A key may remove a character (or a surrogate pair) on either side.
  for (const int from : {a - 2, a - 1, a})
    for (const int length : {1, 2})
      if (from >= 0 && from + length <= n) removals_.push_back({from, length, ExtraBytes(from, from + length)});
}

void EditField::TrackBytes(int at, int removed, int added) {
  if (extra_ >= 0) {
    Integer gone = 0;
    if (removed > 0 && extra_ > 0) {
      gone = -1;
      for (const Removal& r : removals_)
        if (r.at == at && r.length == removed) gone = r.extra;
    }
    extra_ = gone < 0 ? -1 : extra_ - gone + (added > 0 ? ExtraBytes(at, at + added) : 0);
  }
  removals_.clear();
}

bool EditField::InsertText(QTextCursor& cursor, QString text) {
  // A text that holds line separators of its own keeps one block a line: its separators are
  // its characters, never line ends.
  const bool pack = multiLine_ && text.contains(u'\n') && !text.contains(QChar::LineSeparator);
  if (!pack && !HasLongLine(text)) {
    cursor.insertText(text);
    return false;
  }
  bool broke = false;
  const QTextCharFormat plain;
  const QTextCharFormat mark = DisplayBreakFormat();
  cursor.beginEditBlock();
  breakInsert_ = true;
  // The text goes in as it is, but for the line ends that become line separators (written in
  // place) and the display breaks between the pieces of its long lines.
  QString& t = text;
  std::vector<int> tPacks;     // where t holds them, not yet put in
  qsizetype from = 0;          // the start of what is not put in yet
  const auto putUpTo = [&](qsizetype to) {
    if (to <= from) return;
    const int base = cursor.selectionStart();
    for (const int i : tPacks) pendingPacks_.push_back(base + i - static_cast<int>(from));
    tPacks.clear();
    cursor.insertText(from == 0 && to == t.size() ? t : t.mid(from, to - from), plain);
    from = to;
  };
  // The characters of the block the next line joins.
  int blockChars = cursor.selectionStart() - cursor.document()->findBlock(cursor.selectionStart()).position();
  int blockLines = 1;
  const qsizetype size = t.size();
  qsizetype start = 0;
  qsizetype end = t.indexOf(u'\n', start);
  if (end < 0) end = size;
  while (true) {
    const qsizetype length = end - start;
    if (length <= kLongLine) {
      blockChars += static_cast<int>(length);
    } else {
      qsizetype at = start;
      while (end - at > kPiece) {
        qsizetype cut = at + kPiece;
        // Prefer a break after the end of a tag or a space near the piece's end.
        for (qsizetype i = cut; i > at + kPiece - 200; --i)
          if (t.at(i - 1) == u'>' || t.at(i - 1) == u' ') {
            cut = i;
            break;
          }
        if (t.at(cut - 1).isHighSurrogate()) --cut;
        putUpTo(cut);
        cursor.insertBlock(cursor.blockFormat(), mark);
        broke = true;
        at = cut;
      }
      blockChars = packChars_;  // a long line's last piece takes no other line
    }
    if (end >= size) break;
    start = end + 1;
    qsizetype next = t.indexOf(u'\n', start);
    if (next < 0) next = size;
    // The line end stays in the block while the next line fits beside the lines before it;
    // the next line that the text does not end (it may go on past the text) is not known.
    if (pack && next < size && blockLines < kPackLines && blockChars + 1 + (next - start) <= packChars_) {
      t[end] = QChar::LineSeparator;
      tPacks.push_back(static_cast<int>(end));
      blockChars += 1;
      ++blockLines;
    } else {
      blockChars = 0;
      blockLines = 1;
    }
    end = next;
  }
  putUpTo(size);
  if (settingText_) {
    // SetText's own edit block reports the change, with every piece's line ends.
    cursor.endEditBlock();
  } else {
    packInsert_ = true;
    cursor.endEditBlock();
    packInsert_ = false;
    pendingPacks_.clear();
  }
  breakInsert_ = false;
  return broke;
}

Integer EditField::LineCount() const {
  if (QtLength() == 0) return 0;
  return edit_->document()->blockCount() - static_cast<Integer>(soft_.size()) + static_cast<Integer>(packs_.size());
}

Integer EditField::ByteLength() const {
  if (extra_ < 0) extra_ = ExtraBytes(0, QtLength());
  return QtLength() - static_cast<Integer>(soft_.size()) + extra_;
}

Integer EditField::LineAtQt(int qt) const {
  // The line ends before qt: the blocks' separators less the display breaks, and the packed
  // line ends.
  const QTextBlock block = edit_->document()->findBlock(qt);
  return block.blockNumber() - BreaksBefore(block.position()) + PacksBefore(qt);
}

int EditField::LineStartQt(Integer line) const {
  if (line <= 0) return 0;
  QTextDocument* doc = edit_->document();
  const auto endsBefore = [&](const QTextBlock& b) -> Integer {
    return b.blockNumber() - BreaksBefore(b.position()) + PacksBefore(b.position());
  };
  // The last block with fewer than line line ends before it holds the line end that line
  // follows: one of its packed line ends, or its separator (a display break there would put
  // the next block in its place).
  int lo = 0, hi = doc->blockCount() - 1;
  while (lo < hi) {
    const int mid = lo + (hi - lo + 1) / 2;
    if (endsBefore(doc->findBlockByNumber(mid)) < line)
      lo = mid;
    else
      hi = mid - 1;
  }
  const QTextBlock block = doc->findBlockByNumber(lo);
  const Integer left = line - endsBefore(block);
  const int first = PacksBefore(block.position());
  const int inside = PacksBefore(block.position() + block.length() - 1) - first;
  if (left <= inside) return packs_[static_cast<std::size_t>(first + left - 1)] + 1;
  if (left == inside + 1 && block.next().isValid()) return block.next().position();
  return -1;
}

bool EditField::HasSurrogates() const { return surrogates_ == 1; }

int EditField::QtLength() const { return std::max(0, edit_->document()->characterCount() - 1); }

int EditField::ToQt(Integer pos) const {
  if (pos <= 0) return 0;
  int i = 0;
  if (!HasSurrogates()) {
    i = static_cast<int>(std::min<Integer>(pos, QtLength() - static_cast<Integer>(soft_.size())));
  } else {
    const QString& s = Plain();
    for (Integer n = 0; n < pos && i < s.size(); ++n)
      i += (s.at(i).isHighSurrogate() && i + 1 < s.size()) ? 2 : 1;
  }
  if (soft_.empty()) return i;
  // The display breaks before text index i: the break j lies at text index soft_[j] - j.
  std::size_t lo = 0, hi = soft_.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (soft_[mid] - static_cast<int>(mid) < i)
      lo = mid + 1;
    else
      hi = mid;
  }
  return i + static_cast<int>(lo);
}

Integer EditField::FromQt(int pos) const {
  pos -= BreaksBefore(pos);
  if (!HasSurrogates()) return pos;
  const QString& s = Plain();
  Integer n = 0;
  for (int i = 0; i < pos && i < s.size(); ++i, ++n)
    if (s.at(i).isHighSurrogate() && i + 1 < s.size()) ++i;
  return n;
}

EditField::ChangedSpan EditField::ChangedSinceMark() const {
  ChangedSpan span;
  if (!spanAny_) return span;
  // A change may count the document's closing separator.
  const int n = QtLength();
  span.any = true;
  span.start = FromQt(std::clamp(spanLo_, 0, n));
  span.end = std::max(span.start, FromQt(std::clamp(spanHi_, 0, n)));
  return span;
}

String EditField::Text() const { return gui::FromWidgetText(Plain()); }

Integer EditField::Length() const { return FromQt(QtLength()); }

String EditField::Mid(Integer start, Integer length) const {
  const Integer n = Length();
  start = std::clamp<Integer>(start, 0, n);
  length = std::clamp<Integer>(length, 0, n - start);
  if (length == 0) return String();
  QTextCursor c(edit_->document());
  const int from = ToQt(start);
  c.setPosition(from);
  c.setPosition(ToQt(start + length), QTextCursor::KeepAnchor);
  return gui::FromWidgetText(WithoutBreaks(c.selectedText(), from));
}

void EditField::SetText(std::string_view text) {
  Ref<EditField> keep(this);
  ++suppress_;
  // The whole text is replaced: its size and its characters beyond 16 bits are counted here,
  // as it goes in, rather than read back from the widget.
  soft_.clear();
  packs_.clear();
  pendingPacks_.clear();
  Integer extra = 0;
  bool surrogates = false, longLines = false;
  settingText_ = true;
  ++generation_;
  packChars_ = text.size() > kWidePackFrom ? kWidePackChars : kPackChars;
  // Emptied through a text of two lines: the layout then forgets its widest line. A width
  // given to the field since (a resize) stands as that widest line, and the first later layout
  // of the line it names, found narrower, would measure every line of the new text.
  edit_->setPlainText(QStringLiteral("\n"));
  edit_->setPlainText(QString());
  // The text goes in a piece of whole lines at a time, each converted just before (a large
  // text's a few pieces ahead, on a helper): the widget form of the whole text is never held
  // beside the document's own copy. One edit block makes it one change of the document.
  QTextCursor fill(edit_->document());
  fill.beginEditBlock();
  {
    PieceFeed feed(text, multiLine_);
    for (WidgetPiece piece; feed.Next(piece);) {
      extra += piece.extra;
      surrogates = surrogates || piece.surrogates;
      longLines = InsertText(fill, std::move(piece.text)) || longLines;
    }
  }
  // The display breaks are gathered when the document reports the change, at the block's end.
  breakInsert_ = longLines;
  packInsert_ = true;
  fill.endEditBlock();
  packInsert_ = false;
  pendingPacks_.clear();
  breakInsert_ = false;
  settingText_ = false;
  extra_ = extra;
  surrogates_ = surrogates ? 1 : 0;
  QTextCursor c = edit_->textCursor();
  c.movePosition(QTextCursor::End);
  edit_->setTextCursor(c);
  --suppress_;
  ContentChanged();
}

void EditField::ContentChanged() {
  plainValid_ = false;
  Event_TextChange();
  CheckSelection(false);
}

void EditField::UserTextChanged() {
  Ref<EditField> keep(this);
  if (limit_ > 0 && Length() > limit_) {
    // Typing past the limit: the characters just added beyond it are dropped.
    const int excess = QtLength() - ToQt(limit_);
    ++suppress_;
    QTextCursor c = edit_->textCursor();
    const int end = c.position();
    c.setPosition(std::max(0, end - excess));
    c.setPosition(end, QTextCursor::KeepAnchor);
    ExpectRemovals(c);
    c.removeSelectedText();
    --suppress_;
    plainValid_ = false;
    Beep();
  }
  Event_TextChange();
  CheckSelection(false);
}

Integer EditField::SelStart() const {
  const QTextCursor c = edit_->textCursor();
  return FromQt(c.selectionStart());
}

Integer EditField::SelLength() const {
  const QTextCursor c = edit_->textCursor();
  return FromQt(c.selectionEnd()) - FromQt(c.selectionStart());
}

String EditField::SelText() const {
  const QTextCursor c = edit_->textCursor();
  return gui::FromWidgetText(WithoutBreaks(c.selectedText(), c.selectionStart()));
}

void EditField::SetSelStart(Integer pos) {
  Ref<EditField> keep(this);
  pos = std::clamp<Integer>(pos, 0, Length());
  ++suppress_;
  QTextCursor c = edit_->textCursor();
  c.setPosition(ToQt(pos));
  edit_->setTextCursor(c);
  --suppress_;
  CheckSelection(true);
}

void EditField::SetSelLength(Integer length) {
  Ref<EditField> keep(this);
  const Integer start = SelStart();
  length = std::clamp<Integer>(length, 0, Length() - start);
  ++suppress_;
  QTextCursor c = edit_->textCursor();
  c.setPosition(ToQt(start));
  c.setPosition(ToQt(start + length), QTextCursor::KeepAnchor);
  edit_->setTextCursor(c);
  --suppress_;
  CheckSelection(true);
}

void EditField::SetSelText(const String& text) {
  Ref<EditField> keep(this);
  QString t = gui::ToWidgetText(text);
  if (!multiLine_) t.replace('\n', ' ');
  ++suppress_;
  QTextCursor c = edit_->textCursor();
  ExpectRemovals(c);
  InsertText(c, std::move(t));
  edit_->setTextCursor(c);
  --suppress_;
  ContentChanged();
}

void EditField::AppendText(const String& text) {
  Ref<EditField> keep(this);
  ++suppress_;
  QTextCursor c = edit_->textCursor();
  c.movePosition(QTextCursor::End);
  InsertText(c, gui::ToWidgetText(text));
  edit_->setTextCursor(c);
  --suppress_;
  ContentChanged();
}

void EditField::SelectAll() {
  Ref<EditField> keep(this);
  ++suppress_;
  edit_->selectAll();
  --suppress_;
  CheckSelection(true);
}

void EditField::CheckSelection(bool force) {
  const Integer start = SelStart(), length = SelLength();
  if (!force && start == lastStart_ && length == lastLength_) return;
  lastStart_ = start;
  lastLength_ = length;
  Event_SelChange();
}

void EditField::Event_TextChange() {
  if (onTextChange) onTextChange();
}

void EditField::Event_SelChange() {
  if (onSelChange) onSelChange();
}

void EditField::SetReadOnly(bool b) {
  readOnly_ = b;
  edit_->setReadOnly(b);
  edit_->setTextInteractionFlags(b ? (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)
                                   : Qt::TextEditorInteraction);
}

void EditField::SetAcceptTabs(bool b) {
  acceptTabs_ = b;
  edit_->setTabChangesFocus(!b);
}

void EditField::SetBorder(bool b) {
  border_ = b;
  edit_->setFrameShape(b ? QFrame::StyledPanel : QFrame::NoFrame);
}

void EditField::ApplyPalette() {
  QPalette p = edit_->palette();
  p.setColor(QPalette::Text, textColor_.ToQColor());
  p.setColor(QPalette::Base, backColor_.ToQColor());
  edit_->setPalette(p);
}

void EditField::SetTextColor(Color c) {
  textColor_ = c;
  ApplyPalette();
}

void EditField::SetBackColor(Color c) {
  backColor_ = c;
  ApplyPalette();
}

void EditField::SetAlignment(Integer a) {
  alignment_ = a;
  QTextOption option = edit_->document()->defaultTextOption();
  option.setAlignment(a == 1 ? Qt::AlignHCenter : (a == 2 ? Qt::AlignRight : Qt::AlignLeft));
  edit_->document()->setDefaultTextOption(option);
}

void EditField::SetScrollBarVertical(bool b) {
  scrollV_ = b;
  edit_->setVerticalScrollBarPolicy(b && multiLine_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void EditField::SetScrollBarHorizontal(bool b) {
  scrollH_ = b;
  edit_->setHorizontalScrollBarPolicy(b ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void EditField::ApplyFont() {
  ++suppress_;
  Control::ApplyFont();
  --suppress_;
}

Integer EditField::ScrollPosition() const {
  // The top block's first line shown: a block may hold several lines.
  const QTextBlock top = edit_->firstVisibleBlock();
  int at = top.position();
  if (const QTextLayout* layout = top.layout(); layout && layout->lineCount() > 0) {
    const int shown = std::clamp(edit_->verticalScrollBar()->value() - top.firstLineNumber(), 0, layout->lineCount() - 1);
    at += layout->lineAt(shown).textStart();
  }
  return LineAtQt(at);
}

void EditField::SetScrollPosition(Integer line) {
  QTextDocument* doc = edit_->document();
  const int at = LineStartQt(std::max<Integer>(line, 0));
  const QTextBlock block = at < 0 ? doc->lastBlock() : doc->findBlock(at);
  int value = block.firstLineNumber();
  if (at > block.position()) {
    // A line inside a block: the block's own line of it, once the block is laid out.
    doc->documentLayout()->blockBoundingRect(block);
    if (const QTextLine shown = block.layout()->lineForTextPosition(at - block.position()); shown.isValid())
      value += shown.lineNumber();
  }
  edit_->verticalScrollBar()->setValue(value);
}

Integer EditField::LineNumAtCharPos(Integer pos) const {
  pos = std::clamp<Integer>(pos, 0, Length());
  return LineAtQt(ToQt(pos));
}

Integer EditField::CharPosAtLineNum(Integer line) const {
  const int at = LineStartQt(std::max<Integer>(line, 0));
  return at < 0 ? Length() : FromQt(at);
}

Integer EditField::CharPosAtXY(Integer x, Integer y) const {
  const QPoint p = edit_->viewport()->mapFrom(edit_, QPoint(x, y));
  return FromQt(edit_->cursorForPosition(p).position());
}

void EditField::SetContextualClickHandler(std::function<void()> handler) {
  onContextualClick = std::move(handler);
  edit_->setContextMenuPolicy(onContextualClick ? Qt::DefaultContextMenu : Qt::NoContextMenu);
}
