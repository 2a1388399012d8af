// The text field for markup source: the document window's source view, the message window's
// text and the text viewer's text. Adds to TextField auto-indent on Return (the current line's
// leading spaces and tabs, plus one indent unit with Option), Tab as one indent unit of spaces,
// a report of the selection with line numbers after every selection change, and the blinking of
// a range. It always follows the preference font and colours and keeps its height.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/gui/Timer.h"
#include "widgets/TextField.h"

class SourceField : public TextField {
 public:
  explicit SourceField(bool multiLine = true) : TextField(multiLine) {}

  // Selects line n (1-based; below 1 the first line, past the last the last one) without its
  // line end, and scrolls it into view, as ChangeSelection does. The lines are found where the
  // field keeps them: nothing of the text is read or copied.
  void SelectLine(Integer n);
  // Recomputes the selection report and raises EvUpdateLabelSel.
  void CPMakeSelUpdateEvent();
  // Selects [start, start + length) at once, silently (no SelChange and no report reach the
  // owner), and blinks it times times (about 0.2 s each) from a timer, leaving it selected.
  // The field takes keys and clicks as always meanwhile: the first change of the text or the
  // selection ends the blinking where it is.
  void CPFlashSelChange(Integer start, Integer length, Integer times);
  // Whether a blinking is under way.
  bool Flashing() const { return flashSteps_ > 0; }

  // ---- Its own events ---------------------------------------------------------------------------
  // selStart and selLength in characters, firstLine 1-based, lineSpan 0 within one line.
  virtual void EvUpdateLabelSel(Integer selStart, Integer selLength, Integer firstLine, Integer lineSpan);
  std::function<void(Integer selStart, Integer selLength, Integer firstLine, Integer lineSpan)>
      onEvUpdateLabelSel;
  // GotFocus is the base's onGotFocus; KeyDown (also for Return, before the auto-indent, with
  // the key CR) is the base's onKeyDown.

  // ---- Its answers to TextField's events -----------------------------------------------------------
  bool DontUpdateFonts() override { return false; }
  bool UpdateColors() override { return true; }
  bool ResizeHeightForFont() override { return false; }
  bool AnyReturnKey() override { return false; }
  bool ReturnKey() override;
  bool TabKey() override;
  void SelChangeEvent() override { CPMakeSelUpdateEvent(); }
  void EnableTheMenuItems() override {}
  void Event_MouseMove(Integer, Integer) override {}
  void Event_Close() override { StopFlash(); }
  void Dispose() override;
  // A change the owner hears of (typing, a click) ends the blinking at once.
  void Event_TextChange() override;
  void Event_SelChange() override;

 private:
  // One half blink: the range shown unselected, or selected again.
  void FlashStep();
  void StopFlash();
  // Sets the selection without a SelChange or a report.
  void SelectSilently(Integer start, Integer length);

  Ref<Timer> flash_;
  // The range blinking, the half blinks left, and the text's content generation as the
  // blinking found it.
  Integer flashStart_ = 0, flashLength_ = 0, flashSteps_ = 0;
  std::uint64_t flashContent_ = 0;
};
