/*
 * Paints the fill and then a border of nested one-pixel rings. Each setter repaints only when the
 * value actually changes.
 */
#include "platform/gui/Rectangle.h"

#include "platform/gui/Graphics.h"

Rectangle::Rectangle() { SetAcceptFocus(false); }

void Rectangle::SetFillColor(Color c) {
  if (c == fill_) return;
  fill_ = c;
  Refresh(false);
}

void Rectangle::SetBorderWidth(Integer w) {
  w = w < 0 ? 0 : w;
  if (w == borderWidth_) return;
  borderWidth_ = w;
  Refresh(false);
}

void Rectangle::SetTopLeftColor(Color c) {
  if (c == topLeft_) return;
  topLeft_ = c;
  Refresh(false);
}

void Rectangle::SetBottomRightColor(Color c) {
  if (c == bottomRight_) return;
  bottomRight_ = c;
  Refresh(false);
}

void Rectangle::Event_Paint(const Ref<::Graphics>& g) {
  const Integer w = g->Width(), h = g->Height();
  g->SetForeColor(fill_);
  g->FillRect(0, 0, w, h);
  // Each pass draws the ring i pixels in and stops once rings would cross: with w 5, h 3 and a
  // width of 3, rings 0 and 1 are drawn (2 < 3) but ring 2 is not.
  for (Integer i = 0; i < borderWidth_ && 2 * i < w && 2 * i < h; ++i) {
    g->SetForeColor(topLeft_);
    g->DrawLine(i, i, w - 1 - i, i);
    g->DrawLine(i, i, i, h - 1 - i);
    g->SetForeColor(bottomRight_);
    g->DrawLine(i, h - 1 - i, w - 1 - i, h - 1 - i);
    g->DrawLine(w - 1 - i, i, w - 1 - i, h - 1 - i);
  }
  // The base class paints last, over the fill and the border.
  Canvas::Event_Paint(g);
}
