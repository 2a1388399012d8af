/*
 * Keeps one list of windows for the whole process, front-most first, with each entry holding a Ref
 * so a listed window stays alive. Adding puts a new window at the front, bringing to front moves
 * it to index 0, and removing drops it. Lookups read by index or find the first visible window,
 * skipping floating ones unless asked.
 */
#include "platform/gui/WindowList.h"

#include <algorithm>
#include <vector>

#include "platform/gui/Window.h"

namespace {
std::vector<Ref<Window>>& List() {
  static std::vector<Ref<Window>> list;
  return list;
}
}  // namespace

Integer WindowCount() { return static_cast<Integer>(List().size()); }

Ref<Window> WindowAt(Integer i) {
  if (i < 0 || i >= WindowCount()) return nullptr;
  return List()[static_cast<std::size_t>(i)];
}

Ref<Window> FrontVisibleWindow(bool includeFloating) {
  for (const Ref<Window>& w : List())
    if (w->Visible() && (includeFloating || !w->IsFloating())) return w;
  return nullptr;
}

namespace gui {

void WindowListAdd(Window* w) {
  auto& list = List();
  // A window already listed is left where it is; adding it again does not bring it forward.
  if (std::find(list.begin(), list.end(), w) == list.end()) list.insert(list.begin(), Ref<Window>(w));
}

void WindowListRemove(Window* w) {
  auto& list = List();
  auto it = std::find(list.begin(), list.end(), w);
  if (it == list.end()) return;
  Ref<Window> keep = *it;  // released after the list is consistent again
  list.erase(it);
}

void WindowListToFront(Window* w) {
  auto& list = List();
  auto it = std::find(list.begin(), list.end(), w);
  if (it == list.end() || it == list.begin()) return;
  // Held across the erase so the list's reference is not the last one while the window moves.
  Ref<Window> keep = *it;
  list.erase(it);
  list.insert(list.begin(), keep);
}

}  // namespace gui
