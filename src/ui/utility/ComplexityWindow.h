// The document complexity window: counts the nodes of the front document's tree by kind
// (elements, attributes, comments, CDATA sections, text sections, declarations, processing
// instructions) once, when it opens, and shows the seven totals. A long count shows its
// progress in a small bar. The document must be shown in its tree view.
#pragma once

#include "platform/gui/Buttons.h"
#include "platform/gui/ProgressBar.h"
#include "platform/gui/StaticText.h"
#include "platform/gui/Window.h"
#include "xml/MarkupNode.h"

class ComplexityWindow : public Window {
 public:
  static const char* const kNeedTreeView;

  ComplexityWindow();

  // The open window, or a new one (which counts the front document as it opens).
  static Ref<ComplexityWindow> Get();
  static Ref<ComplexityWindow> Existing();

  // The running counts.
  Integer coElements = 0, coAttributes = 0, coComments = 0, coCData = 0, coText = 0, coDTD = 0, coPIs = 0;

  // Writes each count into its value field.
  virtual void Display();
  // Counts the nodes below root (root itself, the document node, is not counted).
  void CountTree(const MarkupNodeRef& root);

  Ref<StaticText> StaticText1, attributesLabel, StaticText3, StaticText6, StaticText7, StaticText4, StaticText5;
  Ref<StaticText> stEle, stAttributes, stComments, stDTD, stPI, stCData, stText;
  Ref<ProgressBar> ProgressBar1;
  Ref<PushButton> pbClose;

  // The tick counter the progress is timed by (1/60 s); replaceable for tests.
  static Integer (*TickSource)();

  void pbClose_Action();
  void Event_Moved() override;
  void Event_Open() override;

 protected:
  // Counts the front document window's tree.
  void Count();
};
