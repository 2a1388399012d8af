/*
 * Mirrors Maximum and Value onto a QProgressBar and clamps both to at least 0.
 */
#include "platform/gui/ProgressBar.h"

#include <QProgressBar>

ProgressBar::ProgressBar() : bar_(new QProgressBar) {
  bar_->setTextVisible(false);
  bar_->setRange(0, maximum_);
  SetWidget(bar_);
  SetAcceptFocus(false);
}

void ProgressBar::SetMaximum(Integer v) {
  maximum_ = v < 0 ? 0 : v;
  bar_->setRange(0, maximum_);
  // Value is kept as it was set, so lowering and then raising Maximum shows it again.
  bar_->setValue(std::min(value_, maximum_));
}

void ProgressBar::SetValue(Integer v) {
  value_ = v < 0 ? 0 : v;
  bar_->setValue(std::min(value_, maximum_));
}
