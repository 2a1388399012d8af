/*
 * A check box whose action converts, through its EntEquivHandler, every field the owner lists via
 * onMapFields. MapKey converts single typed keys while the box is unticked, and DetectShouldEnable
 * asks the handler whether the listed fields can show equivalents. UseHandler must come first:
 * without a handler the box is hidden, and its action, MapKey and DetectShouldEnable do nothing.
 */
#include "widgets/EntEquivEditControl.h"

#include "widgets/EntEquivHandler.h"

const char* const EntEquivEditControl::kTip =
    "This sets whether entities are displayed as their mapped equivalent, or their true text value.";

EntEquivEditControl::EntEquivEditControl() : CheckBox("Display entities as equivalents") {}

void EntEquivEditControl::Event_MapFields(Array<Ref<EditField>>& fields) {
  if (onMapFields) onMapFields(fields);
}

void EntEquivEditControl::Event_MouseMove(Integer, Integer) {}

void EntEquivEditControl::Event_MouseEnter() {
  if (MyToolTip) MyToolTip->ShowTip(this);
}

void EntEquivEditControl::Event_MouseExit() {
  if (MyToolTip) MyToolTip->ClearMyTip(this);
}

void EntEquivEditControl::Event_Close() {
  MyHandler = nullptr;
  CheckBox::Event_Close();
}

void EntEquivEditControl::Event_Open() {}

Array<Ref<EditField>> EntEquivEditControl::MappedFields() {
  Array<Ref<EditField>> fields;
  Event_MapFields(fields);
  return fields;
}

// IgnoreAction lets IgnoreChangeCheck set the value without converting anything. AlwaysConv makes
// the handler convert even when the box is now unticked, so EntMapField can turn fields back to
// the reference form; the handler picks the direction from the new value.
void EntEquivEditControl::Event_Action() {
  if (IgnoreAction || !MyHandler) return;
  const Ref<EntEquivHandler> handler = MyHandler;
  handler->AlwaysConv = true;
  const Array<Ref<EditField>> fields = MappedFields();
  for (Integer i = fields.Count() - 1; i >= 0; --i) handler->EntMapField(fields[i]);
  handler->AlwaysConv = false;
}

void EntEquivEditControl::ClearTip() { MyToolTip = nullptr; }

void EntEquivEditControl::SetTipManager(const Ref<ToolTipManager>& manager) {
  // Registering calls back here before the registry records the box: the guard ends that
  // round at once.
  MyToolTip = manager;
  if (!manager || registering_ || manager->FindObjNum(this) >= 0) return;
  registering_ = true;
  manager->ChangeTip(Ref<Control>(this), kTip);
  registering_ = false;
}

void EntEquivEditControl::UpdateFonts() {}

// current is read before the box is registered, so a secondary box starts with the value the
// handler's current box shows, and it is set without converting any field.
void EntEquivEditControl::UseHandler(const Ref<EntEquivHandler>& handler, Boolean secondary) {
  const Boolean current = handler && handler->MyCheckBoxValue();
  MyHandler = handler;
  if (handler) {
    if (!secondary) {
      handler->MyCheckBox = Ref<EntEquivEditControl>(this);
    } else {
      IgnoreChangeCheck(current);
      handler->UseSecondary(Ref<EntEquivEditControl>(this));
    }
  }
  SetVisible(static_cast<bool>(handler));
}

Boolean EntEquivEditControl::MapKey(const String& key, const Ref<EditField>& field) {
  if (key.empty() || !field) return false;
  const unsigned char c = static_cast<unsigned char>(key[0]);
  // Only a byte above 127, or one of &, < and >, can need a reference, and only while the box is
  // unticked, when the fields hold the reference form. If the map leaves the key unchanged, false
  // lets the field take it.
  const bool candidate = c > 127 || c == '&' || c == '<' || c == '>';
  if (!candidate || Value() || !MyHandler) return false;
  MyHandler->AlwaysConv = true;
  const String mapped = MyHandler->NativeToEntity(key);
  MyHandler->AlwaysConv = false;
  if (mapped == key) return false;
  field->SetSelText(mapped);
  return true;
}

void EntEquivEditControl::IgnoreChangeCheck(Boolean value) {
  IgnoreAction = true;
  SetValue(value);
  IgnoreAction = false;
}

void EntEquivEditControl::DetectShouldEnable(Boolean keepTicked) {
  if (!MyHandler) return;
  MyHandler->SetCKEntitiesEnabled(MappedFields(), keepTicked);
}
