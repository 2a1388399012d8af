// Puts the shared controls on screen and saves what they look like: the picture buttons in
// their states, a popup picture button with its menu open, and the list box.
#include <gtest/gtest.h>

#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include "GuiTestSupport.h"
#include "services/NamedPictures.h"
#include "platform/gui/StaticText.h"
#include "widgets/MenuButton.h"
#include "widgets/EditableList.h"
#include "widgets/PictureButton.h"
#include "widgets/HelpLabel.h"

#ifndef ARBOLET_BUILD_DIR
// When no build directory is defined, screenshots go to a "screenshots" folder under the current
// working directory.
#define ARBOLET_BUILD_DIR "."
#endif

namespace {

// mkpath creates any missing parent folders and succeeds when the folder already exists. The
// result is that of QPixmap::save, which picks the image format from the ".png" suffix.
bool Save(const QPixmap& shot, const char* name) {
  const QString dir = QString(ARBOLET_BUILD_DIR) + "/screenshots";
  QDir().mkpath(dir);
  return shot.save(dir + "/" + name);
}

// Builds two rows, the second on a dark background. Each row has four face buttons, a label button
// and a popup button.
class ButtonsWindow : public Window {
 public:
  ButtonsWindow() : Window(kFrameDocument, 420, 120) {
    SetTitle("Picture buttons");
    Add(New<StaticText>("plain, hover, pressed, disabled, label, popup"), "stCaption", 10, 6, 400, 16);
    // The first row gets a default-constructed Color; the second gets grey 60, 60, 60.
    Row(28, Color());
    Row(74, RGB(60, 60, 60));
  }
  void Row(Integer top, Color bg) {
    // Each face function is called once per button. Buttons are 36 wide and 40 apart, so after the
    // loop left is 10 + 4 × 40 = 170. That puts the label at 176 and the popup at 266.
    const std::function<Ref<Picture>()> faces[] = {picsave, picfind, picduplicate, picdelete};
    Integer left = 10;
    for (const auto& face : faces) {
      Ref<PictureButton> b = Add(New<PictureButton>(), "pb", left, top, 36, 36);
      b->SetBackdrop(face());
      // The colour is captured by value, so each row's buttons keep reporting their own row's
      // background.
      b->onGetBGColor = [bg] { return bg; };
      // Each row appends four buttons: indices 0–3 for the first row and 4–7 for the second. Dress
      // relies on this order.
      buttons.push_back(b);
      left += 40;
    }
    label = Add(New<PictureButton>(), "pbLabel", left + 6, top + 6, 80, 24);
    label->onGetBGColor = [bg] { return bg; };
    popup = Add(New<MenuButton>(), "hcEncoding", left + 96, top + 6, 100, 24);
    popup->onGetBGColor = [bg] { return bg; };
  }
  std::vector<Ref<PictureButton>> buttons;
  Ref<PictureButton> label;
  Ref<MenuButton> popup;
};

// Gives the buttons of both rows their labels.
void Label(ButtonsWindow& w) {
  // Both rows' label buttons share the name "pbLabel", so labels are found by name and popups by
  // type. The label and popup fields only hold the second row's buttons, because the second Row
  // call overwrote them.
  for (Integer n = 0; n < w.ControlCount(); ++n) {
    if (auto label = TryCast<PictureButton>(w.ControlAt(n)); label && label->Name() == "pbLabel")
      label->SetPicToName("Validate");
    if (auto popup = TryCast<MenuButton>(w.ControlAt(n))) popup->SetHCPicToName("UTF-8");
  }
}

// Gives the buttons of both rows their states: hover, pressed, disabled.
void Dress(ButtonsWindow& w) {
  // Within each row, button 0 stays plain, 1 gets the hover bevel, 2 is pressed and 3 is disabled.
  // CustomRefresh then redraws all four.
  for (size_t row = 0; row < 2; ++row) {
    auto& b = w.buttons;
    b[row * 4 + 1]->UsesBorder = true;
    b[row * 4 + 2]->UsesBorder = true;
    b[row * 4 + 2]->HighLighted = true;
    b[row * 4 + 3]->SetPicEnable(false);
    for (size_t i = 0; i < 4; ++i) b[row * 4 + i]->CustomRefresh();
  }
}

TEST(ScreenshotTest, PictureButtons) {
  Ref<ButtonsWindow> w = NewWindow<ButtonsWindow>();
  w->Show();
  // Spinning lets the window be shown and painted. The second spin lets the new labels and states
  // paint before the grab.
  guitest::Spin(50);
  Label(*w);
  Dress(*w);
  guitest::Spin(50);
  const QPixmap shot = w->Widget()->grab();
  EXPECT_TRUE(Save(shot, "picture_buttons.png"));
  // The grab must be as wide as the window's 420 pixels.
  EXPECT_EQ(shot.width(), 420);
  w->Close();
}

TEST(ScreenshotTest, PopupButtonMenuOpen) {
  Ref<ButtonsWindow> w = NewWindow<ButtonsWindow>();
  w->SetBounds(100, 100, 420, 260);
  w->Show();
  guitest::Spin(50);
  Ref<MenuButton> b = w->popup;
  Label(*w);
  for (const char* e :
       {"UTF-8", "UTF-16 Big-Endian", "UTF-16 Little-Endian", "ISO Latin 1", "-", "(Automatic)"})
    b->AddItem(e, String(e) == "UTF-8");
  // Item 3, "ISO Latin 1", is disabled so that the picture shows a disabled entry.
  b->MenuRoot->Items[3]->Enabled = false;
  QPixmap shot;
  // The presenter pops up a real Qt menu at the presentation's position, waits for it to paint,
  // grabs both the window and the menu, and composes them into one picture.
  MenuManager::Presenter previous = MenuManager::SetPresenter([&](const MenuManager::MenuPresentation& p) {
    return MenuManager::WithQtMenus(p, [&](QMenu* menu, QAction*) -> QAction* {
      menu->popup(QPoint(p.left, p.top));
      guitest::Spin(100);
      const QPixmap window = w->Widget()->grab();
      const QPixmap open = menu->grab();
      // Subtracting the window's global origin from the menu's position gives the menu's offset
      // inside the window. For example, a window 420 wide with a 200-wide menu at x 266 gives a
      // picture 466 wide.
      const QPoint at = menu->pos() - w->Widget()->mapToGlobal(QPoint(0, 0));
      shot = QPixmap(std::max(window.width(), at.x() + open.width()),
                     std::max(window.height(), at.y() + open.height()));
      // White fills any area covered by neither grab.
      shot.fill(Qt::white);
      QPainter painter(&shot);
      painter.drawPixmap(0, 0, window);
      painter.drawPixmap(at, open);
      menu->hide();
      // Returning no action means no item was chosen, and the check below expects no chosen tree.
      return nullptr;
    });
  });
  Ref<MenuTree> chosen;
  b->onMenuChosen = [&](const Ref<MenuTree>& m) { chosen = m; };
  b->Event_MouseDown(1, 1);
  // The previous presenter is restored straight after the press, before any assertion can end the
  // test early.
  MenuManager::SetPresenter(previous);
  EXPECT_FALSE(chosen);
  // When the menu returns, the button goes back to its raised look.
  EXPECT_FALSE(b->HighLighted);
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(Save(shot, "popup_button_menu.png"));
  w->Close();
}

class ListWindow : public Window {
 public:
  ListWindow() : Window(kFrameDocument, 320, 200) {
    SetTitle("List box");
    Add(New<HelpLabel>("Identifiers and files:"), "stList", 10, 8, 300, 16);
    treeView = Add(New<EditableList>(), "treeView", 10, 28, 300, 162);
    treeView->SetColumnCount(2);
    treeView->SetHasHeading(true);
    treeView->SetHeading(0, "Identifier");
    treeView->SetHeading(1, "File");
    treeView->SetColumnWidths("60%, 40%");
    // With selection type 1, rows 1 and 2 both stay selected; the copy check below relies on this.
    treeView->SetSelectionType(1);
    treeView->Add2Rows("-//W3C//DTD XHTML 1.0 Strict//EN", "xhtml1-strict.dtd");
    treeView->Add2Rows("-//W3C//DTD XHTML 1.1//EN", "xhtml11.dtd");
    treeView->Add2Rows("-//OASIS//DTD DocBook XML V4.5//EN", "docbookx.dtd");
    treeView->Add2Rows("http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd", "svg11.dtd");
    treeView->Add2Rows("-//Apple//DTD PLIST 1.0//EN", "PropertyList-1.0.dtd");
    treeView->SetSelected(1, true);
    treeView->SetSelected(2, true);
  }
  Ref<EditableList> treeView;
};

TEST(ScreenshotTest, ListBox) {
  Ref<ListWindow> w = NewWindow<ListWindow>();
  w->Show();
  guitest::Spin(50);
  const QPixmap shot = w->Widget()->grab();
  EXPECT_TRUE(Save(shot, "list_box.png"));
  // CopyText returns the first column of each selected row, joined by "\n".
  EXPECT_EQ(w->treeView->CopyText(), "-//W3C//DTD XHTML 1.1//EN\n-//OASIS//DTD DocBook XML V4.5//EN");
  w->Close();
}

}  // namespace
