#include "text/PreferenceFile.h"

namespace PreferenceFile {

void UnwrapRoot(const MarkupNodeRef& document) {
  if (!document) return;
  // Only elements hold keys. What else stands at the top level (an XML declaration, a
  // document type declaration, comments, processing instructions, as a file written by hand
  // has them) is no key, and could not stand inside the root the file is written with: it
  // goes.
  for (Integer i = document->UboundChild(); i >= 0; --i) {
    const MarkupNodeRef element = document->XMLChild(i);
    if (element && element->IsNormal()) continue;
    const NodeRef other = document->Children()[i];
    other->Dispose();
  }
  if (document->UboundChild() != 0) return;
  const MarkupNodeRef root = document->XMLChild(0);
  if (!root || !root->Name().Equals(Tessel(kRootName))) return;
  if (root->UboundChild() >= 0)
    root->ReplaceWithMyChildren();
  else
    document->DeleteProgeny();
}

}  // namespace PreferenceFile
