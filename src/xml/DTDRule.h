// DTDRule: the base of every declaration of a parsed DTD. The DTD engine derives its
// element, attribute-list and notation rules from it; entity declarations are DTDEntity.
#pragma once

#include "platform/runtime/Array.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/SmallBlocks.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/FastString.h"
#include "platform/bytes/Tessel.h"
#include "xml/Verdict.h"

class MarkupNode;

// A DTD makes thousands of declarations: they come from SmallBlocks.
class DTDRule : public RefObject, public SmallBlocks::Pooled {
 public:
  DTDRule() = default;
  ~DTDRule() override = default;

  // The declaration's content; for an entity its replacement text.
  Tessel Data;
  // The declared name.
  Tessel Name;

  // Checks element against the rule; nil when it follows it (the base always answers nil).
  virtual VerdictRef FollowsRule(const Ref<MarkupNode>& element);
  // Initialise; Name := the first word of text ("No name existed." is recorded as the
  // pending DTD error when there is none); then DTDAfterNameParse with the rest.
  virtual void Constructor(const Tessel& text);
  virtual void Optimise() {}
  virtual Boolean IsTextHolder() { return false; }
  // Which of the engine's rule classes the rule is (a class derived from one of them is one
  // too), told without a dynamic_cast: RuleAs below.
  enum class Kind : unsigned char { kOther, kText, kElement, kAttributes, kAllowedAttributes, kNotation, kEntity,
                                    kCollection };
  virtual Kind RuleKind() const { return Kind::kOther; }
  // Initialise only.
  virtual void Constructor();
  // True when some entry equals Name byte for byte (tried from the last).
  virtual Boolean NameArrayMatch(const Array<Tessel>& names);
  // Appends the declaration as DTD text; the base appends Data.
  virtual void FSRender(FastString& out);

 protected:
  // Events.
  virtual void Initialise() {}
  // text is the declaration's text, afterName the position right after the name.
  virtual void DTDAfterNameParse(const Tessel& text, Integer afterName) {
    (void)text;
    (void)afterName;
  }
};

using DTDRuleRef = Ref<DTDRule>;

// rule as a T, one of the engine's rule classes (its kRuleKind); nil when it is another kind.
template <class T>
T* RuleAs(const DTDRule* rule) noexcept {
  return rule && rule->RuleKind() == T::kRuleKind ? static_cast<T*>(const_cast<DTDRule*>(rule)) : nullptr;
}
template <class T>
Ref<T> RuleAs(const DTDRuleRef& rule) noexcept {
  return Ref<T>(RuleAs<T>(rule.Get()));
}
