// The common part of scroll bars and sliders: a value within a range, moved by
// line and page steps. ValueChanged is raised once for each change of Value,
// by the user or by code.
#pragma once

#include "platform/gui/Control.h"

class QAbstractSlider;

class RangeControl : public Control {
 public:
  Integer Minimum() const;
  void SetMinimum(Integer v);
  Integer Maximum() const;
  void SetMaximum(Integer v);
  Integer Value() const;
  // Kept within Minimum..Maximum.
  void SetValue(Integer v);
  Integer LineStep() const;
  void SetLineStep(Integer v);
  Integer PageStep() const;
  void SetPageStep(Integer v);

  virtual void Event_ValueChanged();
  std::function<void()> onValueChanged;

 protected:
  explicit RangeControl(QAbstractSlider* range);
  // Horizontal when the control is wider than tall.
  void GeometryChanged() override;
  QAbstractSlider* range_;
};
