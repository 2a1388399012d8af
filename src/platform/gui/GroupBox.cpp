/*
 * Wraps a QGroupBox as the control's widget, converting its title as a caption both ways; the box
 * never takes the focus.
 */
#include "platform/gui/GroupBox.h"

#include <QGroupBox>

#include "platform/gui/detail/QtBridge.h"

GroupBox::GroupBox(const String& caption) : box_(new QGroupBox) {
  box_->setTitle(gui::ToCaption(caption));
  SetWidget(box_);
  SetAcceptFocus(false);
}

String GroupBox::Caption() const { return gui::FromCaption(box_->title()); }
void GroupBox::SetCaption(const String& caption) { box_->setTitle(gui::ToCaption(caption)); }
