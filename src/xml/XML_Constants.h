// XML_Constants: the two objects shared by every user of the XML layer.
#pragma once

#include "platform/runtime/Ref.h"
#include "platform/bytes/TesselScanner.h"
#include "xml/XmlTables.h"

namespace XML_Constants {

// The escape tables and character sets; nil until start-up makes them.
extern XmlTablesRef TheXmlTables;
// The line-end scanner (keys LF, CR and CR LF, each answering itself). One scan at a time
// uses it, from setting its Data to its end; a scan never spans a yield.
extern Ref<TesselScanner> XMLLineScanner;

// Start-up: makes the single XmlTables, runs its Constructor and stores it in TheXmlTables.
// Once it exists it is never replaced; the existing instance is answered.
XmlTablesRef CreateTheXmlTables();

}  // namespace XML_Constants
