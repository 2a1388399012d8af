/*
 * Leaf-particle matching and rendering: FollowsRule consumes one child of el at pos when it is
 * text (for the text item) or an element of Name, and advances pos; on a mismatch it may attach to
 * err a reason that explains what was wrong.
 */
#include "dtd/ContentModelItem.h"

#include "dtd/DtdEngine.h"
#include "dtd/DTDNodeTests.h"
#include "xml/TextNode.h"
#include "xml/XmlText.h"
#include "xml/MarkupNode.h"

void ContentModelItem::SetName(std::string_view name) {
  IsText = name == "#PCDATA";
  Name = IsText ? Tessel::New() : Tessel(name);
}

Boolean ContentModelItem::FollowsRule(const Ref<MarkupNode>& el, Integer last, Integer& pos,
                                    const VerdictRef& err) {
  // No child is left at pos: a plain false, so the calling group decides whether the item's
  // absence is allowed.
  if (last < pos) return false;
  Node* node = el->Child[pos].Get();
  if (IsText ? DTDNodeTests::IsText(node) : Matches(node)) {
    pos = DTDNodeTests::NextCounting(*el, pos + 1);
    return true;
  }
  // Without reason mode, or when the mark lets the item be absent, the mismatch gets no reason.
  if (!Dtd::DTDVldAnswerReasonMode || MarkAllowsNone()) return false;

  Tessel reason;
  if (IsText) {
    reason = " *There was an error in XML Engine that expected a text node to exist. Please report this*";
  } else if (Exists(node->Text) && node->Text.CompareIgnoringCase(Name) == 0) {
    reason = " didn't contain the element '" + Name +
             "', which it should have done. You have probably got the case mixed up, because there was an "
             "element '" +
             node->Text + "'. DTD is case-sensitive.";
  } else if (el->ElementGet(Name)) {
    reason = " contained the element '" + Name + "' at the wrong position.";
  } else {
    reason = " didn't contain the element '" + Name + "', which it should have done.";
  }
  err->ObjMsgSet(reason, Ref<RefObject>(this));
  return false;
}

void ContentModelItem::FSRender(FastString& fs) {
  if (IsText) {
    fs.AppendData("#PCDATA");
    return;
  }
  fs.AppendData(Name);
  FSRenderExistsType(fs);
}

Boolean ContentModelItem::EleIsAllowedAtAll(const Tessel& name) { return !IsText && Name.Equals(name); }
