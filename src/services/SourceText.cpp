/*
 * Source-view helpers: the indent string and indent byte taken from the settings, byte ranges
 * turned into character ranges, and a parsed document node unwrapped to its one child.
 */
#include "services/SourceText.h"

#include "services/Settings.h"

namespace SourceText {

String MakeSpacesAsTab() {
  return Settings::SourceViewIndent > 0 ? String(static_cast<std::size_t>(Settings::SourceViewIndent), ' ')
                                        : String();
}

Integer XIndentC() { return Settings::SourceIndentIsTab ? 9 : 32; }

void ByteToU8Pos(const Tessel& text, Integer& start, Integer& length) {
  length = text.ScanMid_ByteToUTF8(start, length);
  start = text.Scan_ByteToUTF8(start);
}

NodeRef RaiseXML(const MarkupNodeRef& x) {
  if (!x) return nullptr;
  if (!x->IsRoot()) return x;
  // UboundChild is the last child index: -1 means no child, 0 exactly one.
  const Integer last = x->UboundChild();
  if (last < 0) return nullptr;
  if (last > 0) return x;
  NodeRef child = x->Child[0];
  child->LeaveParent();
  return child;
}

}  // namespace SourceText
