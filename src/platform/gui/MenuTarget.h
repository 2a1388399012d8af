// What a menu command can be sent to: a control, a window or the application.
// The menu bar offers a chosen item to the focused control, then the front
// window, then the application; the first that answers true has handled it.
// Before any menu shows, and before a shortcut is matched, every target in the
// same chain gets EnableMenuItems to enable the items it can serve now.
#pragma once

#include <functional>
#include <map>

#include "platform/runtime/Types.h"

class MenuHandlerTarget {
 public:
  // A handler of one item; index is the position of a chosen run-time list
  // entry (1-based; 0 for plain items). Answers true when it handled it.
  using Handler = std::function<bool(Integer index)>;

  MenuHandlerTarget() = default;
  MenuHandlerTarget(const MenuHandlerTarget&) = delete;
  MenuHandlerTarget& operator=(const MenuHandlerTarget&) = delete;
  virtual ~MenuHandlerTarget() = default;

  // Offers the item named itemName (case ignored). The default runs the
  // handler registered under that name, if any; subclasses may override and
  // fall back to this.
  virtual bool HandleMenuAction(const String& itemName, Integer index = 0) {
    auto it = handlers_.find(Fold(itemName));
    if (it == handlers_.end() || !it->second) return false;
    return it->second(index);
  }

  // The enabling pass: enable (and caption or check) the items this target
  // serves. Items start disabled on every pass.
  virtual void EnableMenuItems() {}

  // Binds a handler to an item name (the method `_<name>_Action` of the
  // design); a second binding for the same name replaces the first.
  void AddMenuHandler(const String& itemName, Handler handler) {
    handlers_[Fold(itemName)] = std::move(handler);
  }
  void AddMenuHandler(const String& itemName, std::function<bool()> handler) {
    handlers_[Fold(itemName)] = [h = std::move(handler)](Integer) { return h ? h() : false; };
  }
  void RemoveMenuHandler(const String& itemName) { handlers_.erase(Fold(itemName)); }
  bool HasMenuHandler(const String& itemName) const { return handlers_.count(Fold(itemName)) != 0; }

 private:
  static String Fold(const String& s) {
    String r = s;
    for (char& c : r)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
  }
  std::map<String, Handler> handlers_;
};
