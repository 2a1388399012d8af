// The named pictures: every one loads from the shipped folder, is kept once loaded and is
// looked for again while missing; and a sheet of them all, for a person to look at.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <fstream>
#include <set>

#include "AppTestSupport.h"
#include "services/NamedPictures.h"
#include "platform/gui/Application.h"

#ifndef ARBOLET_BUILD_DIR
#define ARBOLET_BUILD_DIR "."
#endif

namespace {

namespace fs = std::filesystem;

class NamedPicturesTest : public apptest::AppTest {
 protected:
  // Every test starts a run of its own: no picture is kept from an earlier one.
  void SetUp() override {
    apptest::AppTest::SetUp();
    Application::ReleaseKept();
  }
  fs::path Pictures() const { return ShippedDir() / "pictures"; }
  void CopyShipped(const std::string& file) {
    fs::create_directories(Pictures());
    fs::copy_file(fs::path(ARBOLET_DATA_DIR) / "pictures" / file, Pictures() / file,
                  fs::copy_options::overwrite_existing);
  }
};

// The whole life of one slot in a run: missing, undecodable, then present; kept after that
// even when the file goes away.
TEST_F(NamedPicturesTest, MissingIsRetriedLoadedIsKept) {
  EXPECT_EQ(PicUpArrow(), nullptr);  // no pictures folder at all
  fs::create_directories(Pictures());
  EXPECT_EQ(PicUpArrow(), nullptr);  // folder, no file
  std::ofstream(Pictures() / "uparrow.svg") << "not a picture";
  EXPECT_EQ(PicUpArrow(), nullptr);  // a file that cannot be read
  CopyShipped("uparrow.svg");
  Ref<Picture> first = PicUpArrow();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Transparent(), 1);
  fs::remove(Pictures() / "uparrow.svg");
  EXPECT_EQ(PicUpArrow().Get(), first.Get());

  // A PNG serves when there is no SVG.
  QImage png(10, 6, QImage::Format_ARGB32);
  png.fill(Qt::red);
  fs::create_directories(Pictures());
  ASSERT_TRUE(png.save(QString::fromStdString((Pictures() / "sample.png").string())));
  Ref<Picture> fromPng = NamedPictures::Load("sample");
  ASSERT_NE(fromPng, nullptr);
  EXPECT_EQ(fromPng->Width(), 10);
}

TEST_F(NamedPicturesTest, EveryPictureOfTheShippedFolderLoadsOnceWithTransparency) {
  setenv("ARBOLET_DATA_DIR", ARBOLET_DATA_DIR, 1);
  std::set<std::string> accessors, stems;
  for (const auto& entry : NamedPictures::kCatalogue) {
    SCOPED_TRACE(entry.accessor);
    accessors.insert(entry.accessor);
    stems.insert(entry.stem);
    Ref<Picture> pic = entry.get();
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(entry.get().Get(), pic.Get());
    EXPECT_EQ(pic->Transparent(), 1);
    EXPECT_GE(pic->Width(), 5);
    EXPECT_LE(pic->Width(), 32);
    EXPECT_LE(pic->Height(), 32);
    // Real transparency: some of the face lets the background through.
    const QImage& face = pic->Composed();
    int clear = 0;
    for (int y = 0; y < face.height(); ++y)
      for (int x = 0; x < face.width(); ++x) clear += qAlpha(face.pixel(x, y)) == 0;
    EXPECT_GT(clear, 0);
  }
  EXPECT_EQ(accessors.size(), 35u);
  EXPECT_EQ(stems.size(), 35u);
}

// A sheet of every picture at its size and enlarged, on a light and a dark background.
TEST(ScreenshotTest, NamedPictures) {
  setenv("ARBOLET_DATA_DIR", ARBOLET_DATA_DIR, 1);
  const int big = 3, pad = 6, column = 4 + 24 + 24 * big + 8, rowHeight = 16 * big + pad;
  const int count = static_cast<int>(std::size(NamedPictures::kCatalogue));
  QImage sheet(2 * column, count * rowHeight + pad, QImage::Format_ARGB32);
  QPainter p(&sheet);
  p.fillRect(0, 0, column, sheet.height(), QColor(246, 246, 246));
  p.fillRect(column, 0, column, sheet.height(), QColor(40, 42, 46));
  int y = pad;
  for (const auto& entry : NamedPictures::kCatalogue) {
    Ref<Picture> pic = entry.get();
    ASSERT_NE(pic, nullptr) << entry.accessor;
    const QImage& img = pic->Composed();
    for (int side = 0; side < 2; ++side) {
      const int x = side * column + 4;
      p.drawImage(x, y, img);
      p.drawImage(QRect(x + 28, y, img.width() * big, img.height() * big), img);
    }
    y += rowHeight;
  }
  p.end();
  const QString dir = QString(ARBOLET_BUILD_DIR) + "/screenshots";
  QDir().mkpath(dir);
  ASSERT_TRUE(sheet.save(dir + "/named-pictures.png"));
  unsetenv("ARBOLET_DATA_DIR");
}

}  // namespace
