// The conversions behind EntEquivEditControl: one entity map (MyConv) used both ways, the
// primary check box and, while a second editor of the same text is open, that editor's box.
#pragma once

#include "platform/gui/EditField.h"
#include "platform/runtime/Array.h"
#include "platform/runtime/Ref.h"
#include "text/EntityConv.h"

class EntEquivEditControl;

class EntEquivHandler : public RefObject {
 public:
  Ref<EntEquivEditControl> MyCheckBox;
  Ref<EntConvSub> MyConv;
  // While true the conversions apply whatever the box shows.
  Boolean AlwaysConv = false;
  Boolean UsingSecondaryEditor = false;
  Ref<EntEquivEditControl> SecondaryCheckBox;

  // Converts one field to the form the current box selects (visible, enabled fields only).
  void EntMapField(const Ref<EditField>& field);
  // Whether the field's text would change going to the equivalents form and back.
  Boolean EFHasEntChar(const Ref<EditField>& field);
  String EntityToNative(const String& s);
  // Unticks and disables the current box when the fields cannot show equivalents without loss.
  void SetCKEntitiesEnabled(const Array<Ref<EditField>>& fields, Boolean keepTicked);
  String NativeToEntity(const String& s);
  Boolean MyCheckBoxValue();
  void UseSecondary(const Ref<EntEquivEditControl>& box);
  void SecondaryClosed();
  Boolean NonUITextLoading();
  // A text edited under the secondary box, in the primary box's form.
  String TextSecondaryToFirst(const String& s);
  Ref<EntEquivEditControl> GetCK();
};
