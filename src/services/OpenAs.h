// How a file is to open. kDocument: in a document window. kHolder: a holder file of the
// Holders folder in a holder window; the program opens any other file as a document.
#pragma once

enum class OpenAs { kDocument, kHolder };
