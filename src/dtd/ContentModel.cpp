#include "dtd/ContentModel.h"

#include "platform/bytes/ByteSet.h"
#include "xml/Dtd.h"

namespace {
// What may end the search for a particle's mark: a closing bracket, a connector or a mark.
const ByteSet& MarkStops() {
  static const ByteSet set("),|?+*");
  return set;
}
}  // namespace

void ContentModel::ParseExistsType(const Tessel& data, Integer pos) {
  if (ExistsType != kMarkUnread) return;
  const Integer p = data.InCharSet(pos, kToEnd, MarkStops());
  const Integer c = p > 0 ? data.ByteValue(p) : 0;
  if (c != '?' && c != '+' && c != '*') {
    ExistsType = kMarkOnce;
  } else {
    ExistsType = c;
    if (data.InWhite(pos, p) > 0)
      Dtd::MakeNewVirtualException("No white space allowed between an item and it's modifier.");
  }
  if (BadExistsType())
    Dtd::MakeNewVirtualException("<!ELEMENT> 's containing PCDATA must have a modifier of '*'");
}

Boolean ContentModel::FollowsRule(const Ref<MarkupNode>& el, Integer last, Integer& pos,
                                const VerdictRef& err) {
  (void)el;
  (void)last;
  (void)pos;
  (void)err;
  return false;
}

void ContentModel::FSRenderExistsType(FastString& fs) {
  if (ExistsType != kMarkOnce && ExistsType >= 1) fs.AppendByte(ExistsType);
}

Boolean ContentModel::IsAZero() { return MarkAllowsNone(); }
