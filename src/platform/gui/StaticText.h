// A label. Line ends in the text (CR) break lines; with MultiLine the text
// also wraps at the label's width.
#pragma once

#include "platform/gui/Color.h"
#include "platform/gui/Control.h"

class QLabel;

class StaticText : public Control {
 public:
  explicit StaticText(const String& text = String());
  String Text() const { return text_; }
  void SetText(const String& text);
  // 0 left, 1 centre, 2 right.
  Integer TextAlign() const { return align_; }
  void SetTextAlign(Integer a);
  Color TextColor() const { return color_; }
  void SetTextColor(Color c);
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool b);
  // The text can be selected with the mouse (the selection is the desktop's, pasted with the
  // middle button) and with the keyboard once clicked.
  void SetSelectable(bool b);

 private:
  QLabel* label_;
  String text_;
  Integer align_ = 0;
  Color color_ = RGB(0, 0, 0);
  bool multiLine_ = false;
};
