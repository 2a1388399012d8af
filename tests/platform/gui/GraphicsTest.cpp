/*
 * Checks the drawing layer by reading pixels back from a picture's image. It covers where shape
 * edges fall, batched drawing and its single change notice, drawing pictures with transparency and
 * masks, text metrics and baselines, and loading pictures from PNG and SVG files. Each test draws
 * through a Graphics, either taken from a picture or built over a QImage, then compares colors
 * exactly or within a small tolerance.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "GuiTestSupport.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Picture.h"

namespace {

// Reads one pixel back from the picture's image, so cases compare plain QColor values.
QColor At(const Ref<Picture>& p, int x, int y) { return p->Image().pixelColor(x, y); }

TEST(GraphicsTest, ShapesCoverTheirPixelsExactly) {
  Ref<Picture> p = NewPicture(20, 20);
  Ref<Graphics> g = p->Graphics();
  g->SetForeColor(RGB(0, 0, 0));
  g->DrawLine(2, 2, 2, 8);  // both ends drawn
  g->DrawRect(5, 5, 4, 3);  // outline inside the rectangle
  g->FillRect(12, 12, 3, 2);
  const QColor black(0, 0, 0), white(255, 255, 255);
  struct Case {
    int x, y;
    bool inked;
  };
  // Each case lies on an edge or just past it. DrawRect(5,5,4,3) spans x 5..8 and y 5..7 and
  // leaves (6,6) hollow. FillRect(12,12,3,2) spans x 12..14 and y 12..13, so (15,13) and (14,14)
  // stay white. The line reaches (2,8) but not (2,9).
  const Case cases[] = {{2, 2, true},   {2, 8, true},    {2, 9, false},  {5, 5, true},
                        {8, 7, true},   {9, 7, false},   {6, 6, false},  {12, 12, true},
                        {14, 13, true}, {15, 13, false}, {14, 14, false}};
  for (const Case& c : cases) {
    // Labels a failure with the coordinates of its case.
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(At(p, c.x, c.y), c.inked ? black : white);
  }
  // Clearing the whole picture puts white back over the ink.
  g->ClearRect(0, 0, 20, 20);
  EXPECT_EQ(At(p, 2, 2), white);
}

TEST(GraphicsTest, ABatchDrawsTheSameAndReportsTheChangeOnce) {
  QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  int changes = 0;
  // Builds a Graphics straight over a QImage with a callback that counts change notices, so the
  // test can see when a notice is reported.
  Ref<Graphics> g = New<Graphics>(&image, RGB(255, 255, 255), false, [&] { ++changes; });
  {
    Graphics::Batch batch(g);
    // Batches nest: the notice waits until the outer batch ends, so both destructors at the
    // closing brace yield one notice.
    Graphics::Batch nested(g);
    g->SetForeColor(RGB(0, 0, 0));
    g->FillRect(0, 0, 5, 5);
    g->SetForeColor(RGB(255, 0, 0));
    g->DrawLine(10, 0, 10, 9);
    g->FillOval(12, 12, 6, 6);  // antialiasing for this call only
    g->DrawLine(0, 15, 9, 15);
    // Nothing is reported while any batch is open.
    EXPECT_EQ(changes, 0);
  }
  // Both batches have ended, and the four drawing calls inside them produced a single notice.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(image.pixelColor(4, 4), QColor(0, 0, 0));
  // The end point of the vertical line at y 9 is inked.
  EXPECT_EQ(image.pixelColor(10, 9), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(5, 15), QColor(255, 0, 0));
  // The row under the last line stays white, so the oval's antialiasing did not carry into later
  // calls.
  EXPECT_EQ(image.pixelColor(5, 16), QColor(255, 255, 255));
  // Outside any batch, each call reports on its own.
  g->FillRect(0, 0, 1, 1);
  EXPECT_EQ(changes, 2);
}

TEST(GraphicsTest, PicturesDrawWithMasksAndWhiteAsTransparent) {
  Ref<Picture> target = NewPicture(10, 10);
  target->Graphics()->SetForeColor(RGB(0, 0, 255));
  target->Graphics()->FillRect(0, 0, 10, 10);

  Ref<Picture> icon = NewPicture(4, 4);  // white with one red pixel
  icon->Graphics()->SetForeColor(RGB(255, 0, 0));
  icon->Graphics()->FillRect(1, 1, 1, 1);

  // No transparent color is set yet, so the icon's white pixels overwrite the blue.
  target->Graphics()->DrawPicture(icon, 0, 0);
  EXPECT_EQ(At(target, 0, 0), QColor(255, 255, 255));  // opaque: white is drawn
  // Once white is transparent, drawing at (4,4) skips the icon's white pixels, and only its red
  // pixel at (1,1) lands, at (5,5).
  icon->SetTransparent(1);
  target->Graphics()->DrawPicture(icon, 4, 4);
  EXPECT_EQ(At(target, 4, 4), QColor(0, 0, 255));  // white left the blue alone
  EXPECT_EQ(At(target, 5, 5), QColor(255, 0, 0));

  // A grey mask blends half-way.
  Ref<Picture> grey = NewPicture(2, 2);
  grey->Graphics()->SetForeColor(RGB(128, 128, 128));
  grey->Graphics()->FillRect(0, 0, 2, 2);
  grey->Mask()->Graphics()->SetForeColor(RGB(128, 128, 128));
  grey->Mask()->Graphics()->FillRect(0, 0, 2, 2);
  target->Graphics()->DrawPicture(grey, 8, 0);
  const QColor mixed = At(target, 8, 0);
  // With half coverage, red is about 128·0.5 + 0·0.5 = 64 and blue about 128·0.5 + 255·0.5 ≈ 191;
  // the tolerance of 3 absorbs rounding in the blend.
  EXPECT_NEAR(mixed.red(), 64, 3);
  EXPECT_NEAR(mixed.blue(), 191, 3);
  // A new mask is opaque: asking for it changes nothing.
  Ref<Picture> plain = NewPicture(2, 2);
  // Only asks for the mask; the picture then draws as if it had none, so its white lands at (0,8).
  plain->Mask();
  target->Graphics()->DrawPicture(plain, 0, 8);
  EXPECT_EQ(At(target, 0, 8), QColor(255, 255, 255));
  // A zero width gives a nil picture rather than an empty one.
  EXPECT_TRUE(NewPicture(0, 5).IsNil());
}

TEST(GraphicsTest, TextIsMeasuredInTheCurrentFont) {
  Ref<Graphics> g = NewPicture(1, 1)->Graphics();
  g->SetTextFont("System");
  g->SetTextSize(10);
  const Double small = g->StringWidth("Arbolet");
  const Integer smallHeight = g->TextHeight();
  g->SetTextSize(20);
  // Doubling the size must grow the width by more than half, a bound looser than exact doubling.
  EXPECT_GT(g->StringWidth("Arbolet"), small * 1.5);
  EXPECT_GT(g->TextHeight(), smallHeight);
  EXPECT_GT(g->TextAscent(), 0);
  EXPECT_LT(g->TextAscent(), g->TextHeight());
  EXPECT_EQ(g->StringWidth(""), 0);
  // Wrapping at a narrow width takes several lines; CR starts a line too.
  EXPECT_GT(g->StringHeight("one two three four five six", 40), 2.5 * g->TextHeight());
  // The two lines here come from the CR alone.
  EXPECT_GT(g->StringHeight("one\rtwo", 0), 1.5 * g->TextHeight());
}

TEST(GraphicsTest, StringsStandOnTheirBaseline) {
  Ref<Picture> p = NewPicture(60, 40);
  Ref<Graphics> g = p->Graphics();
  g->SetTextSize(20);
  g->SetForeColor(RGB(0, 0, 0));
  // The y given is the baseline (30), not the top of the text.
  g->DrawString("HH", 2, 30);
  // The sentinels -1 and 100 lie outside the 40 rows, so the first dark row replaces both.
  int lowest = -1, highest = 100;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x)
      if (p->Image().pixelColor(x, y).red() < 128) {
        lowest = std::max(lowest, y);
        highest = std::min(highest, y);
      }
  EXPECT_LE(lowest, 30);  // nothing of "HH" hangs below the baseline
  // The bottom of the H's lies within three rows above the baseline.
  EXPECT_GE(lowest, 27);
  // The top may rise at most one row above the ascent measured up from the baseline.
  EXPECT_GE(highest, 30 - g->TextAscent() - 1);
}

TEST(GraphicsTest, PicturesLoadFromPngAndSvgFiles) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QString dir = temp.path();
  QImage png(3, 2, QImage::Format_ARGB32);
  png.fill(Qt::red);
  // Writes a real 3×2 PNG into a temporary directory, so Open reads it from disk.
  ASSERT_TRUE(png.save(dir + "/arbolet_pic.png"));
  Ref<Picture> p = Picture::Open((dir + "/arbolet_pic.png").toStdString());
  ASSERT_FALSE(p.IsNil());
  EXPECT_EQ(p->Width(), 3);
  EXPECT_EQ(p->Height(), 2);
  // A missing file opens as nil.
  EXPECT_TRUE(Picture::Open((dir + "/no such picture.png").toStdString()).IsNil());
  QFile svg(dir + "/arbolet_pic.svg");
  ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
  svg.write(
      "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='12'><rect width='16' height='12'/></svg>");
  svg.close();
  Ref<Picture> s = Picture::Open((dir + "/arbolet_pic.svg").toStdString());
  // Reading SVG depends on an image plugin, so a nil result skips the check instead of failing it.
  if (s.IsNil()) GTEST_SKIP() << "the desktop has no SVG image reader (libqt6svg6)";
  EXPECT_EQ(s->Width(), 16);
}

}  // namespace
