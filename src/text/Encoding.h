// Encoding: the program's one way of naming a text encoding. A descriptor is
// a Unicode form (UTF-8, UTF-16 or UTF-32 with its byte order), a platform
// encoding shown under a nickname, a script-defined byte mapping, or the
// automatic descriptor "(Automatic)", which guesses the encoding of each text it
// converts from. Descriptors are shared by reference: always make them with
// New<Encoding>, since conversions hand the descriptor on by handle.
#pragma once

#include "platform/runtime/Ref.h"
#include "platform/runtime/TextEncoding.h"
#include "platform/runtime/Types.h"

class ConversionResult;
class TextEncodeByScript;
class UTFGuesser;

class Encoding : public RefObject {
 public:
  // UTF-8 (big-endian flag true).
  Encoding();
  // A Unicode form: utf 8, 16 or 32 and its byte order.
  Encoding(Integer utf, Boolean bigEndian);
  // A platform encoding under a nickname, or the matching Unicode form when enc is one of
  // the platform's Unicode encodings (the nickname is then dropped). enc must not be nil.
  Encoding(const Ref<TextEncoding>& enc, const String& nickName);
  // A script-defined encoding, named after its mapping.
  explicit Encoding(const Ref<TextEncodeByScript>& custom);
  // The automatic descriptor around a guesser.
  explicit Encoding(const Ref<UTFGuesser>& guesser);
  ~Encoding() override;
  Encoding(const Encoding&) = delete;
  Encoding& operator=(const Encoding&) = delete;

  // 8, 16 or 32 for a Unicode form; 0 otherwise (an automatic descriptor takes the
  // guessed form over at each adjustment).
  Integer UTF = 0;
  // Byte order of the Unicode form: true big-endian.
  Boolean BE = false;
  // The display name of the platform, script-defined and automatic kinds; empty for a Unicode form.
  String NickName;
  Ref<TextEncodeByScript> CustomEnc;
  Ref<UTFGuesser> AutoAdjuster;

  // Same encoding; names never count, two automatic descriptors are always equal.
  Boolean Equals(const Ref<Encoding>& other) const;
  // The display name, also the key of look-ups by name and of the default-encoding preference.
  String Name() const;
  // Asserts a non-empty name ("Encoding has an empty name!").
  void SanityCheck() const;
  // The internet name: the platform encoding's, "UTF-8"/"UTF-16"/"UTF-32" for a Unicode
  // form (no byte-order suffix), empty for the script-defined and automatic kinds.
  String NetName() const;
  // NickName when it is set, else the Unicode form's name.
  String ShortName() const;
  Boolean IsUTF() const { return UTF > 7; }
  // The byte-order mark of a Unicode form; empty for the other kinds.
  String GetBOM() const;
  // The platform encoding has that base value.
  Boolean BaseEquals(Integer base) const;
  Boolean IsCustom() const { return static_cast<bool>(CustomEnc); }
  Boolean IsRB() const { return static_cast<bool>(RBEnc); }
  // The conversion pipeline can convert to and from this encoding.
  Boolean CanConvert() const;
  // The platform encoding (nil for the other kinds).
  Ref<TextEncoding> InternalEnc() const { return RBEnc; }
  // The platform encoding to hand to platform calls: the own one; UTF-8; UTF-16
  // big-endian, and little-endian only when allowLE; nil for UTF-32 and the rest.
  Ref<TextEncoding> PlatformEncoding(Boolean allowLE) const;
  Integer BOMLen() const { return static_cast<Integer>(GetBOM().size()); }
  // "UTF-" and the width, or "(Unknown encoding)" when the descriptor is no Unicode form.
  String UTFStartName() const;

  // data, taken to be in this encoding, converted to UTF-8. UTF-8 data comes back
  // unchanged (a leading byte-order mark included, nothing verified). When the
  // conversion fails the answer is empty and failure holds the result that says why
  // (ErrMsg, ErrPos, ErrChar); on success failure is nil.
  String ConvertToUTF8(const String& data, Ref<ConversionResult>& failure);

  // Called by the pipeline on its source before each conversion: the automatic
  // descriptor guesses the encoding of the result's data and takes its form over.
  void AdjustEncodingFor(const Ref<ConversionResult>& result);

 private:
  void MakeUnicode(Integer utf, Boolean bigEndian);
  String UTFName() const { return UTFStartName() + UTFEnding(); }
  String UTFEnding() const { return BE ? String() : String("-LE"); }

  Ref<TextEncoding> RBEnc;
};
