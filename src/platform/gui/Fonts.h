// The installed fonts, in the order the desktop's font database lists them.
#pragma once

#include "platform/runtime/Types.h"

Integer FontCount();
// The name of font i (0-based); empty outside 0..FontCount() - 1.
String Font(Integer i);
// The desktop's monospace font (its family name) and its usual size, in the pixels the
// program's text sizes count.
String SystemFixedFontName();
Integer SystemFixedFontSize();
// Whether the font choosers can show the font: an installed family, or "System".
bool FontAvailable(const String& name);

// The font the tool windows ask for their small labels, check boxes and buttons. Where no
// family of that name is installed it is drawn in the desktop's font at the size asked for.
inline constexpr const char* kSmallUiFont = "Geneva";
