// The program's push button: a canvas that paints itself from a picture (an icon, or a
// text label rendered into a picture), with a two-tone bevel while the pointer is over it,
// a sunken look while the mouse is held inside it, a greyed look when disabled, the theme's
// button sounds, and a help text in the tool bar's tips line. Action is raised when a click
// is released inside it. The owner gives the background colour through GetBGColor.
//
// The picture the window gives as the canvas's backdrop becomes the button's picture when
// it opens. The button handles the canvas's own events itself.
#pragma once

#include <functional>

#include "services/DisposableObject.h"
#include "platform/gui/Canvas.h"
#include "widgets/ToolTipManager.h"
#include "widgets/UpdatableFont.h"

class PictureButton : public Canvas, public UpdatableFont, public DisposableObject {
 public:
  // The picture drawn on the button; nil draws none.
  Ref<Picture> p;
  // Pressed with the pointer inside (sunken look).
  bool HighLighted = false;
  // The bevel shows (pointer over the enabled button, or the mouse held on it).
  bool UsesBorder = false;
  Ref<ToolTipManager> myToolTip;
  // 0 left, 1 centred, others right; set to 1 when the button opens.
  Integer PicAlign = 0;
  // Whether the bevel's top and bottom edges are drawn; set when the button opens.
  bool DrawVertLines = false;
  // A switch that is on: drawn pressed in, on a darker ground, until switched off.
  bool Checked = false;
  void SetChecked(bool checked);

  void Event_DropObject(const Ref<DragItem>& item, Integer action) override;
  void Event_Close() override;
  void Event_Open() override;
  void Event_MouseExit() override;
  void Event_MouseEnter() override;
  void Event_MouseMove(Integer x, Integer y) override;
  void Event_MouseUp(Integer x, Integer y) override;
  void Event_MouseDrag(Integer x, Integer y) override;
  bool Event_MouseDown(Integer x, Integer y) override;
  void Event_Paint(const Ref<::Graphics>& g) override;

  virtual void DrawInto(const Ref<::Graphics>& g);
  // Paints at once into the canvas.
  virtual void CustomRefresh();
  virtual void SetHighLightColor(const Ref<::Graphics>& g, bool topLeft);
  // The owner's background lightened by 20 (each channel at most 255).
  virtual void SetFillColor(const Ref<::Graphics>& g);
  // Blends everything drawn half-way toward mid-grey.
  virtual void GreyGraphics(const Ref<::Graphics>& g);
  virtual void ChangePic(const Ref<Picture>& pic);
  virtual void SetPicEnable(bool enabled);
  // Renders name as an embossed label picture in the button font and shows it.
  virtual void SetPicToName(const String& name);
  void ClearTip() override;
  void UpdateFonts() override;
  void SetTipManager(const Ref<ToolTipManager>& manager) override;
  void Dispose() override;

  // Events for the owner.
  virtual void Event_Action();
  virtual Color Event_GetBGColor();
  std::function<void()> onAction;
  std::function<Color()> onGetBGColor;

 protected:
  virtual void MouseDownSub() {}
  virtual void OpenSub() {}
  virtual void CloseEvent() {}
  bool Inside(Integer x, Integer y) const { return x >= 0 && x < Width() && y >= 0 && y < Height(); }
};
