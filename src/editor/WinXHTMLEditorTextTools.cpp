// The source view's text tools on the window's source field: Clean XML, the entity
// mappings, Go To Line and Go To Byte, and the size labels.
#include "services/AppEditorModuleSettings.h"
#include "services/AppEditorModuleValues.h"
#include "text/FolderStuff.h"
#include "widgets/AskDialog.h"
#include "editor/SourceTextTools.h"
#include "editor/WinXHTMLEditor.h"
#include "ui/toolbar/WinBar.h"
#include "widgets/myXMLStuff.h"

void WinXHTMLEditor::mClean() {
  if (!ModeIsSource || !efMain) return;
  efMain->Flush();
  const Boolean hasSel = efMain->SelLength() > 0;
  const String input = hasSel ? efMain->SelText() : efMain->Text();
  Integer depth = 0;
  if (hasSel) {
    // The selection start as a byte position of the text before it.
    const Integer bytesBefore = Integer(efMain->Mid(0, efMain->SelStart()).size());
    depth = myXMLStuff::GetInCount(Tessel(efMain->Text()), bytesBefore + 1);
  }
  // The tips line shows this in place of a progress message of the clean; one that no
  // progress consumed goes with the clean, so no later run shows it.
  const Ref<WinBarCallBack> sink = ToolBar::Installed() ? ToolBar::Bar()->XMLCallBack1 : nullptr;
  const Tessel kCleaning("Cleaning XML...");
  if (sink) sink->UpdateMsg = kCleaning;
  String cleaned;
  const Boolean cleanedOK = SourceTextTools::CleanXML(input, depth, AppEditorModule::SourceViewIndent,
                                                      AppEditorModule::XIndentC(), cleaned);
  if (sink && Exists(sink->UpdateMsg) && sink->UpdateMsg.ToString() == kCleaning.ToString())
    sink->UpdateMsg = Tessel();
  if (!cleanedOK) {
    FolderStuff::BeepBox(SourceTextTools::CleanErrorMessage(hasSel));
    return;
  }
  if (!hasSel)
    efMain->SetText(cleaned);
  else if (cleaned != input)
    efMain->SetSelText(cleaned);
  efMain->Flush();
}

void WinXHTMLEditor::mMapToNumeric() {
  if (efMain) efMain->SetSelText(SourceTextTools::MapToNumeric(efMain->SelText()));
}

void WinXHTMLEditor::mMapToEntity() {
  if (efMain) efMain->SetSelText(SourceTextTools::MapToEntity(efMain->SelText()));
}

void WinXHTMLEditor::mMapToNative() {
  if (efMain) efMain->SetSelText(SourceTextTools::MapToNative(efMain->SelText()));
}

void WinXHTMLEditor::mGoToLine() {
  if (ModeIsXML || !efMain) return;
  const String answer = AskDialog::AskString("Go to line number...", "0");
  if (AskDialog::IsCancelAnswer(answer)) return;
  const SourceTextTools::CharRange range =
      SourceTextTools::LineRange(efMain->Text(), SourceTextTools::AnswerNumber(answer));
  efMain->ChangeSelection(range.start, range.length);
}

void WinXHTMLEditor::mGotoByte() {
  if (ModeIsXML || !efMain) return;
  const String answer = AskDialog::AskString("Go to byte number...", "0");
  if (AskDialog::IsCancelAnswer(answer)) return;
  efMain->ChangeSelection(std::max<Integer>(SourceTextTools::AnswerNumber(answer) - 1, 0), 1);
}

void WinXHTMLEditor::UpdateLblTextSize() {
  if (!efMain) return;
  // The field keeps both counts as the text changes: no pass over the text per key.
  const Integer byteCount = efMain->ByteLength();
  const String bytes = "Bytes: " + std::to_string(byteCount);
  const String lines = "Lines: " + std::to_string(efMain->LineCount());
  if (lblBytes && lblBytes->Text() != bytes) lblBytes->SetText(bytes);
  // Check, Clean, Delete and Duplicate follow the text between two enabling passes.
  if (ModeIsSource)
    if (const Ref<WinBar> bar = FrontBar()) bar->SetEnableSourceTextExists(byteCount > 0);
  if (lblLines && lblLines->Text() != lines) lblLines->SetText(lines);
}

void WinXHTMLEditor::SetTextEditLblVis(Boolean visible) {
  for (const Ref<StaticText>& label : {lblBytes, lblLines})
    if (label && label->Visible() != visible) label->SetVisible(visible);
  if (const Ref<WinBar> bar = FrontBar()) bar->SetLblTextVis(visible);
}
