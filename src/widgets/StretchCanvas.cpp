/*
 * Event_Paint scales the whole of mypic onto the full canvas and draws nothing while mypic is nil.
 * Every other input event is ignored.
 */
#include "widgets/StretchCanvas.h"

#include "platform/gui/Graphics.h"

bool StretchCanvas::Event_MouseDown(Integer x, Integer y) {
  (void)x, (void)y;
  return false;
}

void StretchCanvas::Event_Paint(const Ref<::Graphics>& g) {
  if (!mypic) return;
  g->DrawPicture(mypic, 0, 0, Width(), Height(), 0, 0, mypic->Width(), mypic->Height());
}

void StretchCanvas::SetPic(const Ref<Picture>& pic) {
  if (pic == mypic) return;
  mypic = pic;
  Refresh(true);
}

void StretchCanvas::Dispose() { mypic = nullptr; }
