// XMLSourceDocument: the document node of a tree parsed for a verdict. The parser builds
// trees from imperfect sources (the editor opens them); here it also leaves the first
// break of XML 1.0 well-formedness it let pass, for the verdict to report. Code that
// changes the tree afterwards clears the note, which describes the source as read.
#pragma once

#include <unordered_set>

#include "xml/MarkupNode.h"

class XMLSourceDocument final : public MarkupNode {
 public:
  XMLSourceDocument() noexcept : MarkupNode(Class::kSourceDocument) {}
  static bool IsClassOf(const Node& node) noexcept { return node.ClassOf() == Class::kSourceDocument; }

  // The message of the first break in the source (nil when there is none) and its byte
  // position counted from 0.
  Tessel Violation;
  Integer ViolationPos = -1;
  // Its line and column (see Verdict::LineAndColumnOf); 0 when there is none.
  Integer ViolationLine = 0;
  Integer ViolationColumn = 0;

  // The elements whose content the validated tree may not show: white space alone, which a
  // parse that drops such white space leaves out, or an entity reference, which may expand
  // to nothing (an EMPTY element must have no content at all).
  std::unordered_set<const MarkupNode*> UnseenContent;
  // Of a document declared standalone: the elements in which a parse that drops white space
  // dropped some (a parse that keeps it shows it as text).
  std::unordered_set<const MarkupNode*> DroppedWhite;

  Boolean HasViolation() const { return !Violation.IsNil(); }
  // The element held such content in the source.
  static Boolean HeldUnseenContent(const MarkupNode& element) {
    const NodeRef root = const_cast<MarkupNode&>(element).Root();
    const auto* document = DownCast<const XMLSourceDocument>(root.Get());
    return document && document->UnseenContent.count(&element) > 0;
  }
  // copy stands for original in a tree being validated: it held what original held.
  static void CopyStandsFor(const MarkupNode& copy, const MarkupNode& original) {
    const NodeRef root = const_cast<MarkupNode&>(original).Root();
    auto* document = DownCast<XMLSourceDocument>(root.Get());
    if (document && document->UnseenContent.count(&original) > 0) document->UnseenContent.insert(&copy);
  }
  void ClearViolation() {
    Violation = Tessel();
    ViolationPos = -1;
    ViolationLine = 0;
    ViolationColumn = 0;
  }
};

using XMLSourceDocumentRef = Ref<XMLSourceDocument>;
