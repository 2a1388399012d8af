/*
 * Draws a flat button from a picture: on hover it shows a bevelled border, while pressed or
 * checked the bevel is sunken, and when disabled a grey wash covers it. The picture comes from the
 * backdrop at open, from ChangePic, or from a text label drawn by SetPicToName. Every state change
 * repaints through DrawInto with the control's own Graphics. The press–drag–release sequence fires
 * Event_Action only when the mouse is released inside. Tool tips and the background colour come
 * from an optional manager and callback.
 */
#include "widgets/PictureButton.h"

#include <cmath>

#include "services/ButtonLabels.h"
#include "services/Disposal.h"
#include "platform/gui/Graphics.h"
#include "widgets/Controls.h"

void PictureButton::Event_Open() {
  PicAlign = 1;
  DrawVertLines = true;
  // The backdrop becomes the button's picture and is then cleared, so only DrawInto paints it.
  p = Backdrop();
  SetBackdrop(nullptr);
  OpenSub();
}

void PictureButton::Event_Close() { CloseEvent(); }

void PictureButton::Event_DropObject(const Ref<DragItem>& item, Integer action) { (void)item, (void)action; }

void PictureButton::Event_MouseMove(Integer x, Integer y) { (void)x, (void)y; }

void PictureButton::Event_Paint(const Ref<::Graphics>& g) { DrawInto(g); }

void PictureButton::CustomRefresh() { DrawInto(Graphics()); }

void PictureButton::Event_MouseEnter() {
  if (!Visible()) return;
  if (Enabled()) {
    Controls::PlayThemeSound(Controls::kSoundEnter);
    UsesBorder = true;
    CustomRefresh();
  }
  if (myToolTip) myToolTip->ShowTip(this);
}

void PictureButton::Event_MouseExit() {
  if (myToolTip) myToolTip->ClearMyTip(this);
  if (Enabled() && Visible()) {
    Controls::PlayThemeSound(Controls::kSoundExit);
    UsesBorder = false;
    CustomRefresh();
  }
}

bool PictureButton::Event_MouseDown(Integer x, Integer y) {
  (void)x, (void)y;
  Controls::PlayThemeSound(Controls::kSoundPress);
  HighLighted = true;
  UsesBorder = true;
  CustomRefresh();
  MouseDownSub();
  // Claiming the press makes the drag and release events arrive here.
  return true;
}

void PictureButton::Event_MouseDrag(Integer x, Integer y) {
  const bool inside = Inside(x, y);
  // Repaints only when the pointer crosses the edge, so the highlight follows the pointer in and
  // out.
  if (inside == HighLighted) return;
  HighLighted = inside;
  CustomRefresh();
}

void PictureButton::Event_MouseUp(Integer x, Integer y) {
  Controls::PlayThemeSound(Controls::kSoundRelease);
  HighLighted = false;
  UsesBorder = false;
  CustomRefresh();
  if (Inside(x, y)) Event_Action();
}

void PictureButton::DrawInto(const Ref<::Graphics>& g) {
  if (!g) return;
  const Integer w = Width(), h = Height(), r = w - 1, b = h - 1;
  SetFillColor(g);
  if (Checked)
    g->SetForeColor(RGB(g->ForeColor().Red() - 45, g->ForeColor().Green() - 45, g->ForeColor().Blue() - 45));
  g->FillRect(0, 0, w, h);
  if (p) {
    // The picture is centred vertically. Horizontally, PicAlign 1 centres it, 0 places it 4 pixels
    // from the left, and any other value 4 pixels from the right. For example, a 16-pixel picture
    // in a 24-pixel button centred sits at x = 4.
    const Integer y = static_cast<Integer>((h - p->Height()) / 2.0);
    Integer x;
    if (PicAlign == 1)
      x = static_cast<Integer>((w - p->Width()) / 2.0);
    else if (PicAlign == 0)
      x = 4;
    else
      x = w - (p->Width() + 4);
    g->DrawPicture(p, x, y);
  }
  if (UsesBorder || Checked || !Enabled()) {
    g->SetPenWidth(1);
    g->SetPenHeight(1);
    SetHighLightColor(g, true);
    // The left and right edges are always drawn. The top and bottom lines appear only when
    // DrawVertLines is set.
    g->DrawLine(0, 0, 0, b);
    if (DrawVertLines) g->DrawLine(0, 0, r, 0);
    SetHighLightColor(g, false);
    g->DrawLine(r, 0, r, b);
    if (DrawVertLines) g->DrawLine(0, b, r, b);
  }
  if (!Enabled()) GreyGraphics(g);
}

