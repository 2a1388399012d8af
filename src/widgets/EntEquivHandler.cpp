/*
 * Both conversions run only when a map is set and either AlwaysConv is on or the current box is
 * ticked; otherwise the text passes through unchanged. GetCK picks the current box: the secondary
 * box while one is in use, else the primary. Callers that must convert whatever the box shows set
 * AlwaysConv around the call and clear it afterwards.
 */
#include "widgets/EntEquivHandler.h"

#include "services/ControlSetters.h"
#include "widgets/EntEquivEditControl.h"
#include "widgets/EntEquivEditControl.h"

String EntEquivHandler::EntityToNative(const String& s) {
  if ((AlwaysConv || MyCheckBoxValue()) && MyConv) return MyConv->RecipEntityToNative(s);
  return s;
}

String EntEquivHandler::NativeToEntity(const String& s) {
  if ((AlwaysConv || MyCheckBoxValue()) && MyConv) return MyConv->NativeToEntity(s);
  return s;
}

void EntEquivHandler::EntMapField(const Ref<EditField>& field) {
  if (!field || !field->Visible() || !field->Enabled()) return;
  const String text = field->Text();
  // A ticked box means the field shows equivalents, so the text goes to that form; unticked, it
  // goes back to references.
  ControlSetters::SetControlText(field, MyCheckBoxValue() ? EntityToNative(text) : NativeToEntity(text));
}

Boolean EntEquivHandler::EFHasEntChar(const Ref<EditField>& field) {
  if (!field || !field->Visible() || !field->Enabled()) return false;
  const Boolean was = AlwaysConv;
  AlwaysConv = true;
  const String text = field->Text();
  // A text whose round trip to equivalents and back comes out different cannot be shown as
  // equivalents without loss. AlwaysConv is saved and restored so that a caller's own setting
  // survives.
  const Boolean changes = NativeToEntity(EntityToNative(text)) != text;
  AlwaysConv = was;
  return changes;
}

void EntEquivHandler::SetCKEntitiesEnabled(const Array<Ref<EditField>>& fields, Boolean keepTicked) {
  if (fields.Empty()) return;
  Boolean safe = true;
  for (Integer i = fields.Count() - 1; i >= 0; --i) {
    if (EFHasEntChar(fields[i])) {
      safe = false;
      break;
    }
  }
  const Ref<EntEquivEditControl> box = GetCK();
  if (!box) return;
  Boolean ticked = box->Value();
  // An unsafe text unticks the box, unless keepTicked is asked for outside non-UI loading. A box
  // that stays ticked keeps its enabled state; an unticked one is enabled only when every field is
  // safe.
  if (!safe && ticked && (!keepTicked || NonUITextLoading())) {
    box->IgnoreChangeCheck(false);
    ticked = false;
  }
  if (!ticked) ControlSetters::SetControlEnabled(box, safe);
}

Boolean EntEquivHandler::MyCheckBoxValue() {
  const Ref<EntEquivEditControl> box = GetCK();
  return box && box->Value();
}

void EntEquivHandler::UseSecondary(const Ref<EntEquivEditControl>& box) {
  if (UsingSecondaryEditor) return;
  UsingSecondaryEditor = true;
  SecondaryCheckBox = box;
}

void EntEquivHandler::SecondaryClosed() {
  UsingSecondaryEditor = false;
  SecondaryCheckBox = nullptr;
}

Boolean EntEquivHandler::NonUITextLoading() {
  const Ref<EntEquivEditControl> box = GetCK();
  return box && box->NonUITextLoading;
}

String EntEquivHandler::TextSecondaryToFirst(const String& s) {
  AlwaysConv = true;
  const bool secondary = SecondaryCheckBox && SecondaryCheckBox->Value();
  const bool primary = MyCheckBox && MyCheckBox->Value();
  String answer = s;
  // Converts only when the two boxes differ: with the secondary ticked, the text is in equivalents
  // and goes to references; otherwise it goes the other way.
  if (secondary != primary) answer = secondary ? NativeToEntity(s) : EntityToNative(s);
  AlwaysConv = false;
  return answer;
}

Ref<EntEquivEditControl> EntEquivHandler::GetCK() {
  return UsingSecondaryEditor ? SecondaryCheckBox : MyCheckBox;
}
