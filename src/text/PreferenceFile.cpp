#include "text/PreferenceFile.h"

namespace PreferenceFile {

void UnwrapRoot(const MarkupNodeRef& document) {
  if (!document || document->UboundChild() != 0) return;
  const MarkupNodeRef root = document->XMLChild(0);
  if (!root || !root->Name().Equals(Tessel(kRootName))) return;
  if (root->UboundChild() >= 0)
    root->ReplaceWithMyChildren();
  else
    document->DeleteProgeny();
}

}  // namespace PreferenceFile
