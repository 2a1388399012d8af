/*
 * Makes the shared escape tables on first call and keeps them, with the line scanner, as globals.
 */
#include "xml/XML_Constants.h"

namespace XML_Constants {

XmlTablesRef TheXmlTables;
Ref<TesselScanner> XMLLineScanner;

XmlTablesRef CreateTheXmlTables() {
  if (!TheXmlTables) {
    XmlTablesRef globals = New<XmlTables>();
    globals->Constructor();
    TheXmlTables = globals;
  }
  return TheXmlTables;
}

}  // namespace XML_Constants
