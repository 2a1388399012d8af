/*
 * Wraps Qt's push button, check box and radio button. User clicks go through Guard into each
 * class's Event_Action, which calls onAction, and a Ref keeps the control alive while its action
 * runs. Qt does not group the radio buttons: each button's selection lives in value_, and SetValue
 * clears the other buttons in the window that share its parent and panel index.
 */
#include "platform/gui/Buttons.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "platform/gui/Window.h"
#include "platform/gui/detail/QtBridge.h"

PushButton::PushButton(const String& caption) : button_(new QPushButton) {
  // Without auto-default, focusing the button does not make it the one Return pushes; only
  // SetDefault does.
  button_->setAutoDefault(false);
  button_->setText(gui::ToCaption(caption));
  QObject::connect(button_, &QPushButton::clicked, [this] {
    // Keeps the button alive if the action drops the last other reference to it.
    Ref<PushButton> keep(this);
    gui::Guard("Action", [&] { Event_Action(); });
  });
  SetWidget(button_);
}

String PushButton::Caption() const { return gui::FromCaption(button_->text()); }
void PushButton::SetCaption(const String& caption) { button_->setText(gui::ToCaption(caption)); }

void PushButton::SetDefault(bool b) {
  default_ = b;
  button_->setDefault(b);
}

void PushButton::Push() {
  if (!Enabled() || !IsShown()) return;
  Ref<PushButton> keep(this);
  // Down and up with no event loop in between show no visible press; Event_Action is then called
  // directly.
  button_->setDown(true);
  button_->setDown(false);
  Event_Action();
}

void PushButton::Event_Action() {
  if (onAction) onAction();
}

CheckBox::CheckBox(const String& caption) : box_(new QCheckBox) {
  box_->setText(gui::ToCaption(caption));
  QObject::connect(box_, &QCheckBox::toggled, [this](bool) {
    // setChecked in SetValue emits toggled too; this flag stops that second Action.
    if (raising_) return;
    Ref<CheckBox> keep(this);
    gui::Guard("Action", [&] { Event_Action(); });
  });
  SetWidget(box_);
}

String CheckBox::Caption() const { return gui::FromCaption(box_->text()); }
void CheckBox::SetCaption(const String& caption) { box_->setText(gui::ToCaption(caption)); }
bool CheckBox::Value() const { return box_->isChecked(); }

void CheckBox::SetValue(bool checked) {
  // An unchanged value raises no Action.
  if (checked == Value()) return;
  Ref<CheckBox> keep(this);
  raising_ = true;
  box_->setChecked(checked);
  raising_ = false;
  Event_Action();
}

void CheckBox::Event_Action() {
  if (onAction) onAction();
}

RadioButton::RadioButton(const String& caption) : radio_(new QRadioButton) {
  // Qt's own exclusive grouping is off, so the search by parent and panel in SetValue decides the
  // group.
  radio_->setAutoExclusive(false);
  radio_->setText(gui::ToCaption(caption));
  QObject::connect(radio_, &QRadioButton::clicked, [this](bool) {
    gui::Guard("Action", [&] {
      // A click unchecks a non-exclusive Qt radio button that was checked, while value_ still says
      // selected, so the widget is set back without an Action.
      if (value_)
        Show(true);  // a click on the selected button keeps it selected
      else
        SetValue(true);
    });
  });
  SetWidget(radio_);
}

String RadioButton::Caption() const { return gui::FromCaption(radio_->text()); }
void RadioButton::SetCaption(const String& caption) { radio_->setText(gui::ToCaption(caption)); }

void RadioButton::Show(bool selected) {
  // Blocking signals means that updating the look raises nothing.
  QSignalBlocker block(radio_);
  radio_->setChecked(selected);
}

void RadioButton::SetValue(bool selected) {
  // An equal value only brings the widget back in line with value_.
  if (selected == value_) {
    Show(selected);
    return;
  }
  Ref<RadioButton> keep(this);
  value_ = selected;
  Show(selected);
  // Deselecting raises no Action and leaves the other buttons alone.
  if (!selected) return;
  // Without a window no group is searched. Example: in a group box of three, selecting the second
  // clears whichever other held value_, quietly, and then Action runs once, for the second.
  if (Window* w = TrueWindow()) {
    for (Integer i = 0; i < w->ControlCount(); ++i) {
      auto* other = dynamic_cast<RadioButton*>(w->ControlAt(i).Get());
      if (other && other != this && other->Parent() == Parent() && other->PanelIndex() == PanelIndex() &&
          other->value_) {
        other->value_ = false;
        other->Show(false);
      }
    }
  }
  Event_Action();
}

void RadioButton::Event_Action() {
  if (onAction) onAction();
}
