// The desktop theme's short sounds for button presses and drags. A sound is
// named by a four-character code ('btnp' press, 'btnr' release, 'btne' the
// pointer entering a button, 'btnx' leaving it, 'drag' dragging) packed
// big-endian into 32 bits. A sound plays when the shipped sounds folder holds
// "<code>.wav" and the desktop has a sound player; otherwise it is quiet.
#pragma once

#include <functional>

#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

namespace ThemeSounds {

constexpr UInt32 FourCharCode(const char (&code)[5]) {
  return (static_cast<UInt32>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<UInt32>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<UInt32>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<UInt32>(static_cast<unsigned char>(code[3]));
}
// The four characters of a code.
String CodeText(UInt32 kind);

void PlayThemeSound(UInt32 kind);
// Plays a sound file with the desktop's sound player, without waiting; quiet when
// the file or a player is missing.
void PlaySoundFile(const Ref<FileRef>& file);
void BeginThemeDragSound(UInt32 kind);
void EndThemeDragSound();

// Replaces the playing (nullptr restores it), for tests: receives "play",
// "begin drag" or "end drag" and the code's text, or "play file" and the file's path.
void SetSoundHook(std::function<void(const String& request, const String& code)> hook);

}  // namespace ThemeSounds
