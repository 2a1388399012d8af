// What the document window offers the tool bar and the holder palettes. Some of their
// questions share a name with the window's own properties (ModeIsSource, ModeIsXML, ...), so
// this class answers them and asks the window through the Facet hooks.
#pragma once

#include "holders/HolderDocumentTarget.h"
#include "ui/toolbar/ToolBarDocument.h"

class DocumentWindowFacets : public ToolBarDocument, public HolderDocumentTarget {
 public:
  // ToolBarDocument
  Boolean ModeIsSource() const final { return FacetModeIsSource(); }
  Boolean ModeIsXML() const final { return FacetModeIsXML(); }
  Boolean IsAnySelected() const final { return FacetIsAnySelected(); }
  Ref<FileRef> File() const final { return FacetFile(); }
  Boolean MapTyping() const final { return FacetMapTyping(); }
  // HolderDocumentTarget
  Boolean ModeIsSource() final { return FacetModeIsSource(); }

 protected:
  virtual Boolean FacetModeIsSource() const = 0;
  virtual Boolean FacetModeIsXML() const = 0;
  virtual Boolean FacetIsAnySelected() const = 0;
  virtual Ref<FileRef> FacetFile() const = 0;
  virtual Boolean FacetMapTyping() const = 0;
};
