/*
 * Reposition walks Controls once. It puts each shown control at pos and widens run to the largest
 * size in the slot, and a nil marker then advances pos past that slot.
 */
#include "widgets/SelfMovingControlList.h"

#include <algorithm>

void SelfMovingControlList::Init() { Controls.clear(); }

void SelfMovingControlList::AddNS(const Ref<Control>& control) { Controls.push_back(control); }

void SelfMovingControlList::Add(const Ref<Control>& control) {
  Controls.push_back(control);
  AddGap();
}

void SelfMovingControlList::AddGap() { Controls.push_back(nullptr); }

void SelfMovingControlList::Reposition() {
  Integer pos = TopLeft, run = 0;
  for (const Ref<Control>& control : Controls) {
    if (!control) {
      // With Gap 4 and SepGap 10, two controls 20 and 40 wide that share a slot at 34 move pos to
      // 34+40+4=78. A slot whose controls are all hidden advances only 10.
      pos += run == 0 ? SepGap : run + Gap;
      run = 0;
    } else if (!control->Visible()) {
      SetTL(control, -2000);
    } else {
      run = GetWH(control, run);
      SetTL(control, pos);
    }
  }
}

void SelfMovingControlList::SetTL(const Ref<Control>& control, Integer position) {
  if (IsVertical) {
    if (control->Top() != position) control->SetTop(position);
  } else if (control->Left() != position) {
    control->SetLeft(position);
  }
}

Integer SelfMovingControlList::GetWH(const Ref<Control>& control, Integer least) {
  return std::max(IsVertical ? control->Height() : control->Width(), least);
}
