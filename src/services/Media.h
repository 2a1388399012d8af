// Routines for pictures, sounds, drawing and a short pause.
#pragma once

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class Graphics;
class Picture;

namespace Media {

// The picture in the file of that name in the "pictures" folder; nil when the folder or
// the file is missing, or the file is no picture. Read afresh on every call.
Ref<Picture> GetPicFromFile(const String& name);
// Draws pic at full size along the top edge of g at x = 0, w, 2w, ... while x is not
// beyond g's width (one row). A picture of width 0 or less is drawn once, at 0.
void TileWindowWithPic(const Ref<Graphics>& g, const Ref<Picture>& pic);
// Plays the sound file of that name (or that name with ".wav") in the "sounds" folder;
// silently nothing when the folder or the file is missing.
void PlaySoundFile(const String& name);
// Draws text at (x, y) in g's current font, size and colour, unwrapped; empty text draws
// nothing.
void DrawString2(const Ref<Graphics>& g, const String& text, Integer x, Integer y);

}  // namespace Media
