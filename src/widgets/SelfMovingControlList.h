// Lays a list of controls out in one row (or one column), skipping hidden controls: each
// control closes a slot (Add), or shares the next control's slot (AddNS); a gap marker
// (AddGap) separates groups. The tool bar lines up its buttons with it.
#pragma once

#include <vector>

#include "platform/gui/Control.h"

class SelfMovingControlList : public RefObject {
 public:
  // The layout list; a nil entry is a gap marker.
  std::vector<Ref<Control>> Controls;
  // Where the first slot starts (a left edge in a row, a top edge in a column).
  Integer TopLeft = 0;
  bool IsVertical = false;
  // The space after a slot that held a shown control.
  Integer Gap = 0;
  // The advance of a gap marker that closes an empty slot.
  Integer SepGap = 0;

  virtual void Init();
  virtual void AddGap();
  virtual void Add(const Ref<Control>& control);
  // Moves every listed control to its place; hidden ones go out of the window.
  virtual void Reposition();
  virtual void AddNS(const Ref<Control>& control);

 protected:
  virtual void SetTL(const Ref<Control>& control, Integer position);
  virtual Integer GetWH(const Ref<Control>& control, Integer least);
};
