// ContentModelGroup: one bracketed group of a content model: particles joined by one
// connector ("," a sequence, "|" a choice) with an occurrence mark of its own. The element
// declaration builds the groups bracket by bracket (AppendItem, SetConnector,
// NewSubGroup, AfterParse), optimises the model once, and from then on the groups are
// only read: matched against an element's children, and rendered as DTD text.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "dtd/ContentModel.h"
#include "dtd/DtdEngine.h"
#include "dtd/DTDNameTable.h"
#include "platform/runtime/Array.h"

// Connectors, as the character codes held in SubGroupConnectors.
inline constexpr Integer kConnectorNone = 0;
inline constexpr Integer kConnectorSequence = 44;  // ","
inline constexpr Integer kConnectorChoice = 124;   // "|"

class ContentModelItem;
class Node;

class ContentModelGroup : public ContentModel {
 public:
  ContentModelGroup() = default;
  // Nested groups are released one after the other, not by recursion, so a deep model
  // cannot exhaust the stack while it is torn down.
  ~ContentModelGroup() override;

  Integer SubGroupConnectors = kConnectorNone;
  // The particles in the order of the declaration text.
  Array<ContentModelRef> SubGroups;
  // Highest index of SubGroups; -1 without particles.
  Integer UboundSubGroups = -1;
  // The group holds a "#PCDATA" item without a mark.
  Boolean IsMixed = false;

  // ---- Particle operations ----
  Boolean FollowsRule(const Ref<MarkupNode>& el, Integer last, Integer& pos,
                      const VerdictRef& err) override;
  // Collapses nested one-particle groups, bottom-up; the group never replaces itself.
  void Optimise() override;
  // Makes the group empty.
  void Constructor() override;
  void FSRender(FastString& fs) override;
  ContentModelRef OptChild() override;
  Boolean BadExistsType() override;
  Boolean EleIsAllowedAtAll(const Tessel& name) override;
  Boolean IsAZero() override;
  Boolean HoldsText() override;
  using ContentModel::AsGroup;
  ContentModelGroup* AsGroup() noexcept override { return this; }

  // ---- Building ----
  // One segment of the bracket between connectors, untrimmed.
  virtual void AppendItem(std::string_view text);
  // A new empty group for a "(" met inside this bracket.
  virtual Ref<ContentModelGroup> NewSubGroup();
  // Checks the finished group; a one-particle group becomes a choice.
  virtual void AfterParse();
  virtual void SetConnector(Integer c);

  // ---- Matching ----
  // Matches el's children against this model (called on the root group): nil when they
  // conform, else the error whose Reason the element declaration completes.
  virtual VerdictRef FollowsRuleMain(const Ref<MarkupNode>& el);
  // Hands a reason that one of the particles wrote over to obj (nil: withdraws it).
  virtual void VldErrReplaceChildrenWith(const VerdictRef& err, const Ref<RefObject>& obj);
  // Whether the group takes its children in any number and order, each fitting one of
  // its items: a choice around one starred item, or around a starred choice of items
  // (how mixed content and "(a | b)*" are built). items := those items.
  bool AnyOrderItems(std::vector<const ContentModelItem*>& items) const;

  // ---- Rendering ----
  virtual Boolean NeedsBracket();
  // Whether FSRender writes the group inside one outer pair of brackets with nothing
  // after it; fs is left as found.
  virtual Boolean FullyBracketed(FastString& fs);

 private:
  // The quick pass's view of the group, derived once per validation
  // (Dtd::CheckEpoch).
  // - A choice whose particles are all items that occur at most once: a child fits when
  //   its name is one of theirs, or when it is text and one of them is "#PCDATA".
  // - A main group that takes its children in any number and order (a choice around one
  //   starred item, or around a starred choice of items): the children conform when each
  //   one that counts fits one of those items in the same way.
  // Items as a set: a child fits one of them when it is an element of one of their names,
  // or text while one of them is "#PCDATA".
  struct ItemSet {
    bool text = false;
    DTDNameTable names;
    void Clear();
    void Add(const ContentModelItem& item);
    bool Fits(Node* node);
  };
  struct QuickChoice {
    std::uint64_t epoch = 0;
    bool usable = false;
    bool zero = false;  // an item may be absent
    ItemSet items;
    bool anyOrder = false;
    ItemSet anyOrderItems;
  };
  // Whether every child of el that counts fits the items of an any-order main group.
  bool AllFitAnyOrder(const MarkupNode& el, Integer last, QuickChoice& q);
  QuickChoice& Quick() { return pQuick.epoch == Dtd::CheckEpoch ? pQuick : RebuildQuick(); }
  QuickChoice& RebuildQuick();
  QuickChoice pQuick;
};

using ContentModelGroupRef = Ref<ContentModelGroup>;
