// Pictures and sounds from the folders beside the application, drawing and the pause.
#include <QColor>
#include <QImage>

#include "AppTestSupport.h"
#include "services/AppDataFolders.h"
#include "services/Media.h"
#include "services/SystemFlags.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Picture.h"

namespace apptest {
namespace {

using namespace Media;
using namespace SystemFlags;

// Read before any fixture resets it: the value the program starts with.
const Boolean kMemoryChecksPassAtStart = MemoryChecksPass;

// Tests of Media use AppTest's temporary folders, so the pictures and sounds folders exist only
// when a test makes them.
class MediaTest : public AppTest {
 protected:
  // A picture w wide whose first column is red and the rest white.
  static Ref<Picture> Marked(Integer w, Integer h) {
    // The red first column marks where each tile starts, which the tiling test checks at x = 0,
    // 100 and 200.
    Ref<Picture> pic = New<Picture>(w, h);
    pic->Image().fill(Qt::white);
    for (int y = 0; y < h; ++y) pic->Image().setPixelColor(0, y, Qt::red);
    return pic;
  }
};

// Without a folder, or with a plain file in its place, no picture is returned.
TEST_F(MediaTest, PicturesComeFromThePicturesFolderOrNotAtAll) {
  EXPECT_FALSE(GetPicFromFile("toolbar.pict"));
  WriteBytes(UserDataDir() / "pictures", "a file in the folder's place");
  EXPECT_FALSE(GetPicFromFile("toolbar.pict"));

  std::filesystem::remove(UserDataDir() / "pictures");
  std::filesystem::create_directories(ShippedDir() / "pictures");
  ASSERT_TRUE(Marked(30, 20)->SavePNG((ShippedDir() / "pictures" / "toolbar.pict").string()));
  // The broken file is copied along with the good one, but loading it still returns nil.
  WriteBytes(ShippedDir() / "pictures" / "broken.pict", "not a picture");
  Ref<Picture> pic = GetPicFromFile("toolbar.pict");  // seeds the user's copy on a worker
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->Width(), 30);
  EXPECT_EQ(pic->Height(), 20);
  AppDataFolders::AwaitCopies();
  EXPECT_TRUE(std::filesystem::exists(UserDataDir() / "pictures" / "toolbar.pict"));
  EXPECT_FALSE(GetPicFromFile("broken.pict"));
  EXPECT_FALSE(GetPicFromFile("missing.pict"));
}

// A 100-wide tile on a 250-wide canvas starts at 0, 100 and 200. x = 249 falls inside the clipped
// third tile, which is white, not red. The rows below the 10-high tiles stay black, so only one
// row is drawn. Nil graphics or a nil picture draws nothing.
TEST_F(MediaTest, TilingDrawsOneRowUpToTheRightEdge) {
  Ref<Picture> canvas = New<Picture>(250, 40);
  canvas->Image().fill(Qt::black);
  TileWindowWithPic(canvas->Graphics(), Marked(100, 10));
  const QImage& image = canvas->Image();
  for (int x : {0, 100, 200}) EXPECT_EQ(image.pixelColor(x, 5), QColor(Qt::red)) << x;
  EXPECT_EQ(image.pixelColor(249, 5), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(50, 20), QColor(Qt::black));  // below the row
  TileWindowWithPic(nullptr, Marked(100, 10));
  TileWindowWithPic(canvas->Graphics(), nullptr);
}

// Neither a missing folder nor an empty one plays a sound. Once the file exists, exactly one
// request goes to the shell, carrying its full path.
TEST_F(MediaTest, SoundsPlayOnlyWhenTheirFileIsThere) {
  PlaySoundFile("valid");
  std::filesystem::create_directories(UserDataDir() / "sounds");
  PlaySoundFile("valid");
  EXPECT_TRUE(shell.sounds.empty());
  WriteBytes(UserDataDir() / "sounds" / "valid", "RIFF");
  PlaySoundFile("valid");
  EXPECT_EQ(shell.sounds, (std::vector<String>{(UserDataDir() / "sounds" / "valid").string()}));
}

// The empty string leaves every pixel unchanged, while "Text" changes some.
TEST_F(MediaTest, EmptyTextDrawsNothing) {
  Ref<Picture> canvas = New<Picture>(80, 30);
  canvas->Image().fill(Qt::white);
  const QImage before = canvas->Image().copy();
  DrawString2(canvas->Graphics(), "", 5, 20);
  EXPECT_EQ(canvas->Image(), before);
  DrawString2(canvas->Graphics(), "Text", 5, 20);
  EXPECT_NE(canvas->Image(), before);
}

// kMemoryChecksPassAtStart was read during static initialisation, before SetUp set
// MemoryChecksPass to false.
TEST_F(MediaTest, OnThisSystemMemoryChecksPassAndTheMenuItemsStay) {
  EXPECT_TRUE(kMemoryChecksPassAtStart);
  EXPECT_FALSE(SystemMenuHoldsQuitAndPrefs);
  EXPECT_TRUE(ColourSourceByDefault);
}

}  // namespace
}  // namespace apptest
