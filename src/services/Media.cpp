/*
 * Small drawing and sound helpers that read their files from the application's "pictures" and
 * "sounds" data folders.
 */
#include "services/Media.h"

#include "services/AppDataFolders.h"
#include "services/AppShellHost.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Picture.h"

namespace Media {

Ref<Picture> GetPicFromFile(const String& name) {
  Ref<FileRef> file = AppDataFolders::ExistingFile("pictures", name);
  return file ? Picture::Open(file->NativePath()) : nullptr;
}

void TileWindowWithPic(const Ref<Graphics>& g, const Ref<Picture>& pic) {
  if (!g || !pic) return;
  const Integer step = pic->Width();
  // A non-positive width would never advance x, so such a picture is drawn once instead of
  // looping.
  if (step <= 0) {
    g->DrawPicture(pic, 0, 0);
    return;
  }
  for (Integer x = 0; x <= g->Width(); x += step) g->DrawPicture(pic, x, 0);
}

void PlaySoundFile(const String& name) {
  // The shipped sounds are WAV files named with their extension.
  Ref<FileRef> file = AppDataFolders::ExistingFile("sounds", name);
  // The exact name is tried first, so a name that already ends in ".wav" still finds its file.
  if (!file) file = AppDataFolders::ExistingFile("sounds", name + ".wav");
  if (file) CurrentAppShellHost().PlaySound(file);
}

void DrawString2(const Ref<Graphics>& g, const String& text, Integer x, Integer y) {
  if (text.empty()) return;
  g->DrawString(text, x, y, 0, false);
}

}  // namespace Media
