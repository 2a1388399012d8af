#include "holders/HolderDocumentTarget.h"

#include "platform/gui/WindowList.h"

namespace HolderDocuments {

namespace {
Finder& Installed() {
  static Finder finder;
  return finder;
}
}  // namespace

HolderDocumentTarget* FindDocumentWindow() {
  if (Installed()) return Installed()();
  for (Integer i = 0; i < WindowCount(); ++i) {
    Ref<Window> w = WindowAt(i);
    if (!w || w->IsClosed()) continue;
    auto* target = dynamic_cast<HolderDocumentTarget*>(w.Get());
    if (!target) continue;
    // The front document takes nothing while its input is held (it is being judged); no
    // document behind it takes what was meant for it.
    return w->InputHeld() ? nullptr : target;
  }
  return nullptr;
}

Finder SetFinder(Finder finder) {
  Finder previous = std::move(Installed());
  Installed() = std::move(finder);
  return previous;
}

}  // namespace HolderDocuments
