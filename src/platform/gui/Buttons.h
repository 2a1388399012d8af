// Push buttons (with the default and cancel roles), check boxes and radio buttons.
#pragma once

#include "platform/gui/Control.h"

class QPushButton;
class QCheckBox;
class QRadioButton;

class PushButton : public Control {
 public:
  explicit PushButton(const String& caption = String());
  String Caption() const;
  void SetCaption(const String& caption);
  // The default button is pushed by Return and Enter, the cancel button by
  // Escape and Command-period, when the focused control does not take the key.
  bool Default() const { return default_; }
  void SetDefault(bool b);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool b) { cancel_ = b; }
  // Pushes the button as a click would (nothing while it is disabled).
  void Push();

  virtual void Event_Action();
  std::function<void()> onAction;

 private:
  QPushButton* button_;
  bool default_ = false, cancel_ = false;
};

class CheckBox : public Control {
 public:
  explicit CheckBox(const String& caption = String());
  String Caption() const;
  void SetCaption(const String& caption);
  bool Value() const;
  // Raises Action when the value changes, whether by the user or by code.
  void SetValue(bool checked);

  virtual void Event_Action();
  std::function<void()> onAction;

 private:
  QCheckBox* box_;
  bool raising_ = false;
};

// Radio buttons lying in the same container (the window, a canvas, a group
// box or one page of a tab panel) form one group: selecting one deselects the others.
class RadioButton : public Control {
 public:
  explicit RadioButton(const String& caption = String());
  String Caption() const;
  void SetCaption(const String& caption);
  bool Value() const { return value_; }
  // Selecting raises Action on this button; the others of its group deselect quietly.
  void SetValue(bool selected);

  virtual void Event_Action();
  std::function<void()> onAction;

 private:
  void Show(bool selected);
  QRadioButton* radio_;
  bool value_ = false;
};
