// DTDManager: placeholders for the DTD text parser, DOCTYPE extraction, rendering, the
// validation walk and entity expansion, which are not built yet. Each answers an error
// (never none, which callers read as success or as valid) or an empty text.
#include "dtd/DTDManager.h"
#include "xml/XMLIntegerArray.h"
#include "xml/XMLText.h"
#include "xml/XML_Element.h"

namespace {
// Builds the exception that the error-answering placeholders below return, naming the missing
// feature in its message, so a caller can tell which operation was asked for.
XMLParseExceptionRef NotBuilt(const char* what) {
  return New<XMLParseException>(String(what) + " is not available in this build.");
}
}  // namespace

XMLParseExceptionRef DTDManager::ParseDTDMainSub(const Tessel& text, Boolean internal) {
  (void)text;
  (void)internal;
  return NotBuilt("DTD parsing");
}

XMLParseExceptionRef DTDManager::ExtractXMLDTD(const Ref<XML_Element>& root, Tessel& publicId,
                                               Tessel& systemId) {
  (void)root;
  // The out identifiers are set to fresh texts before the error returns, so a caller that reads
  // them anyway doesn't see whatever it passed in.
  publicId = Tessel::New();
  systemId = Tessel::New();
  return NotBuilt("DOCTYPE extraction");
}

// Render and RenderActiveRules differ only in the list they hand to RenderMainSub (Rules or
// ActiveRules), so both currently give the same empty text.
Tessel DTDManager::Render() { return RenderMainSub(Rules); }

Tessel DTDManager::RenderActiveRules() { return RenderMainSub(ActiveRules); }

Tessel DTDManager::RenderMainSub(const Array<DTDRuleRef>& list) {
  (void)list;
  // The list is not looked at: the result is empty whatever the rules hold.
  return Tessel::New();
}

String DTDManager::uDTDrender(const DTDRuleRef& rule) {
  (void)rule;
  return String();
}

XMLParseExceptionRef DTDManager::ValidateXML(const Ref<XML_Element>& root) {
  // The three public entry points all go through ValidateXMLWrapper: here the whole document, with
  // no position table for locating an error.
  return ValidateXMLWrapper(root, false, nullptr);
}

XMLParseExceptionRef DTDManager::ValidateXML(const Ref<XML_Element>& root,
                                             const Ref<XMLIntegerArray>& positions) {
  // The same whole-document walk, with the caller's positions passed on for locating the error in
  // the source.
  return ValidateXMLWrapper(root, false, positions);
}

XMLParseExceptionRef DTDManager::ValidateSingleXML(const Ref<XML_Element>& element) {
  // single is true: only the given element is meant to be checked, not the document from its root.
  return ValidateXMLWrapper(element, true, nullptr);
}

XMLParseExceptionRef DTDManager::ValidateXMLWrapper(const Ref<XML_Element>& root, Boolean single,
                                                    const Ref<XMLIntegerArray>& positions) {
  (void)root;
  (void)single;
  (void)positions;
  // The wrapper never calls ValidateXMLMainSub here, so this error is what every validation entry
  // point answers.
  return NotBuilt("DTD validation");
}

XMLParseExceptionRef DTDManager::ValidateXMLMainSub(const Ref<XML_Element>& root, Boolean single,
                                                    Array<Ref<TreeVar>>& holders,
                                                    const Ref<XMLIntegerArray>& positions,
                                                    Ref<XMLIntegerArray>& walkPositions,
                                                    Ref<TreeVar>& walkNode) {
  (void)root;
  (void)single;
  (void)holders;
  (void)positions;
  (void)walkPositions;
  (void)walkNode;
  return NotBuilt("DTD validation");
}

XMLParseExceptionRef DTDManager::ReplaceXMLInList(
    Integer index, const Ref<TreeVar>& list, const Ref<TreeVar>& textNode, const Array<Ref<XMLText>>& pieces,
    Array<Ref<TreeVar>>& newNodes, Array<Ref<RefObject>>& oldNodes, Array<Ref<TreeVar>>& contexts,
    Array<Ref<TreeVar>>& holders, Array<Ref<XMLIntegerArray>>& holderOffsets) {
  (void)index;
  (void)list;
  (void)textNode;
  (void)pieces;
  (void)newNodes;
  (void)oldNodes;
  (void)contexts;
  (void)holders;
  (void)holderOffsets;
  // The splitting of entity text into nodes answers the same error, leaving all of its out arrays
  // untouched.
  return NotBuilt("Entity expansion");
}

XMLParseExceptionRef DTDManager::ReplaceXMLOrderingIsOK(const Ref<TreeVar>& list,
                                                        const Array<Ref<TreeVar>>& nodes) {
  (void)list;
  (void)nodes;
  return NotBuilt("Entity expansion");
}
