/*
 * Wraps a Qt slider widget as a control. The range, value and step accessors pass straight through
 * to the widget. Its valueChanged signal raises Event_ValueChanged, which calls onValueChanged
 * when set. Orientation follows the control's shape.
 */
#include "platform/gui/detail/RangeControl.h"

#include <QAbstractSlider>

#include "platform/gui/detail/QtBridge.h"

RangeControl::RangeControl(QAbstractSlider* range) : range_(range) {
  // With tracking on, valueChanged fires during a drag, not just on release.
  range_->setTracking(true);
  QObject::connect(range_, &QAbstractSlider::valueChanged, [this](int) {
    // Holds the control alive while a handler might release it.
    Ref<RangeControl> keep(this);
    gui::Guard("ValueChanged", [&] { Event_ValueChanged(); });
  });
  SetWidget(range_);
}

void RangeControl::GeometryChanged() {
  // A 200 by 16 control turns horizontal; a square one stays vertical, since Width() > Height() is
  // then false.
  range_->setOrientation(Width() > Height() ? Qt::Horizontal : Qt::Vertical);
}

Integer RangeControl::Minimum() const { return range_->minimum(); }
void RangeControl::SetMinimum(Integer v) { range_->setMinimum(v); }
Integer RangeControl::Maximum() const { return range_->maximum(); }
void RangeControl::SetMaximum(Integer v) { range_->setMaximum(v); }
Integer RangeControl::Value() const { return range_->value(); }
void RangeControl::SetValue(Integer v) { range_->setValue(v); }
Integer RangeControl::LineStep() const { return range_->singleStep(); }
void RangeControl::SetLineStep(Integer v) { range_->setSingleStep(v); }
Integer RangeControl::PageStep() const { return range_->pageStep(); }
void RangeControl::SetPageStep(Integer v) { range_->setPageStep(v); }

void RangeControl::Event_ValueChanged() {
  if (onValueChanged) onValueChanged();
}
