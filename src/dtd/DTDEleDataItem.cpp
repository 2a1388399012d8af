/*
 * Leaf particle built from a raw segment of the declaration: Constructor trims it and recognises
 * the text item, FollowsRule consumes one matching child or writes a reason to err, and FSRender
 * writes the name followed by its mark.
 */
#include "dtd/DTDEleDataItem.h"

#include "dtd/DTDModuleEngine.h"
#include "dtd/DTDNodeTests.h"
#include "xml/XMLText.h"
#include "xml/XML_Commands.h"
#include "xml/XML_Element.h"

void DTDEleDataItem::Constructor(const Tessel& text) {
  // Trimming first lets a segment such as " #PCDATA " still become the text item, whose Name is
  // then replaced.
  Name = XML_Commands::XMLTrimWhiteSpace(text);
  IsText = Name.Equals("#PCDATA");
  if (IsText) Name = Tessel::New();
}

Boolean DTDEleDataItem::FollowsRule(const Ref<XML_Element>& el, Integer last, Integer& pos,
                                    const XMLParseExceptionRef& err) {
  if (last < pos) return false;
  TreeVar* node = el->Child[pos].Get();
  if (IsText ? DTDNodeTests::IsText(node) : Matches(node)) {
    // pos moves to the position NextCounting gives from pos + 1, which is where the next particle
    // starts.
    pos = DTDNodeTests::NextCounting(*el, pos + 1);
    return true;
  }
  if (!DTDModule::DTDVldAnswerReasonMode || MarkAllowsNone()) return false;

  Tessel reason;
  if (IsText) {
    reason = " *There was an error in XML Engine that expected a text node to exist. Please report this*";
  } else if (Exists(node->Text) && node->Text.Operator_Compare(Name) == 0) {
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

void DTDEleDataItem::FSRender(FastString& fs) {
  if (IsText) {
    fs.AppendData("#PCDATA");
    return;
  }
  fs.AppendData(Name);
  FSRenderExistsType(fs);
}

Boolean DTDEleDataItem::EleIsAllowedAtAll(const Tessel& name) { return !IsText && Name.Equals(name); }
