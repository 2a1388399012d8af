// A check box, "Display entities as equivalents", that switches the edit fields its window names
// (the MapFields event) between the reference form of a text (characters written as entity
// references, as the document stores them) and the equivalents form (each reference the entity
// map knows shown as its character). While unticked, a typed character that has a reference is
// entered as that reference (MapKey). The conversions belong to the box's EntEquivHandler.
#pragma once

#include <functional>

#include "platform/gui/Buttons.h"
#include "platform/gui/EditField.h"
#include "platform/runtime/Array.h"
#include "widgets/ToolTipManager.h"
#include "widgets/UpdatableFont.h"

class EntEquivHandler;

class EntEquivEditControl : public CheckBox, public UpdatableFont {
 public:
  static const char* const kTip;

  EntEquivEditControl();

  Boolean IgnoreAction = false;
  Ref<EntEquivHandler> MyHandler;
  Ref<ToolTipManager> MyToolTip;
  Boolean NonUITextLoading = false;

  // The owner appends the fields the box governs.
  std::function<void(Array<Ref<EditField>>& fields)> onMapFields;
  virtual void Event_MapFields(Array<Ref<EditField>>& fields);

  void Event_MouseMove(Integer x, Integer y) override;
  void Event_MouseEnter() override;
  void Event_MouseExit() override;
  void Event_Close() override;
  void Event_Open() override;
  void Event_Action() override;
  void ClearTip() override;
  void SetTipManager(const Ref<ToolTipManager>& manager) override;
  void UpdateFonts() override;
  void UseHandler(const Ref<EntEquivHandler>& handler, Boolean secondary);
  // A key typed into a governed field, before the field takes it: true when it was entered
  // here (as its reference) and the field must drop it.
  Boolean MapKey(const String& key, const Ref<EditField>& field);
  // Sets the value without converting any field.
  void IgnoreChangeCheck(Boolean value);
  void DetectShouldEnable(Boolean keepTicked);

 private:
  Array<Ref<EditField>> MappedFields();
  bool registering_ = false;
};
