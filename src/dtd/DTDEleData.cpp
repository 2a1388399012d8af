/*
 * Reads a particle's occurrence mark from the declaration text once, stores it as its byte code,
 * and renders it back.
 */
#include "dtd/DTDEleData.h"

#include "platform/bytes/TesselCharSet.h"
#include "xml/DTDModule.h"

namespace {
// What may end the search for a particle's mark: a closing bracket, a connector or a mark.
const TesselCharSet& MarkStops() {
  static const TesselCharSet set("),|?+*");
  return set;
}
}  // namespace

void DTDEleData::ParseExistsType(const Tessel& data, Integer pos) {
  if (ExistsType != kMarkUnread) return;
  // The first stop byte from pos decides: only ?, + or * counts as a mark, so a bracket, a
  // connector or no stop at all (p is 0) means once; for example, "a, b" gives kMarkOnce.
  const Integer p = data.InCharSet(pos, kToEnd, MarkStops());
  const Integer c = p > 0 ? data.ByteValue(p) : 0;
  if (c != '?' && c != '+' && c != '*') {
    ExistsType = kMarkOnce;
  } else {
    ExistsType = c;
    if (data.InWhite(pos, p) > 0)
      DTDModule::MakeNewVirtualException("No white space allowed between an item and it's modifier.");
  }
  if (BadExistsType())
    DTDModule::MakeNewVirtualException("<!ELEMENT> 's containing PCDATA must have a modifier of '*'");
}

Boolean DTDEleData::FollowsRule(const Ref<XML_Element>& el, Integer last, Integer& pos,
                                const XMLParseExceptionRef& err) {
  (void)el;
  (void)last;
  (void)pos;
  (void)err;
  return false;
}

void DTDEleData::FSRenderExistsType(FastString& fs) {
  // Only real marks are written; once, and any value below 1, add nothing.
  if (ExistsType != kMarkOnce && ExistsType >= 1) fs.AppendByte(ExistsType);
}

Boolean DTDEleData::IsAZero() { return MarkAllowsNone(); }
