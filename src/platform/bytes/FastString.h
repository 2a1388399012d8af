// FastString: the append buffer in which byte strings are built. Appends are amortised O(1);
// taking the result (GetResult, ToTessel) hands the bytes over and leaves the buffer empty,
// so one buffer can build many results in turn.
//
// Size is the room reserved. An append that would pass Size first raises the ResizeOnAppend
// event (a subclass may, for instance, write the buffer out and empty it); the append is then
// taken whole, the buffer growing when it still does not fit. Not copyable: hold it by
// Ref<FastString> or keep it on the stack and pass it by reference.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"

class FastString : public RefObject {
 public:
  // size: the room to reserve at once (0: none yet).
  explicit FastString(Integer size = 0);
  ~FastString() override;
  FastString(const FastString&) = delete;
  FastString& operator=(const FastString&) = delete;

  // ---- Appends -------------------------------------------------------------------------
  // The bytes of data (a nil Tessel appends nothing).
  void AppendData(const TesselArg& data);
  // count bytes of data from start (clamped as Tessel.Mid; kToEnd: to the end).
  void AppendSection(const TesselArg& data, Integer start, Integer count = kToEnd);
  // One byte (value taken modulo 256; 0 too).
  void AppendByte(Integer byteValue) {
    if (length_ < size_ && length_ < allocated_)
      buffer_[length_++] = static_cast<char>(byteValue);
    else
      AppendByteSlow(byteValue);
  }
  // count copies of a byte; nothing when count is below 1.
  void AppendMultiByte(Integer byteValue, Integer count);
  // value (taken as unsigned 32-bit) in upper-case hexadecimal, zero-padded to at least
  // minDigits digits.
  void AppendHex(Integer value, Integer minDigits = 2);
  // value as 4 bytes, most significant first.
  void AppendInteger(Integer value);
  // value in decimal ("-" for a negative value), the digits zero-padded to at least padTo.
  void AppendIntegerAsText(Integer value, Integer padTo = 1);
  // The UTF-8 bytes of a code point (nothing for a value that is no scalar value).
  void AppendUTF8(Integer codePoint);

  // ---- State ---------------------------------------------------------------------------
  Integer Length() const noexcept { return static_cast<Integer>(length_); }
  // Shorter: drops bytes from the end; longer: adds zero bytes. Below 0 counts as 0.
  void SetLength(Integer length);
  // The reserved room (at least Length).
  Integer Size() const noexcept { return static_cast<Integer>(size_); }
  // Reserves room for size bytes (never below Length; never raises ResizeOnAppend).
  void SetSize(Integer size);
  // Frees the room beyond Length.
  void Compact();
  // The bytes held, without copying; valid until the next change of the buffer.
  std::string_view View() const noexcept { return std::string_view(buffer_, length_); }
  // The bytes held as a new Tessel (a copy: the buffer keeps them).
  Tessel ViewBuffer() const;

  // ---- Results -------------------------------------------------------------------------
  // The bytes held as a new Tessel declared in from's form (nil from: UTF 0, big-endian);
  // the buffer is left empty and keeps its Size.
  Tessel GetResult(const Tessel& from = Tessel());
  // GetResult(nil): the conversion of the buffer to a Tessel.
  Tessel ToTessel() { return GetResult(); }
  Tessel Operator_Convert() { return GetResult(); }

  // Writes out the bytes held. The buffer itself has nowhere to write to and does nothing;
  // a subclass bound to a file overrides it.
  virtual void Flush();

 protected:
  // Event raised before an append of more bytes than Size leaves room for; length is the
  // Length the buffer needs for the append. Default: nothing (the buffer grows).
  virtual void ResizeOnAppend(Integer length);

 private:
  char* Reserve(std::size_t extra);
  void AppendByteSlow(Integer byteValue);  // room for extra more bytes; answers where they go
  void Grow(std::size_t needed);

  char* buffer_ = nullptr;  // std::malloc block of allocated_ bytes (may be null)
  std::size_t length_ = 0;
  std::size_t size_ = 0;       // the Size property: room promised before the event fires
  std::size_t allocated_ = 0;  // room really allocated (0 after a result took the block)
};
