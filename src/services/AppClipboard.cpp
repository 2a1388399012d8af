#include "services/AppClipboard.h"

#include "services/AppWindowRoles.h"
#include "platform/gui/Clipboard.h"
#include "platform/bytes/Tessel.h"

Ref<Window> AppClipboard::OpenClip;

void AppClipboard::SetClipBoard(const String& text) {
  if (text.empty()) return;
  Clipboard clipboard;
  clipboard.SetText(text);
  clipboard.Close();
  const Ref<Window> viewer = OpenClip;
  if (auto* role = dynamic_cast<ClipboardViewerRole*>(viewer.Get())) role->ShowClip();
}

String AppClipboard::GetClipBoard() {
  Clipboard clipboard;
  const Tessel text(clipboard.Text());
  clipboard.Close();
  // The desktop hands text over as UTF-8; the conversion only mends bytes that are not.
  text.SetUTF(8);
  return text.ConvertToUTF8().ToString();
}
