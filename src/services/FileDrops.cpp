/*
 * Registers the same five drop types, in table order, on a window, a canvas or a list box by
 * running one template over the type table, so all three entry points accept the same set.
 */
#include "services/FileDrops.h"

#include "platform/gui/Canvas.h"
#include "platform/gui/ListBox.h"

namespace FileDrops {

namespace {

const char* const kAcceptedFileTypes[] = {"any", "text", "Arbolet Holder", "Arbolet Document", "pref"};

template <class T>
void AcceptAllFiles(T& target) {
  for (const char* type : kAcceptedFileTypes) target.AcceptFileDrop(type);
}

}  // namespace

void WindowAcceptAllFiles(const Ref<Window>& window) { AcceptAllFiles(*window); }

void ControlAcceptAllFiles(const Ref<Canvas>& control) { AcceptAllFiles(*control); }

void ControlAcceptAllFiles(const Ref<ListBox>& control) { AcceptAllFiles(*control); }

}  // namespace FileDrops
