/*
 * Relays messages from a control to its owner through the on... callbacks, each only while the
 * control's window exists and is not closed. Otherwise the message is dropped and GetObj answers
 * nil. Each Event_ method calls its callback when one is set, and does nothing (or answers nil)
 * when none is.
 */
#include "widgets/EventPasser.h"

#include "platform/gui/Window.h"

bool EventPasser::OwnerIsOpen() const {
  Window* owner = TrueWindow();
  return owner && !owner->IsClosed();
}

void EventPasser::MsgString(const String& text) {
  if (OwnerIsOpen()) Event_StringEvent(text);
}

void EventPasser::MsgInteger(Integer value) {
  if (OwnerIsOpen()) Event_IntegerEvent(value);
}

void EventPasser::MsgObject(const Ref<RefObject>& obj) {
  if (OwnerIsOpen()) Event_ObjEvent(obj);
}

void EventPasser::Alter() {
  if (OwnerIsOpen()) Event_AlteredEvent();
}

Ref<RefObject> EventPasser::GetObj(const String& name) {
  return OwnerIsOpen() ? Event_GetObjEvent(name) : nullptr;
}

void EventPasser::Event_StringEvent(const String& text) {
  if (onStringEvent) onStringEvent(text);
}

void EventPasser::Event_ObjEvent(const Ref<RefObject>& obj) {
  if (onObjEvent) onObjEvent(obj);
}

void EventPasser::Event_IntegerEvent(Integer value) {
  if (onIntegerEvent) onIntegerEvent(value);
}

void EventPasser::Event_AlteredEvent() {
  if (onAlteredEvent) onAlteredEvent();
}

Ref<RefObject> EventPasser::Event_GetObjEvent(const String& name) {
  return onGetObjEvent ? onGetObjEvent(name) : nullptr;
}
