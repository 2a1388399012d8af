/*
 * Builds the About box in code: a fixed-size window holding one centered, multi-line text. When
 * that text opens, the version is appended to it. Get shares a single window through SingleWindow,
 * and closing the window disposes it.
 */
#include "ui/utility/AboutWindow.h"

#include "services/AppRequests.h"
#include "services/Disposal.h"
#include "platform/runtime/Format.h"
#include "widgets/WindowPlacement.h"
#include "ui/utility/SingleWindow.h"

const char* const AboutWindow::kLayoutText = "Tessel Arbolet\r\rWritten by the Arbolet developers, 2026";

AboutWindow::AboutWindow() : Window(kFrameDocument, 473, 113) {
  SetEscapeCloses(true);
  SetMaximizeButton(false);
  SetTitle("Tessel Arbolet");
  SetResizable(false);
  SetVisible(true);
  StaticText3 = Add(New<StaticText>(kLayoutText), "StaticText3", 7, 14, 447, 61);
  StaticText3->SetTextFont("System");
  StaticText3->SetTextSize(12);
  StaticText3->SetTextAlign(1);
  StaticText3->SetMultiLine(true);
  StaticText3->SetTextColor(RGB(0, 0, 0));
  StaticText3->onOpen = [this] { StaticText3_Open(); };
}

Ref<AboutWindow> AboutWindow::Existing() { return ExistingWindow<AboutWindow>(); }

Ref<AboutWindow> AboutWindow::Get() { return SingleWindow<AboutWindow>(); }

String AboutWindow::VersionText() { return Format(AppRequests::Version(), "#.####"); }

void AboutWindow::StaticText3_Open() {
  // The version is appended to the layout text, so it ends the credit line on the last line of the
  // box.
  StaticText3->SetText(StaticText3->Text() + " -  Arbolet v" + VersionText());
}

// Placed when it opens; Event_Moved then records each move through PlaceWindowAsOld.
void AboutWindow::Event_Open() { WindowPlacement::PlaceWindow(Ref<Window>(this)); }

void AboutWindow::Event_Moved() { WindowPlacement::PlaceWindowAsOld(Ref<Window>(this)); }

bool AboutWindow::Event_CancelClose(bool) {
  // Returning false does not cancel the close, so the window closes after its disposal.
  Disposal::DisposeWindow(this);
  return false;
}

// Accepting the press asks for the release, which closes the box.
bool AboutWindow::Event_MouseDown(Integer, Integer) { return true; }

// A release anywhere in the window closes it; Escape also closes it through SetEscapeCloses.
void AboutWindow::Event_MouseUp(Integer, Integer) { Close(); }
