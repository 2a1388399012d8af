// A scroll bar, vertical when it is taller than wide (Minimum, Maximum, Value,
// LineStep, PageStep and ValueChanged come from RangeControl).
#pragma once

#include "platform/gui/detail/RangeControl.h"

class ScrollBar : public RangeControl {
 public:
  ScrollBar();
  // Whether ValueChanged follows the thumb while it is dragged (else on release).
  bool LiveScroll() const;
  void SetLiveScroll(bool b);
};
