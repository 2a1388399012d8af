// PackedText: a text held compressed (a zstd frame) while nobody reads it, such as an undo
// snapshot that is neither the document's present state nor shared with another text.
#pragma once

#include <stop_token>
#include <string>

#include "platform/bytes/Tessel.h"

class PackedText {
 public:
  PackedText() = default;
  // text, compressed a stretch at a time, looking at stop between them; an empty PackedText
  // when it does not compress (the caller keeps the text) or was told to stop.
  static PackedText Pack(const Tessel& text, std::stop_token stop = {});
  // The text again, in a new object of its own; nil when the bytes do not unpack.
  Tessel Unpack() const;
  bool Empty() const { return bytes_.empty(); }
  // What it holds: the compressed bytes.
  std::size_t HeldBytes() const { return bytes_.capacity(); }
  Integer Length() const { return length_; }

 private:
  std::string bytes_;
  Integer length_ = 0;
};
