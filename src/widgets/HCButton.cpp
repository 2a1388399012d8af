/*
 * A picture button that pops up an HCMenu below itself. MouseDownSub raises BeforeMenuChoose,
 * shows the menu when it has items and the owner handles MenuChosen, then reports the chosen menu
 * or nil. The root menu exists from OpenSub until CloseEvent, and AddItem does nothing outside
 * that span.
 */
#include "widgets/HCButton.h"

#include <cmath>

#include "services/NamedPictures.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Window.h"

namespace {

// One triangle source shared by every HCButton; while it is empty, the picture from
// PicSmallBlackTri is used.
HCButton::TriangleSource& Triangle() {
  static HCButton::TriangleSource source;
  return source;
}

}  // namespace

// Returns the source it replaces, so a test can put it back.
HCButton::TriangleSource HCButton::SetTriangleSource(TriangleSource source) {
  TriangleSource previous = std::move(Triangle());
  Triangle() = std::move(source);
  return previous;
}

void HCButton::OpenSub() {
  HCRoot = New<HCMenu>(nullptr);
  HCRoot->MousePlacement = 4;
  Control::Event_Open();
}

void HCButton::CloseEvent() {
  if (!HCRoot) return;
  HCRoot->Dispose();
  HCRoot = nullptr;
}

void HCButton::AddItem(const String& text, bool state) {
  if (!HCRoot) return;
  HCRoot->NewItem(text)->Checked = state;
}

void HCButton::Event_Action() {}

void HCButton::MouseDownSub() {
  Ref<HCButton> keep(this);
  Event_BeforeMenuChoose();
  if (!HCRoot || !HCRoot->HasItems() || !HandlesMenuChosen()) {
    Event_MenuChosen(nullptr);
    return;
  }
  Window* window = TrueWindow();
  // The screen point just below the button. Example: a window at left 100, top 200 and a 22-high
  // button at 10, 20 give x 111, y 243.
  const Integer x = (window ? window->Left() : 0) + Left() + 1;
  const Integer y = (window ? window->Top() : 0) + Top() + 1 + Height();
  Ref<HCMenu> chosen = HCRoot->Open(x, y);
  // The menu took the release: the button looks normal again and expects no MouseUp.
  HighLighted = false;
  UsesBorder = false;
  CancelPress();
  CustomRefresh();
  Event_MenuChosen(chosen);
}

void HCButton::SetHCPicToName(const String& name) {
  SetPicToName(name);
  if (!p) return;
  const Integer pw = p->Width(), ph = p->Height();
  // Eight columns wider than the label, to hold the triangle after a gap.
  Ref<Picture> combined = NewPicture(pw + 8, ph, 16);
  if (!combined) return;
  // White shows the button through, as in the label alone (dark themes would show a box).
  combined->SetTransparent(1);
  Ref<::Graphics> g = combined->Graphics();
  g->DrawPicture(p, 0, 0);
  // Vertical offset example: a 16-high label and a 5-high triangle give ceil(5.5) - 1 = 5.
  if (Ref<Picture> triangle = Triangle() ? Triangle()() : PicSmallBlackTri())
    g->DrawPicture(triangle, pw + 3, static_cast<Integer>(std::ceil((ph - triangle->Height()) / 2.0)) - 1);
  p = combined;
  CustomRefresh();
}

void HCButton::Event_MenuChosen(const Ref<HCMenu>& menu) {
  if (onMenuChosen) onMenuChosen(menu);
}

void HCButton::Event_BeforeMenuChoose() {
  if (onBeforeMenuChoose) onBeforeMenuChoose();
}
