/*
 * Shows text in a QLabel and maps alignment, colour, wrapping and selectability onto it. The label
 * accepts every mouse press and release, so these stop at the label and do not reach the window
 * behind it. Text() answers the string last set, not the label's converted text.
 */
#include "platform/gui/StaticText.h"

#include <QLabel>
#include <QMouseEvent>

#include "platform/gui/detail/QtBridge.h"

namespace {
// A label takes the presses on it, so they do not count as presses on the window; a
// selectable one selects with them.
class LabelWidget : public QLabel {
 protected:
  void mousePressEvent(QMouseEvent* e) override {
    QLabel::mousePressEvent(e);
    // Accepted after QLabel handled it, so the event does not reach the parent widget even when
    // the label ignored it.
    e->accept();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    QLabel::mouseReleaseEvent(e);
    e->accept();
  }
};
}  // namespace

StaticText::StaticText(const String& text) : label_(new LabelWidget) {
  // Plain format keeps text that looks like markup from being rendered as rich text.
  label_->setTextFormat(Qt::PlainText);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SetText(text);
  SetWidget(label_);
  SetAcceptFocus(false);
}

void StaticText::SetText(const String& text) {
  text_ = text;
  // text_ keeps the caller's string; the label gets the ToWidgetText form of it.
  label_->setText(gui::ToWidgetText(text));
}

void StaticText::SetTextAlign(Integer a) {
  align_ = a;
  // Any value other than 1 or 2 aligns left, and the text always sits at the top.
  const Qt::Alignment h = a == 1 ? Qt::AlignHCenter : (a == 2 ? Qt::AlignRight : Qt::AlignLeft);
  label_->setAlignment(h | Qt::AlignTop);
}

void StaticText::SetTextColor(Color c) {
  color_ = c;
  QPalette p = label_->palette();
  // Only WindowText is changed, since that is the role a QLabel draws its text with.
  p.setColor(QPalette::WindowText, c.ToQColor());
  label_->setPalette(p);
}

void StaticText::SetSelectable(bool b) {
  label_->setTextInteractionFlags(b ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                    : Qt::NoTextInteraction);
}

void StaticText::SetMultiLine(bool b) {
  multiLine_ = b;
  label_->setWordWrap(b);
}
