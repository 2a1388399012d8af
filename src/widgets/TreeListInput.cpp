/*
 * Forwards each query of TreeListInput to the platform's tick counter, keyboard state and
 * contextual-click test, while ScriptedTreeListInput overrides every one for tests.
 */
#include "widgets/TreeListInput.h"

#include "platform/gui/Application.h"
#include "platform/gui/Keyboard.h"
#include "platform/runtime/RuntimeHost.h"

Integer TreeListInput::Ticks() { return ::Ticks(); }
bool TreeListInput::ShiftKey() { return Keyboard::ShiftKey(); }
bool TreeListInput::CommandKey() { return Keyboard::CommandKey(); }
bool TreeListInput::OptionKey() { return Keyboard::OptionKey(); }
bool TreeListInput::ControlKey() { return Keyboard::ControlKey(); }
bool TreeListInput::IsContextualClick() { return ::IsContextualClick(); }
