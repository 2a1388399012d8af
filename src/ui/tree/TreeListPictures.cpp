/*
 * Draws the tree list's three small pictures in code. Each one is built on its first call into a
 * function-local static and shared after that. Made gives each picture a transparent background
 * and the gray pen.
 */
#include "ui/tree/TreeListPictures.h"

#include "platform/gui/Graphics.h"

namespace TreeListPictures {

namespace {

constexpr Color kTriangle = RGB(96, 96, 96);

Ref<Picture> Made(Integer w, Integer h) {
  Ref<Picture> pic = NewPicture(w, h);
  pic->SetTransparent(1);
  pic->Graphics()->SetForeColor(kTriangle);
  return pic;
}

}  // namespace

Ref<Picture> triangleclosed() {
  static Ref<Picture> pic = [] {
    Ref<Picture> p = Made(7, 11);
    // Columns shrinking towards the tip on the right.
    for (Integer x = 0; x < 6; ++x) p->Graphics()->DrawLine(x, x, x, 10 - x);
    return p;
  }();
  return pic;
}

Ref<Picture> triangleexpanded() {
  static Ref<Picture> pic = [] {
    Ref<Picture> p = Made(11, 7);
    // The same shape turned: row 0 spans columns 0 to 10 and row 5 is a single pixel, so the tip
    // points down.
    for (Integer y = 0; y < 6; ++y) p->Graphics()->DrawLine(y, y, 10 - y, y);
    return p;
  }();
  return pic;
}

Ref<Picture> picdragmarker() {
  static Ref<Picture> pic = [] {
    Ref<Picture> p = Made(12, 12);
    p->Graphics()->SetForeColor(RGB(40, 40, 40));
    // A dark 12-pixel disc with a light 6-pixel disc inset 3 pixels on each side, which leaves a
    // dark ring.
    p->Graphics()->FillOval(0, 0, 12, 12);
    p->Graphics()->SetForeColor(RGB(250, 250, 250));
    p->Graphics()->FillOval(3, 3, 6, 6);
    return p;
  }();
  return pic;
}

}  // namespace TreeListPictures
