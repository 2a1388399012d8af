/*
 * Reads and writes a particle's occurrence mark; the base FollowsRule never matches.
 * ParseExistsType scans from the particle to the first closing bracket, connector or mark. Only a
 * mark byte becomes ExistsType; anything else, including the end of data, means exactly once.
 */
#include "dtd/ContentModel.h"

#include "dtd/DTDBytes.h"
#include "xml/Dtd.h"

namespace {
// What may end the search for a particle's mark: a closing bracket, a connector or a mark.
constexpr ByteFlags kMarkStops("),|?+*");
}  // namespace

void ContentModel::ParseExistsType(std::string_view data, Integer pos) {
  if (ExistsType != kMarkUnread) return;
  // pos counts from 1: pos 3 starts the scan at index 2.
  const std::size_t from = pos < 1 ? 0 : static_cast<std::size_t>(pos - 1);
  const std::size_t p = from < data.size() ? DTDBytes::Find(data, kMarkStops, from) : std::string_view::npos;
  const char c = p != std::string_view::npos ? data[p] : '\0';
  if (c != '?' && c != '+' && c != '*') {
    ExistsType = kMarkOnce;
  } else {
    ExistsType = c;
    // White space before the mark is recorded, but the mark is still kept.
    if (DTDBytes::HasWhite(data.substr(from, p - from)))
      Dtd::MakeNewVirtualException("No white space allowed between an item and it's modifier.");
  }
  // A group may rewrite the mark here: mixed content without a mark becomes "*".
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
  // ExistsType >= 1 skips a mark that was never read.
  if (ExistsType != kMarkOnce && ExistsType >= 1) fs.AppendByte(ExistsType);
}

Boolean ContentModel::IsAZero() { return MarkAllowsNone(); }
