// Converters between two text encodings, on iconv. A converter keeps one
// conversion state across calls, so a text may be fed in chunks cut anywhere:
// an incomplete character at the end of a chunk waits for the next one, and a
// shift state (ISO-2022-JP) carries over. Nothing is ever dropped or replaced:
// the first byte that cannot be read, or the first character that the target
// cannot hold, stops the converter and is reported; later calls give nothing
// until Reset.
#pragma once

#include "platform/runtime/Ref.h"
#include "platform/runtime/TextEncoding.h"
#include "platform/runtime/Types.h"

// What stopped a conversion.
struct TextConversionError {
  // 1-based byte position, in all the input given since the last Reset, of the
  // first byte of the character that failed; 0 when nothing failed.
  Integer position = 0;
  // The character the target encoding cannot hold, as a code point; -1 when the
  // input bytes themselves are not valid in the source encoding (or end inside a character).
  Integer character = -1;
  // A sentence for the user.
  String message;

  Boolean Failed() const noexcept { return position > 0; }
};

class TextConverter : public RefObject {
 public:
  // Use GetTextConverter.
  TextConverter(Ref<TextEncoding> source, Ref<TextEncoding> destination, void* handle);
  ~TextConverter() override;
  TextConverter(const TextConverter&) = delete;
  TextConverter& operator=(const TextConverter&) = delete;

  const Ref<TextEncoding>& sourceEncoding() const noexcept { return source_; }
  const Ref<TextEncoding>& destinationEncoding() const noexcept { return destination_; }

  // Converts one chunk and keeps the state for the next. An incomplete character
  // at the end is held back until more input comes or Finish is called.
  String convert(const String& chunk);
  // Ends the text: the bytes that bring the target back to its initial shift
  // state, and an error when input was held back. The converter is ready for a
  // new text afterwards (the error, if any, stays until Reset).
  String Finish();
  // convert then Finish: a whole text in one call.
  String ConvertAll(const String& text);
  // Forgets the state, the held-back input and any error.
  void Reset();

  Boolean HasError() const noexcept { return error_.Failed(); }
  const TextConversionError& Error() const noexcept { return error_; }

 private:
  void Fail(Integer character);
  Integer CharacterAt(const char* in, std::size_t left) const;

  Ref<TextEncoding> source_;
  Ref<TextEncoding> destination_;
  void* handle_;
  String pending_;
  Integer consumed_ = 0;
  TextConversionError error_;
};

// A converter from source to destination; nil when either is nil or iconv cannot convert between them.
Ref<TextConverter> GetTextConverter(const Ref<TextEncoding>& source, const Ref<TextEncoding>& destination);

// s, taken to be in source (UTF-8 when nil), converted to destination. On failure
// the answer is the empty String and, when error is given, *error says what failed.
String ConvertEncoding(const String& s, const Ref<TextEncoding>& destination,
                       const Ref<TextEncoding>& source = nullptr, TextConversionError* error = nullptr);
