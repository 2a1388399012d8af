/*
 * Builds a fixed-size, movable modal window of seven labelled counts and fills it once, when it
 * opens. Count finds the front document window, turns away documents not in XML mode, and passes
 * the document root to CountTree. CountTree walks a flat list of all the root's descendants,
 * tallies each kind into the co fields and shows the totals through Display. Progress updates are
 * timed by TickSource, which tests can replace.
 */
#include "ui/utility/ComplexityWindow.h"

#include "services/Numbers.h"
#include "services/AppWindowRoles.h"
#include "services/AppWindowList.h"
#include "platform/runtime/RuntimeHost.h"
#include "text/Files.h"
#include "widgets/WindowPlacement.h"
#include "ui/utility/SingleWindow.h"
#include "xml/ByteRoutines.h"
#include "xml/TextNode.h"

const char* const ComplexityWindow::kNeedTreeView =
    "You need to view the document in Tree View before counting the complexity.";

namespace {

// Progress is looked at every kProgressStep nodes and shown at most once a second.
constexpr Integer kProgressStep = 20;
// 60 ticks at 1/60 s each make one second between progress updates.
constexpr Double kProgressTicks = 60;
constexpr Integer kCountFontSize = 10;

}  // namespace

// The platform's tick counter serves by default.
Integer (*ComplexityWindow::TickSource)() = Ticks;

ComplexityWindow::ComplexityWindow() : Window(kFrameMovableModal, 253, 178) {
  SetMaximizeButton(false);
  SetTitle("Complexity Count");
  SetResizable(false);
  SetMinSize(253, 178);
  SetMaxSize(253, 178);
  SetVisible(true);
  // The fixed font at 10 points: the longest caption, "CData Sections:", fits its 100 pixels.
  auto label = [this](const char* name, const char* caption, Integer top) {
    Ref<StaticText> t = Add(New<StaticText>(caption), name, 3, top, 100, 16);
    t->SetTextFont("Monaco");
    t->SetTextSize(kCountFontSize);
    t->SetTextAlign(2);
    return t;
  };
  auto value = [this](const char* name, Integer top) {
    Ref<StaticText> t = Add(New<StaticText>("-"), name, 114, top, 55, 16);
    t->SetTextFont("Monaco");
    t->SetTextSize(kCountFontSize);
    return t;
  };
  // Rows are made out of screen order, so the tops decide what is shown. Rows run 20 pixels apart:
  // Elements, Attributes, Comments, CData, Text, DTD, PIs.
  StaticText1 = label("StaticText1", "Elements:", 6);
  attributesLabel = label("StaticText2", "Attributes:", 26);
  StaticText3 = label("StaticText3", "Comments:", 46);
  StaticText4 = label("StaticText4", "DTD Tags:", 106);
  StaticText5 = label("StaticText5", "PIs:", 126);
  StaticText6 = label("StaticText6", "CData Sections:", 66);
  StaticText7 = label("StaticText7", "Text Sections:", 86);
  stEle = value("stEle", 6);
  stAttributes = value("stAttributes", 26);
  stComments = value("stComments", 46);
  stDTD = value("stDTD", 106);
  stPI = value("stPI", 126);
  stCData = value("stCData", 66);
  stText = value("stText", 86);
  ProgressBar1 = Add(New<ProgressBar>(), "ProgressBar1", 180, 6, 68, 12);
  ProgressBar1->SetMaximum(60);
  ProgressBar1->SetValue(0);
  ProgressBar1->SetVisible(false);
  pbClose = Add(New<PushButton>("Done"), "pbClose", 5, 150, 69, 20);
  // As the cancel button, Done also answers the cancel key and closes the window.
  pbClose->SetCancel(true);
  pbClose->onAction = [this] { pbClose_Action(); };
}

Ref<ComplexityWindow> ComplexityWindow::Existing() { return ExistingWindow<ComplexityWindow>(); }

Ref<ComplexityWindow> ComplexityWindow::Get() { return SingleWindow<ComplexityWindow>(); }

void ComplexityWindow::pbClose_Action() { Close(); }

