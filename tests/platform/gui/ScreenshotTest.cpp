// Renders a window holding one of every control to a PNG for a person to look at.
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>

#include "GuiTestSupport.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/EditField.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Picture.h"
#include "platform/gui/PopupMenu.h"
#include "platform/gui/ProgressBar.h"
#include "platform/gui/ScrollBar.h"
#include "platform/gui/Slider.h"
#include "platform/gui/StaticText.h"
#include "platform/gui/TabPanel.h"
#include "platform/gui/Window.h"

#ifndef ARBOLET_BUILD_DIR
// Without a build directory, the pictures go under the current directory.
#define ARBOLET_BUILD_DIR "."
#endif

namespace {

// A fixed 520×360 window with one of each control, each placed at explicit coordinates.
class SampleWindow : public Window {
 public:
  SampleWindow() : Window(kFrameDocument, 520, 360) {
    SetTitle("Every control");
    auto label = Add(New<StaticText>("Name:"), "stName", 10, 12, 60, 16);
    label->SetTextAlign(2);
    // Locked to the left and top, so a resize leaves it in place.
    auto ef = Add(New<EditField>(false), "efName", 76, 8, 180, 22, Control::kLockLeft | Control::kLockTop);
    ef->SetText("h\xC3\xA9llo w\xC3\xB6rld");
    auto area = Add(New<EditField>(true), "efText", 10, 40, 246, 80);
    area->SetScrollBarVertical(true);
    area->SetText("<doc>\r   <p>several lines</p>\r</doc>");
    auto list = Add(New<ListBox>(), "lbRows", 10, 130, 246, 90);
    list->SetColumnCount(2);
    list->SetHasHeading(true);
    list->SetHeading(0, "Name");
    list->SetHeading(1, "Value");
    // The column widths are given as shares of the list's width.
    list->SetColumnWidths("60%, 40%");
    list->AddRow({"id", "x1"});
    list->AddRow({"class", "note"});
    list->AddRow({"lang", "en"});
    list->SetListIndex(1);
    auto pm = Add(New<PopupMenu>(), "pmEncoding", 10, 230, 150, 22);
    pm->AddRow("UTF-8");
    pm->AddRow("UTF-16");
    pm->SetListIndex(0);
    auto ok =
        Add(New<PushButton>("OK"), "pbOK", 430, 325, 80, 24, Control::kLockRight | Control::kLockBottom);
    ok->SetDefault(true);
    Add(New<PushButton>("Cancel"), "pbCancel", 340, 325, 80, 24, Control::kLockRight | Control::kLockBottom)
        ->SetCancel(true);
    auto group = Add(New<GroupBox>("Options"), "gbOptions", 270, 8, 240, 100);
    auto ck = Add(New<CheckBox>("Validate after change"), "ckValidate", 280, 30, 200, 20);
    // Moves the check box into the group box.
    ck->SetParent(group.Get());
    ck->SetValue(true);
    auto rb1 = Add(New<RadioButton>("Tabs"), "rbTabs", 280, 55, 80, 20, Control::kLockLeft, 0);
    auto rb2 = Add(New<RadioButton>("Spaces"), "rbTabs", 370, 55, 80, 20, Control::kLockLeft, 1);
    rb1->SetParent(group.Get());
    rb2->SetParent(group.Get());
    rb2->SetValue(true);
    auto tabs = Add(New<TabPanel>(), "TabPanel1", 270, 115, 240, 105);
    tabs->Append("Source");
    tabs->Append("Tree");
    auto onTab = Add(New<StaticText>("On the first page"), "stPage", 285, 150, 200, 16);
    // The second argument places the text on the panel's first page, "Source".
    onTab->SetParent(tabs.Get(), 0);
    auto slider = Add(New<Slider>(), "slDelay", 285, 180, 200, 20);
    slider->SetParent(tabs.Get(), 0);
    slider->SetMaximum(12);
    // With a maximum of 12, a value of 8 puts the thumb about two thirds along.
    slider->SetValue(8);
    auto bar = Add(New<ProgressBar>(), "ProgressBar1", 170, 232, 340, 16);
    bar->SetMaximum(100);
    bar->SetValue(40);
    auto scroll = Add(New<ScrollBar>(), "ScrollBar1", 494, 260, 16, 60);
    scroll->SetMaximum(100);
    scroll->SetValue(30);
    auto canvas = Add(New<Canvas>(), "cnTree", 10, 260, 470, 60);
    // Paints a pale background, then a blue band 18 high from y = 20. The text baseline at 34
    // falls inside that band. Last come a gray border and a vertical line at x = 20.
    canvas->onPaint = [](const Ref<Graphics>& g) {
      g->SetForeColor(RGB(235, 235, 255));
      g->FillRect(0, 0, g->Width(), g->Height());
      g->SetForeColor(RGB(61, 128, 223));
      g->FillRect(0, 20, g->Width(), 18);
      g->SetForeColor(RGB(255, 255, 255));
      g->SetTextFont("Monaco");
      g->SetTextSize(12);
      g->DrawString("<element attribute=\"value\">", 44, 34);
      g->SetForeColor(RGB(110, 110, 110));
      g->DrawRect(0, 0, g->Width(), g->Height());
      g->DrawLine(20, 5, 20, 55);
    };
  }
};

TEST(ScreenshotTest, EveryControlRendersToAPicture) {
  Ref<SampleWindow> w = NewWindow<SampleWindow>();
  w->Show();
  // Spins the event loop so the window is laid out and painted before the grab.
  guitest::Spin(50);
  const QPixmap shot = w->Widget()->grab();
  const QString dir = QString(ARBOLET_BUILD_DIR) + "/screenshots";
  QDir().mkpath(dir);
  // The picture is saved under the build directory for a person to look at.
  ASSERT_TRUE(shot.save(dir + "/controls.png"));
  // The grab covers exactly the window's 520×360 content.
  EXPECT_EQ(shot.width(), 520);
  EXPECT_EQ(shot.height(), 360);
  // Resizing keeps the locked buttons at their distance from the corner.
  w->SetBounds(w->Left(), w->Top(), 600, 400);
  EXPECT_EQ(w->ControlNamed("pbOK")->Left(), 510);
  EXPECT_EQ(w->ControlNamed("pbOK")->Top(), 365);
  w->Close();
}

}  // namespace
