/*
 * Forwards control sounds to the desktop theme; dragging plays kSoundDrag.
 */
#include "widgets/Controls.h"

namespace Controls {

void PlayThemeSound(UInt32 kind) { ThemeSounds::PlayThemeSound(kind); }

void StartDragSound() { ThemeSounds::BeginThemeDragSound(kSoundDrag); }

void EndDragSound() { ThemeSounds::EndThemeDragSound(); }

}  // namespace Controls
