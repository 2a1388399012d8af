// A slider, horizontal when it is wider than tall (Minimum, Maximum, Value,
// LineStep, PageStep and ValueChanged come from RangeControl); it reports
// while it is dragged.
#pragma once

#include "platform/gui/detail/RangeControl.h"

class Slider : public RangeControl {
 public:
  Slider();
};
