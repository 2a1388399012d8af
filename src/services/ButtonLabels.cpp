#include "services/ButtonLabels.h"

namespace ButtonLabels {

String ButtonFont = "Geneva";
Integer ButtonFontSize = 10;

}  // namespace ButtonLabels
