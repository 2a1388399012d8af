// A filled rectangle with a border: the fill, and the colours of its top and left edges
// and of its bottom and right edges, each redrawn at once when changed. It holds no
// controls and takes no input of its own.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Color.h"

class Rectangle : public Canvas {
 public:
  Rectangle();

  Color FillColor() const { return fill_; }
  void SetFillColor(Color c);
  // 0 draws no border.
  Integer BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(Integer w);
  Color TopLeftColor() const { return topLeft_; }
  void SetTopLeftColor(Color c);
  Color BottomRightColor() const { return bottomRight_; }
  void SetBottomRightColor(Color c);

  bool IsContainer() const override { return false; }
  void Event_Paint(const Ref<::Graphics>& g) override;

 private:
  Color fill_ = RGB(255, 255, 255);
  Color topLeft_ = RGB(0, 0, 0);
  Color bottomRight_ = RGB(0, 0, 0);
  Integer borderWidth_ = 1;
};
