// A relay between two windows: the window that owns it implements its events, and
// another window that was handed the relay calls its methods to reach the owner without
// knowing the owner's class. The property viewer talks back to the document window whose
// node it edits this way.
//
// The relay lives on its owner like a timer (Window::Add with a name only), so it knows
// when the owner has closed: from then on, and when it was never placed on a window,
// every message is dropped and GetObj answers nil.
#pragma once

#include <functional>

#include "platform/gui/Control.h"
#include "xml/Node.h"

class WindowRelay : public Control {
 public:
  void MsgString(const String& text);
  void MsgInteger(Integer value);
  // A node the other window changed.
  void MsgObject(const NodeRef& node);
  void Alter();
  Ref<RefObject> GetObj(const String& name);

  // The owner's events; an event the owner does not implement swallows the message.
  virtual void Event_StringEvent(const String& text);
  virtual void Event_ObjEvent(const NodeRef& node);
  virtual void Event_IntegerEvent(Integer value);
  virtual void Event_AlteredEvent();
  virtual Ref<RefObject> Event_GetObjEvent(const String& name);
  std::function<void(const String& text)> onStringEvent;
  std::function<void(const NodeRef& node)> onObjEvent;
  std::function<void(Integer value)> onIntegerEvent;
  std::function<void()> onAlteredEvent;
  std::function<Ref<RefObject>(const String& name)> onGetObjEvent;

  // Whether a message would reach the owner now: the relay is on a window that has not
  // closed.
  bool OwnerIsOpen() const;
};
