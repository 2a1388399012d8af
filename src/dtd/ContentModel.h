// ContentModel: a particle of an element declaration's content model, the common base of
// items (ContentModelItem) and bracketed groups (ContentModelGroup). It holds the occurrence
// mark, reads it from DTD text and writes it back.
//
// The matching protocol shared by every particle: el is the element whose children are
// matched, last the highest child index that may be consumed, pos the index of the next
// child to match (always on a child that counts for validation, or past last). A particle
// answers true when it matched at pos and leaves pos on the first counting child after
// what it consumed; on no match pos is unchanged. err collects the reason of a failure,
// written only in the detailed pass (Dtd::DTDVldAnswerReasonMode).
#pragma once

#include <string_view>

#include "platform/runtime/Ref.h"
#include "platform/runtime/SmallBlocks.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/FastString.h"
#include "platform/bytes/Tessel.h"
#include "xml/Verdict.h"

class MarkupNode;
class ContentModelGroup;
class ContentModelItem;

// Occurrence marks, as the character codes held in ExistsType.
inline constexpr Integer kMarkUnread = 0;
inline constexpr Integer kMarkOnce = 32;        // no mark
inline constexpr Integer kMarkOptional = 63;    // "?"
inline constexpr Integer kMarkOneOrMore = 43;   // "+"
inline constexpr Integer kMarkZeroOrMore = 42;  // "*"

// A content model makes a particle per name and bracket: they come from SmallBlocks.
class ContentModel : public RefObject, public SmallBlocks::Pooled {
 public:
  // The occurrence mark: kMarkUnread until read, then one of the marks above.
  Integer ExistsType = kMarkUnread;

  // Reads the mark that follows a particle, from pos (from 1) in data; a mark is read once.
  virtual void ParseExistsType(std::string_view data, Integer pos);
  // The particle protocol (see above); the base never matches.
  virtual Boolean FollowsRule(const Ref<MarkupNode>& el, Integer last, Integer& pos,
                              const VerdictRef& err);
  virtual void Optimise() {}
  virtual void Constructor() {}
  virtual void FSRender(FastString& fs) { (void)fs; }
  // Appends the mark byte; nothing for a mark of exactly once or one not read.
  virtual void FSRenderExistsType(FastString& fs);
  // What a group collapses to when optimised; only groups are asked.
  virtual Ref<ContentModel> OptChild() { return nullptr; }
  // Asked right after the mark is read; True: the mark is not allowed here.
  virtual Boolean BadExistsType() { return false; }
  // May an element of that name stand anywhere in the particle.
  virtual Boolean EleIsAllowedAtAll(const Tessel& name) {
    (void)name;
    return false;
  }
  // The particle may match no child at all.
  virtual Boolean IsAZero();
  // The particle holds a "#PCDATA" item.
  virtual Boolean HoldsText() { return false; }
  // The particle as a group or as an item, or null: the two kinds without a type look-up.
  virtual ContentModelGroup* AsGroup() noexcept { return nullptr; }
  const ContentModelGroup* AsGroup() const noexcept { return const_cast<ContentModel*>(this)->AsGroup(); }
  virtual ContentModelItem* AsItem() noexcept { return nullptr; }
  const ContentModelItem* AsItem() const noexcept { return const_cast<ContentModel*>(this)->AsItem(); }

 protected:
  // The mark allows no occurrence ("?" or "*").
  Boolean MarkAllowsNone() const { return ExistsType == kMarkOptional || ExistsType == kMarkZeroOrMore; }
  Boolean MarkRepeats() const { return ExistsType == kMarkOneOrMore || ExistsType == kMarkZeroOrMore; }
};

using ContentModelRef = Ref<ContentModel>;
