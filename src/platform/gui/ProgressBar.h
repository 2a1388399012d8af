// A progress bar from 0 to Maximum; Maximum 0 shows an indefinite bar.
#pragma once

#include "platform/gui/Control.h"

class QProgressBar;

class ProgressBar : public Control {
 public:
  ProgressBar();
  Integer Maximum() const { return maximum_; }
  void SetMaximum(Integer v);
  Integer Value() const { return value_; }
  void SetValue(Integer v);

 private:
  QProgressBar* bar_;
  Integer maximum_ = 100, value_ = 0;
};
