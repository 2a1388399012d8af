// What a tree list reads of the user's input besides the pointer position: the tick
// counter, the modifier keys of the event being handled and whether a press is a
// contextual click. The list asks its input object, so tests give it a clock and keys of
// their own and time double clicks, holds and drag delays without waiting.
#pragma once

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class TreeListInput : public RefObject {
 public:
  // 1/60 s, monotonic.
  virtual Integer Ticks();
  virtual bool ShiftKey();
  // The command key: Control here.
  virtual bool CommandKey();
  // The option key: Alt.
  virtual bool OptionKey();
  // The Mac control key: Meta.
  virtual bool ControlKey();
  // The press is a contextual click: the right button (or Meta with the left).
  virtual bool IsContextualClick();

  // The option gesture of a click or a drag (expand all below a triangle, copy on a
  // drop): Alt, or Shift, because window managers take Alt-click and Alt-drag for
  // moving windows.
  bool OptionGesture() { return OptionKey() || ShiftKey(); }
};

// A scripted input for tests: a clock set by hand and modifier flags.
class ScriptedTreeListInput : public TreeListInput {
 public:
  Integer Ticks() override { return ticks; }
  bool ShiftKey() override { return shift; }
  bool CommandKey() override { return command; }
  bool OptionKey() override { return option; }
  bool ControlKey() override { return control; }
  bool IsContextualClick() override { return contextual; }

  Integer ticks = 1000;
  bool shift = false, command = false, option = false, control = false, contextual = false;
};
