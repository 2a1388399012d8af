#include "platform/gui/EditField.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include "platform/gui/Clipboard.h"
#include "platform/gui/MenuDispatch.h"
#include "platform/gui/detail/QtBridge.h"
#include "platform/runtime/RuntimeHost.h"

namespace gui {

class EditWidget : public QPlainTextEdit {
 public:
  explicit EditWidget(EditField* field) : field_(field) {
    setUndoRedoEnabled(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setTabChangesFocus(true);
  }
  using QPlainTextEdit::firstVisibleBlock;
  void Forget() { field_ = nullptr; }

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
    textCursor().insertText(text);
  }
  bool canInsertFromMimeData(const QMimeData* source) const override { return source && source->hasText(); }

 private:
  EditField* field_;
};

}  // namespace gui

EditField::EditField(bool multiLine) : edit_(new gui::EditWidget(this)), multiLine_(multiLine) {
  ++suppress_;  // nothing is raised while the field is being made
  QTextDocument* doc = edit_->document();
  QObject::connect(doc, &QTextDocument::contentsChange, [this, doc](int at, int removed, int added) {
    plainValid_ = false;
    if (removed || added) textPending_ = true;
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
    const QString& s = Plain();
    for (int i = at, end = std::min<int>(at + added, static_cast<int>(s.size())); i < end; ++i)
      if (s.at(i).isSurrogate()) {
        surrogates_ = 1;
        return;
      }
  });
  QObject::connect(edit_, &QPlainTextEdit::textChanged, [this] {
    plainValid_ = false;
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
    plain_ = edit_->toPlainText();
    plainValid_ = true;
  }
  return plain_;
}

bool EditField::HasSurrogates() const { return surrogates_ == 1; }

int EditField::QtLength() const { return std::max(0, edit_->document()->characterCount() - 1); }

int EditField::ToQt(Integer pos) const {
  if (pos <= 0) return 0;
  if (!HasSurrogates()) return std::min<int>(pos, QtLength());
  const QString& s = Plain();
  int i = 0;
  for (Integer n = 0; n < pos && i < s.size(); ++n)
    i += (s.at(i).isHighSurrogate() && i + 1 < s.size()) ? 2 : 1;
  return i;
}

Integer EditField::FromQt(int pos) const {
  if (!HasSurrogates()) return pos;
  const QString& s = Plain();
  Integer n = 0;
  for (int i = 0; i < pos && i < s.size(); ++i, ++n)
    if (s.at(i).isHighSurrogate() && i + 1 < s.size()) ++i;
  return n;
}

String EditField::Text() const { return gui::FromWidgetText(Plain()); }

Integer EditField::Length() const { return FromQt(QtLength()); }

String EditField::Mid(Integer start, Integer length) const {
  const Integer n = Length();
  start = std::clamp<Integer>(start, 0, n);
  length = std::clamp<Integer>(length, 0, n - start);
  if (length == 0) return String();
  QTextCursor c(edit_->document());
  c.setPosition(ToQt(start));
  c.setPosition(ToQt(start + length), QTextCursor::KeepAnchor);
  return gui::FromWidgetText(c.selectedText());
}

void EditField::SetText(const String& text) {
  Ref<EditField> keep(this);
  QString t = gui::ToWidgetText(text);
  if (!multiLine_) t.replace('\n', ' ');
  ++suppress_;
  surrogates_ = 0;  // the whole text is replaced; the new one is looked at as it goes in
  edit_->setPlainText(t);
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

String EditField::SelText() const { return gui::FromWidgetText(edit_->textCursor().selectedText()); }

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
  c.insertText(t);
  edit_->setTextCursor(c);
  --suppress_;
  ContentChanged();
}

void EditField::AppendText(const String& text) {
  Ref<EditField> keep(this);
  ++suppress_;
  QTextCursor c = edit_->textCursor();
  c.movePosition(QTextCursor::End);
  c.insertText(gui::ToWidgetText(text));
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

Integer EditField::ScrollPosition() const { return edit_->firstVisibleBlock().blockNumber(); }

void EditField::SetScrollPosition(Integer line) {
  QTextBlock block = edit_->document()->findBlockByNumber(std::max<Integer>(line, 0));
  if (!block.isValid()) block = edit_->document()->lastBlock();
  edit_->verticalScrollBar()->setValue(block.firstLineNumber());
}

Integer EditField::LineNumAtCharPos(Integer pos) const {
  pos = std::clamp<Integer>(pos, 0, Length());
  return edit_->document()->findBlock(ToQt(pos)).blockNumber();
}

Integer EditField::CharPosAtLineNum(Integer line) const {
  QTextBlock block = edit_->document()->findBlockByNumber(std::max<Integer>(line, 0));
  if (!block.isValid()) return Length();
  return FromQt(block.position());
}

Integer EditField::CharPosAtXY(Integer x, Integer y) const {
  const QPoint p = edit_->viewport()->mapFrom(edit_, QPoint(x, y));
  return FromQt(edit_->cursorForPosition(p).position());
}

void EditField::SetContextualClickHandler(std::function<void()> handler) {
  onContextualClick = std::move(handler);
  edit_->setContextMenuPolicy(onContextualClick ? Qt::DefaultContextMenu : Qt::NoContextMenu);
}
