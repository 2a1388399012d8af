/*
 * A vertical QScrollBar in a RangeControl that takes no focus; LiveScroll is Qt's tracking.
 */
#include "platform/gui/ScrollBar.h"

#include <QScrollBar>

ScrollBar::ScrollBar() : RangeControl(new QScrollBar(Qt::Vertical)) { SetAcceptFocus(false); }

bool ScrollBar::LiveScroll() const { return range_->hasTracking(); }
void ScrollBar::SetLiveScroll(bool b) { range_->setTracking(b); }
