// A picture button that, when pressed, pops up its own menu tree just below itself and
// reports the choice to its owner (MenuChosen with the menu of the chosen item, or nil).
// It never raises Action. Owners fill the menu in the button's Open event (the root exists
// from then until the button closes) or rebuild it in BeforeMenuChoose, raised at every
// press before the menu is looked at.
#pragma once

#include <functional>

#include "widgets/MenuTree.h"
#include "widgets/PictureButton.h"

class MenuButton : public PictureButton {
 public:
  Ref<MenuTree> MenuRoot;

  // Appends an item, checked or not, to the root; nothing while there is no root.
  virtual void AddItem(const String& text, bool state);
  // Shows name as the button's label followed by a small downward triangle.
  virtual void SetHCPicToName(const String& name);
  void Event_Action() override;

  // The small triangle after the label: the named picture "smallBlackTri" unless a test
  // installs another source (nullptr restores it). While the picture is missing (nil) the
  // label shows alone.
  using TriangleSource = std::function<Ref<Picture>()>;
  static TriangleSource SetTriangleSource(TriangleSource source);

  virtual void Event_MenuChosen(const Ref<MenuTree>& menu);
  virtual void Event_BeforeMenuChoose();
  // Whether the owner handles MenuChosen; the menu shows only then. A subclass that
  // overrides Event_MenuChosen answers true here.
  virtual bool HandlesMenuChosen() const { return static_cast<bool>(onMenuChosen); }
  std::function<void(const Ref<MenuTree>& menu)> onMenuChosen;
  std::function<void()> onBeforeMenuChoose;

 protected:
  void MouseDownSub() override;
  // Makes the root (opening with its top left corner at the point), then raises Open.
  void OpenSub() override;
  void CloseEvent() override;
};
