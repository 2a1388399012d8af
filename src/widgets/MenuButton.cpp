/*
 * Pops its MenuTree up at the button's lower left corner when pressed, after raising
 * BeforeMenuChoose. With no root, no items or no MenuChosen handler, MenuChosen is raised with nil
 * at once. OpenSub makes the root and CloseEvent disposes of it, so items can be added only while
 * the button is open.
 */
#include "widgets/MenuButton.h"

#include <cmath>

#include "services/NamedPictures.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Window.h"

namespace {

// Shared by all MenuButtons and separate from the HCButton one; while it is empty,
// PicSmallBlackTri supplies the triangle.
MenuButton::TriangleSource& Triangle() {
  static MenuButton::TriangleSource source;
  return source;
}

}  // namespace

// Hands back the previous source so it can be restored.
MenuButton::TriangleSource MenuButton::SetTriangleSource(TriangleSource source) {
  TriangleSource previous = std::move(Triangle());
  Triangle() = std::move(source);
  return previous;
}

void MenuButton::OpenSub() {
  MenuRoot = New<MenuTree>(nullptr);
  MenuRoot->MousePlacement = 4;
  Control::Event_Open();
}

void MenuButton::CloseEvent() {
  if (!MenuRoot) return;
  MenuRoot->Dispose();
  MenuRoot = nullptr;
}

void MenuButton::AddItem(const String& text, bool state) {
  if (!MenuRoot) return;
  MenuRoot->NewItem(text)->Checked = state;
}

void MenuButton::Event_Action() {}

void MenuButton::MouseDownSub() {
  // Holds the button alive while the owner's handlers and the modal menu run.
  Ref<MenuButton> keep(this);
  Event_BeforeMenuChoose();
  if (!MenuRoot || !MenuRoot->HasItems() || !HandlesMenuChosen()) {
    Event_MenuChosen(nullptr);
    return;
  }
  Window* window = TrueWindow();
  const Integer x = (window ? window->Left() : 0) + Left() + 1;
  // One pixel in from the button's left and one below its bottom, in screen coordinates. Example:
  // window top 50, button top 8 and height 20 give y 79.
  const Integer y = (window ? window->Top() : 0) + Top() + 1 + Height();
  Ref<MenuTree> chosen = MenuRoot->Open(x, y);
  // The menu took the release: the button looks normal again and expects no MouseUp.
  HighLighted = false;
  UsesBorder = false;
  CancelPress();
  CustomRefresh();
  Event_MenuChosen(chosen);
}

void MenuButton::SetHCPicToName(const String& name) {
  SetPicToName(name);
  if (!p) return;
  const Integer pw = p->Width(), ph = p->Height();
  // The label plus 8 columns; the triangle starts 3 columns after the label.
  Ref<Picture> combined = NewPicture(pw + 8, ph, 16);
  if (!combined) return;
  // White shows the button through, as in the label alone (dark themes would show a box).
  combined->SetTransparent(1);
  Ref<::Graphics> g = combined->Graphics();
  g->DrawPicture(p, 0, 0);
  if (Ref<Picture> triangle = Triangle() ? Triangle()() : PicSmallBlackTri())
    g->DrawPicture(triangle, pw + 3, static_cast<Integer>(std::ceil((ph - triangle->Height()) / 2.0)) - 1);
  p = combined;
  CustomRefresh();
}

void MenuButton::Event_MenuChosen(const Ref<MenuTree>& menu) {
  if (onMenuChosen) onMenuChosen(menu);
}

void MenuButton::Event_BeforeMenuChoose() {
  if (onBeforeMenuChoose) onBeforeMenuChoose();
}
