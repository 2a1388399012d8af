#include "xml/XML_Constants.h"

namespace XML_Constants {

XMLGlobalRef XMLGlobals;
Ref<TesselScanner> XMLLineScanner;

XMLGlobalRef CreateXMLGlobals() {
  if (!XMLGlobals) {
    XMLGlobalRef globals = New<XMLGlobal>();
    globals->Constructor();
    XMLGlobals = globals;
  }
  return XMLGlobals;
}

}  // namespace XML_Constants
