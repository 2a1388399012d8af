// The system's XML catalogs (/etc/xml/catalog, or the space-separated list of files in
// the environment variable XML_CATALOG_FILES), as the distribution's DTD packages fill
// them. Catalog files (OASIS XML Catalogs: public, system, rewriteSystem, systemSuffix,
// delegatePublic, delegateSystem, nextCatalog and group entries, xml:base, prefer, and the
// general entities of the file's internal subset in attribute values; in UTF-8 unless a
// mark or the declaration names another encoding) are read by the program's own parser
// through a reader of local regular files only: a catalog named by an
// "http:" URL (a delegate or nextCatalog entry) is never fetched, a FIFO is never opened for
// blocking reads, and a missing, unreadable, malformed or looping catalog is passed over
// silently. What a catalog answers is used only when it is a local regular file.
#pragma once

#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

namespace SystemCatalog {

// The readable regular file the catalogs give for the external identifier (either part may
// be empty), resolved as OASIS XML Catalogs say: catalog after catalog (the files listed,
// each followed by its next catalogs), each one's system-identifier entries before its
// public-identifier entries, those under prefer="system" left out when a system identifier
// is given, and a delegation that finds nothing ending the look-up. Nil when the answer is
// no such file; when it names a local path that cannot be used (missing, a folder,
// unreadable), offered is set to it.
Ref<FileRef> Resolve(const String& publicId, const String& systemId, String* offered = nullptr);

}  // namespace SystemCatalog