void ComplexityWindow::Event_Moved() { WindowPlacement::PlaceWindowAsOld(Ref<Window>(this)); }

void ComplexityWindow::Event_Open() {
  WindowPlacement::PlaceWindow(Ref<Window>(this));
  Count();
}

void ComplexityWindow::Display() {
  using Numbers::IntStr;
  stComments->SetText(IntStr(coComments));
  stCData->SetText(IntStr(coCData));
  stAttributes->SetText(IntStr(coAttributes));
  stDTD->SetText(IntStr(coDTD));
  stEle->SetText(IntStr(coElements));
  stPI->SetText(IntStr(coPIs));
  stText->SetText(IntStr(coText));
}

void ComplexityWindow::Count() {
  const Ref<Window> doc = AppWindowList::FindDocumentWindow();
  DocumentWindowRole* document = AppWindowRoles::AsDocumentWindow(doc);
  if (!document) {
    // Without a document window the count window beeps and stays open, showing its dashes.
    Beep();
    return;
  }
  if (!document->DocumentModeIsXML()) {
    // While the document window still exists, the user is told to switch to tree view; otherwise
    // the count window closes itself.
    if (WindowPlacement::WindowExists(doc))
      Files::BeepBox(kNeedTreeView);
    else
      Close();
    return;
  }
  CountTree(document->DocumentRoot());
}

void ComplexityWindow::CountTree(const MarkupNodeRef& root) {
  // Starting from now means the first progress update comes no sooner than a second in.
  Double last = TickSource();
  // The maximum is 0 while the flat list is built. After that it is the bar's width minus one, so
  // the value counts pixels.
  ProgressBar1->SetMaximum(0);
  ProgressBar1->SetVisible(true);
  ProgressBar1->SetValue(0);
  ProgressBar1->Refresh();
  // The totals are reset, so a second count does not add to the first.
  coElements = coAttributes = coComments = coCData = coText = coDTD = coPIs = 0;
  if (root) {
    const NodeRef list = root->ListAllProgenyFlat();
    ProgressBar1->SetMaximum(ProgressBar1->Width() - 1);
    ProgressBar1->Refresh();
    const Integer total = list->UboundChild();
    for (Integer i = 1; i <= total; ++i) {
      const NodeRef& node = list->Children()[i];
      // Checked only at every 20th node, and shown only when more than 60 ticks have passed.
      // Example: with a 68-pixel bar (maximum 67), node 40 of 200 gives 67*40/200 = 13.
      if (i % kProgressStep == 0 && last < TickSource() - kProgressTicks) {
        ProgressBar1->SetValue(
            static_cast<Integer>(static_cast<Double>(ProgressBar1->Maximum()) * i / total));
        Display();
        ProgressBar1->Refresh();
        last = TickSource();
      }
      if (MarkupNode* element = DownCast<MarkupNode>(node.Get())) {
        // A node made without a name has no first byte; it counts as an element.
        const Integer first = Exists(element->Text) ? ByteRoutines::MidAscB(element->Text, 1) : 0;
        // The first byte picks the kind. "!DOCTYPE" counts as a DTD tag and "?xml" as a PI. A
        // "book" element with two attributes adds 1 to coElements and 2 to coAttributes.
        if (first == '!') {
          ++coDTD;
        } else if (first == '?') {
          ++coPIs;
        } else {
          coAttributes += element->AttribCount();
          ++coElements;
        }
      } else if (TextNode* text = DownCast<TextNode>(node.Get())) {
        // CDATA is tested first and white space is skipped. A text node that is none of these four
        // kinds is not counted.
        if (text->IsCData())
          ++coCData;
        else if (text->IsWhiteSpace())
          continue;
        else if (text->IsExComment())
          ++coComments;
        else if (text->IsPlainText())
          ++coText;
      }
    }
    // The list holds the nodes without owning their links; only its own array goes.
    list->ChildrenToChange().Clear();
  }
  // The final Display shows the totals even when no progress update fired. A null root shows seven
  // zeros.
  ProgressBar1->SetVisible(false);
  Display();
}
