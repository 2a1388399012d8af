/*
 * Start-up defaults for picture-button labels: the small UI font at size 10.
 */
#include "services/ButtonLabels.h"

#include "platform/gui/Fonts.h"

namespace ButtonLabels {

String ButtonFont = kSmallUiFont;
Integer ButtonFontSize = 10;

}  // namespace ButtonLabels
