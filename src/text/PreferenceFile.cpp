#include "text/PreferenceFile.h"

#include "xml/TextNode.h"

namespace PreferenceFile {

Boolean UnwrapRoot(const MarkupNodeRef& document) {
  if (!document) return true;
  // Only elements hold keys. What else stands at the top level (an XML declaration, a
  // document type declaration, comments, processing instructions, as a file written by hand
  // has them) is no key, and could not stand inside the root the file is written with: it
  // goes. Text there (or a CDATA section) is no key either, but it is more than a file of
  // keys holds: the file is not read whole.
  Boolean whole = true;
  for (Integer i = document->UboundChild(); i >= 0; --i) {
    const MarkupNodeRef element = document->XMLChild(i);
    if (element && element->IsNormal()) continue;
    const NodeRef other = document->Children()[i];
    if (const TextNode* text = other->AsTextNode(); text && !text->IsExComment() && !text->IsDTDIgnorable())
      whole = false;
    other->Dispose();
  }
  if (document->UboundChild() < 0) return whole;
  const MarkupNodeRef root = document->XMLChild(0);
  // A first element of another name is a file of the older layout: every element is a key.
  if (!root->Name().Equals(Tessel(kRootName))) return whole;
  // The keys are the first root's. An element after it (a second root, a key put after the
  // root's end) is not read, and must not come back inside the root the file is written with.
  if (document->UboundChild() > 0) whole = false;
  for (Integer i = document->UboundChild(); i >= 1; --i) {
    const NodeRef after = document->Children()[i];
    after->Dispose();
  }
  if (root->UboundChild() >= 0)
    root->ReplaceWithMyChildren();
  else
    document->DeleteProgeny();
  return whole;
}

}  // namespace PreferenceFile