void PictureButton::SetFillColor(const Ref<::Graphics>& g) {
  Color c = Event_GetBGColor();
  // A black answer from the background callback counts as unset, and the control's FillColor is
  // used instead. The result is lightened by 20 per channel.
  if (c == RGB(0, 0, 0)) c = FillColor();
  // RGB clamps each channel, so a light background does not wrap round to a dark one.
  g->SetForeColor(RGB(c.Red() + 20, c.Green() + 20, c.Blue() + 20));
}

void PictureButton::SetChecked(bool checked) {
  if (Checked == checked) return;
  Checked = checked;
  CustomRefresh();
}

void PictureButton::SetHighLightColor(const Ref<::Graphics>& g, bool topLeft) {
  // When enabled, the top-left edge is dark and the bottom-right white while the button is pressed
  // or checked (sunken); otherwise the reverse (raised). When disabled, the top-left edge is
  // always dark.
  const bool dark = Enabled() ? topLeft == (HighLighted || Checked) : topLeft;
  g->SetForeColor(dark ? DarkTingeColor() : RGB(255, 255, 255));
}

void PictureButton::GreyGraphics(const Ref<::Graphics>& g) {
  // The overlay is a mid-grey picture the size of the graphics. Its mask is filled with the same
  // grey and sets how much of the button shows through the wash.
  Ref<Picture> grey = NewPicture(g->Width(), g->Height(), 32);
  if (!grey) return;
  Ref<Picture> mask = grey->Mask(true);
  if (!mask) return;
  Ref<::Graphics> pg = grey->Graphics(), mg = mask->Graphics();
  if (!pg || !mg) return;
  pg->SetForeColor(RGB(128, 128, 128));
  pg->FillRect(0, 0, pg->Width(), pg->Height());
  mg->SetForeColor(RGB(128, 128, 128));
  mg->FillRect(0, 0, mg->Width(), mg->Height());
  g->DrawPicture(grey, 0, 0);
}

void PictureButton::ChangePic(const Ref<Picture>& pic) {
  if (pic == p) return;
  p = pic;
  CustomRefresh();
}

void PictureButton::SetPicEnable(bool enabled) {
  if (Enabled() == enabled) return;
  SetEnabled(enabled);
  CustomRefresh();
}

void PictureButton::SetPicToName(const String& name) {
  Ref<::Graphics> g = Graphics();
  g->SetTextFont(ButtonLabels::ButtonFont);
  g->SetTextSize(ButtonLabels::ButtonFontSize);
  // The label picture is one pixel wider than the text and as tall as the button.
  const Integer width = static_cast<Integer>(g->StringWidth(name) + 1);
  Ref<Picture> label = NewPicture(width, Height(), 16);
  if (!label) return;
  label->SetTransparent(1);
  p = label;
  Ref<::Graphics> lg = label->Graphics();
  lg->SetTextFont(ButtonLabels::ButtonFont);
  lg->SetTextSize(ButtonLabels::ButtonFontSize);
  // Centres the ascent vertically. For example, height 20 and ascent 11 give ceil(4.5) + 1 = 6, so
  // the dark text sits on baseline 14.
  const Integer offset = static_cast<Integer>(std::ceil((Height() - lg->TextAscent()) / 2.0)) + 1;
  lg->SetForeColor(RGB(240, 240, 240));
  // A light copy drawn one pixel down and right of the dark text gives the label an embossed look.
  lg->DrawString(name, 1, (Height() + 1) - offset);
  lg->SetForeColor(RGB(40, 40, 40));
  lg->DrawString(name, 0, Height() - offset);
  CustomRefresh();
}

void PictureButton::SetTipManager(const Ref<ToolTipManager>& manager) { myToolTip = manager; }

void PictureButton::ClearTip() { myToolTip = nullptr; }

void PictureButton::UpdateFonts() {}

void PictureButton::Dispose() {
  // Drops the tool-tip manager and the picture.
  myToolTip = Disposal::DisposeProperty(myToolTip);
  p = nullptr;
}

void PictureButton::Event_Action() {
  if (onAction) onAction();
}

Color PictureButton::Event_GetBGColor() { return onGetBGColor ? onGetBGColor() : Color(); }
