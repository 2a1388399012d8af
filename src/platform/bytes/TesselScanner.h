// TesselScanner: steps through a text from key to key of a ByteKeyTable. Each MoveNext
// finds the earliest position at or after the previous match where a key starts, takes the
// longest key there (so with both CR and CR LF as keys, CR LF is one match) and answers its
// value; nil when no key is left. The bytes between two matches form the gap.
#pragma once

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Disposable.h"
#include "platform/bytes/Tessel.h"
#include "platform/bytes/ByteKeyTable.h"

class TesselScanner : public RefObject, public Disposable {
 public:
  TesselScanner();
  TesselScanner(const Ref<ByteKeyTable>& dictionary, const Tessel& data = Tessel());

  Ref<ByteKeyTable> Dictionary() const { return dictionary_; }
  void SetDictionary(const Ref<ByteKeyTable>& dictionary) { dictionary_ = dictionary; }
  // The text scanned; setting it (nil too) starts over at byte 1.
  Tessel Data() const { return data_; }
  void SetData(const Tessel& data);
  // Starts over at byte 1.
  void Reset();

  // The value of the next key found, passing over keys whose value is the very object
  // ignore; nil at the end (and when Data or Dictionary is nil). After a match: NextStart is
  // the position after the key, GapStart/GapLength the bytes from the end of the previous
  // match (or byte 1) up to the key, FoundStart/FoundLength the key itself. At the end: the
  // gap is the rest of the text, FoundStart 0, NextStart Length + 1.
  virtual Ref<RefObject> MoveNext(const Ref<RefObject>& ignore = nullptr);
  Integer NextStart() const noexcept { return nextStart_; }
  Integer GapStart() const noexcept { return gapStart_; }
  Integer GapLength() const noexcept { return gapLength_; }
  Integer FoundStart() const noexcept { return foundStart_; }
  Integer FoundLength() const noexcept { return foundLength_; }

  // Lets go of the text and the dictionary.
  void Dispose() override;

 private:
  Ref<ByteKeyTable> dictionary_;
  Tessel data_;
  Integer nextStart_ = 1;
  Integer gapStart_ = 1;
  Integer gapLength_ = 0;
  Integer foundStart_ = 0;
  Integer foundLength_ = 0;
};
