// The source view's text tools on the window's source field: Clean XML, the entity
// mappings, Go To Line and Go To Byte, and the size labels.
#include "services/Settings.h"
#include "services/SourceText.h"
#include "text/Files.h"
#include "widgets/AskDialog.h"
#include "editor/SourceTextTools.h"
#include "editor/DocumentWindow.h"
#include "ui/toolbar/ToolBarWindow.h"
#include "widgets/NodeRowLook.h"

void DocumentWindow::mClean() {
  if (!ModeIsSource || !sourceField) return;
  sourceField->Flush();
  const Boolean hasSel = sourceField->SelLength() > 0;
  const String input = hasSel ? sourceField->SelText() : sourceField->Text();
  Integer depth = 0;
  if (hasSel) {
    // The selection start as a byte position of the text before it.
    const Integer bytesBefore = Integer(sourceField->Mid(0, sourceField->SelStart()).size());
    depth = NodeRowLook::GetInCount(Tessel(sourceField->Text()), bytesBefore + 1);
  }
  String cleaned;
  Boolean cleanedOK = false;
  {
    const ToolBar::OneTimeMessage cleaning("Cleaning XML...");
    cleanedOK =
        SourceTextTools::CleanXML(input, depth, Settings::SourceViewIndent, SourceText::XIndentC(), cleaned);
  }
  if (!cleanedOK) {
    Files::BeepBox(SourceTextTools::CleanErrorMessage(hasSel));
    return;
  }
  if (!hasSel)
    sourceField->SetText(cleaned);
  else if (cleaned != input)
    sourceField->SetSelText(cleaned);
  sourceField->Flush();
}

void DocumentWindow::mMapToNumeric() {
  if (sourceField) sourceField->SetSelText(SourceTextTools::MapToNumeric(sourceField->SelText()));
}

void DocumentWindow::mMapToEntity() {
  if (sourceField) sourceField->SetSelText(SourceTextTools::MapToEntity(sourceField->SelText()));
}

void DocumentWindow::mMapToNative() {
  if (sourceField) sourceField->SetSelText(SourceTextTools::MapToNative(sourceField->SelText()));
}

void DocumentWindow::mGoToLine() {
  if (ModeIsXML || !sourceField) return;
  const String answer = AskDialog::AskString("Go to line number...", "0");
  if (AskDialog::IsCancelAnswer(answer)) return;
  sourceField->SelectLine(SourceTextTools::AnswerNumber(answer));
}

void DocumentWindow::mGotoByte() {
  if (ModeIsXML || !sourceField) return;
  const String answer = AskDialog::AskString("Go to byte number...", "0");
  if (AskDialog::IsCancelAnswer(answer)) return;
  sourceField->ChangeSelection(std::max<Integer>(SourceTextTools::AnswerNumber(answer) - 1, 0), 1);
}

void DocumentWindow::UpdateLblTextSize() {
  if (!sourceField) return;
  // The field keeps both counts as the text changes: no pass over the text per key.
  const Integer byteCount = sourceField->ByteLength();
  const String bytes = "Bytes: " + std::to_string(byteCount);
  const String lines = "Lines: " + std::to_string(sourceField->LineCount());
  if (lblBytes && lblBytes->Text() != bytes) lblBytes->SetText(bytes);
  // Check, Clean, Delete and Duplicate follow the text between two enabling passes.
  if (ModeIsSource)
    if (const Ref<ToolBarWindow> bar = FrontBar()) bar->SetEnableSourceTextExists(byteCount > 0);
  if (lblLines && lblLines->Text() != lines) lblLines->SetText(lines);
}

void DocumentWindow::SetTextEditLblVis(Boolean visible) {
  for (const Ref<StaticText>& label : {lblBytes, lblLines})
    if (label && label->Visible() != visible) label->SetVisible(visible);
  if (const Ref<ToolBarWindow> bar = FrontBar()) bar->SetLblTextVis(visible);
}
