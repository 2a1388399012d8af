// The desktop clipboard's text. Texts are UTF-8 on the program's side.
#pragma once

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class Clipboard : public RefObject {
 public:
  Clipboard() = default;
  bool TextAvailable() const;
  // The clipboard's text (empty when it holds none).
  String Text() const;
  // Puts text on the clipboard at once.
  void SetText(const String& text);
  // Kept for the framework's protocol; nothing is pending.
  void Close() {}
};
