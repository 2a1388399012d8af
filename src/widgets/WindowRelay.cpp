/*
 * Each Msg method and Alter first checks OwnerIsOpen and then calls the matching virtual Event_
 * method. The base versions of those methods pass the call on to the on... callback when one is
 * set. A subclass can override the Event_ methods, or the owner can set the callbacks instead.
 * GetObj answers nullptr when the owner is closed or no callback is set.
 */
#include "widgets/WindowRelay.h"

#include "platform/gui/Window.h"

bool WindowRelay::OwnerIsOpen() const {
  // TrueWindow gives the window the relay sits on, and null when it was never added to one.
  Window* owner = TrueWindow();
  return owner && !owner->IsClosed();
}

void WindowRelay::MsgString(const String& text) {
  if (OwnerIsOpen()) Event_StringEvent(text);
}

void WindowRelay::MsgInteger(Integer value) {
  if (OwnerIsOpen()) Event_IntegerEvent(value);
}

void WindowRelay::MsgObject(const NodeRef& node) {
  if (OwnerIsOpen()) Event_ObjEvent(node);
}

void WindowRelay::Alter() {
  if (OwnerIsOpen()) Event_AlteredEvent();
}

Ref<RefObject> WindowRelay::GetObj(const String& name) {
  return OwnerIsOpen() ? Event_GetObjEvent(name) : nullptr;
}

void WindowRelay::Event_StringEvent(const String& text) {
  if (onStringEvent) onStringEvent(text);
}

void WindowRelay::Event_ObjEvent(const NodeRef& node) {
  if (onObjEvent) onObjEvent(node);
}

void WindowRelay::Event_IntegerEvent(Integer value) {
  if (onIntegerEvent) onIntegerEvent(value);
}

void WindowRelay::Event_AlteredEvent() {
  if (onAlteredEvent) onAlteredEvent();
}

Ref<RefObject> WindowRelay::Event_GetObjEvent(const String& name) {
  return onGetObjEvent ? onGetObjEvent(name) : nullptr;
}
