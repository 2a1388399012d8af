// PackedText: a text held compressed (a zstd frame) while nobody reads it, such as an undo
// snapshot that is neither the document's present state nor shared with another text. Its
// bytes never change once packed, so copies share them, on any thread.
#pragma once

#include <memory>
#include <stop_token>
#include <string>

#include "platform/bytes/Tessel.h"

class PackedText {
 public:
  PackedText() = default;
  // text, compressed a stretch at a time, looking at stop between them; an empty PackedText
  // when it does not compress (the caller keeps the text) or was told to stop.
  static PackedText Pack(const Tessel& text, std::stop_token stop = {});
  // The text again, in a new object of its own, unpacked a stretch at a time; nil when the
  // bytes do not unpack or it was told to stop.
  Tessel Unpack(std::stop_token stop = {}) const;
  bool Empty() const { return !bytes_ || bytes_->empty(); }
  // Both are copies of one packing.
  bool SameAs(const PackedText& other) const { return bytes_ && bytes_ == other.bytes_; }
  // What it holds: the compressed bytes.
  std::size_t HeldBytes() const { return bytes_ ? bytes_->capacity() : 0; }
  Integer Length() const { return length_; }

 private:
  std::shared_ptr<const std::string> bytes_;
  Integer length_ = 0;
};
