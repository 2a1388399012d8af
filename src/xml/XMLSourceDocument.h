// XMLSourceDocument: the document node of a tree parsed for a verdict. The parser builds
// trees from imperfect sources (the editor opens them); here it also leaves the first
// break of XML 1.0 well-formedness it let pass, for the verdict to report. Code that
// changes the tree afterwards clears the note, which describes the source as read.
#pragma once

#include "xml/XML_Element.h"

class XMLSourceDocument : public XML_Element {
 public:
  // The message of the first break in the source (nil when there is none) and its byte
  // position counted from 0.
  Tessel Violation;
  Integer ViolationPos = -1;

  Boolean HasViolation() const { return !Violation.IsNil(); }
  void ClearViolation() {
    Violation = Tessel();
    ViolationPos = -1;
  }
};

using XMLSourceDocumentRef = Ref<XMLSourceDocument>;
