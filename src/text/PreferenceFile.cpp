#include "text/PreferenceFile.h"

#include "xml/TextNode.h"

namespace PreferenceFile {

namespace {

// Whether an element holds elements, as a root holds its keys (a key holds a value).
bool HoldsKeys(const MarkupNode& e) {
  for (Integer i = 0; i <= e.UboundChild(); ++i)
    if (const MarkupNodeRef child = e.XMLChild(i); child && child->IsNormal()) return true;
  return false;
}

}  // namespace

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
  // The root is the first element when it has the root's name. After elements of other
  // names it is the first element of that name that holds keys: elements put before the root
  // by hand. Without one, the file is of the older layout, where every element is a key (one
  // of the root's name too, holding its value).
  Integer at = 0;
  if (!document->XMLChild(0)->Name().Equals(Tessel(kRootName))) {
    at = -1;
    for (Integer i = 1; i <= document->UboundChild() && at < 0; ++i)
      if (const MarkupNodeRef e = document->XMLChild(i); e->Name().Equals(Tessel(kRootName)) && HoldsKeys(*e))
        at = i;
    if (at < 0) return whole;
  }
  // The keys are the root's. An element before or after it (a second root, a key put outside
  // the root) is not read, and must not come back inside the root the file is written with.
  if (document->UboundChild() > 0) whole = false;
  for (Integer i = document->UboundChild(); i >= 0; --i) {
    if (i == at) continue;
    const NodeRef other = document->Children()[i];
    other->Dispose();
  }
  const MarkupNodeRef root = document->XMLChild(0);
  if (root->UboundChild() >= 0)
    root->ReplaceWithMyChildren();
  else
    document->DeleteProgeny();
  return whole;
}

}  // namespace PreferenceFile
