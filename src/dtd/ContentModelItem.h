// ContentModelItem: the leaf particle of a content model: one element name, or the text
// item "#PCDATA". An item consumes exactly one child per call; repetition and skipping
// are the calling group's.
#pragma once

#include <string_view>

#include "dtd/ContentModel.h"
#include "dtd/DTDNodeTests.h"

class ContentModelItem : public ContentModel {
 public:
  // The element name; empty for the text item.
  Tessel Name;
  // The item is "#PCDATA".
  Boolean IsText = false;

  // Name := name; "#PCDATA" (byte for byte) makes the text item.
  void SetName(std::string_view name);

  Boolean FollowsRule(const Ref<MarkupNode>& el, Integer last, Integer& pos,
                      const VerdictRef& err) override;
  void FSRender(FastString& fs) override;
  Boolean EleIsAllowedAtAll(const Tessel& name) override;
  Boolean HoldsText() override { return IsText; }
  using ContentModel::AsItem;
  ContentModelItem* AsItem() noexcept override { return this; }
  // Whether node is an element of this item's name (the names are compared before the
  // node's class, which most children fail on).
  bool Matches(Node* node) const {
    const Tessel& text = node->Text;
    if (text.IsNil() || Name.IsNil()) return false;
    const std::string_view name = text.View();
    return !name.empty() && name == Name.View() && DTDNodeTests::AsElement(node) != nullptr;
  }
};

using ContentModelItemRef = Ref<ContentModelItem>;
