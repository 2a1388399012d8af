// The desktop theme's sounds of push buttons and drags, by their four-character codes:
// 'btnp' a press, 'btnr' a release, 'btne' the pointer entering a button, 'btnx' leaving
// it, and the dragging sound while rows are dragged. Quiet where the desktop has no such
// sound.
#pragma once

#include "platform/runtime/Types.h"
#include "platform/desktop/ThemeSounds.h"

namespace Controls {

constexpr UInt32 kSoundPress = ThemeSounds::FourCharCode("btnp");
constexpr UInt32 kSoundRelease = ThemeSounds::FourCharCode("btnr");
constexpr UInt32 kSoundEnter = ThemeSounds::FourCharCode("btne");
constexpr UInt32 kSoundExit = ThemeSounds::FourCharCode("btnx");
constexpr UInt32 kSoundDrag = ThemeSounds::FourCharCode("drag");

// kind: a four-character code packed big-endian into 32 bits.
void PlayThemeSound(UInt32 kind);
// The dragging sound, from the start of a drag of rows to the release that ends it.
void StartDragSound();
void EndDragSound();

}  // namespace Controls
