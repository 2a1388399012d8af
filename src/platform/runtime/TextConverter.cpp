/*
 * Wraps one iconv descriptor per TextConverter. Each convert call prepends the bytes held back
 * last time, grows its output buffer on E2BIG, holds back an incomplete tail on EINVAL, and stops
 * at the first bad byte through Fail. consumed_ counts the input bytes accepted since the last
 * Reset and places the error. Finish flushes the shift state and reports held-back input.
 * GetTextConverter opens the descriptor, and ConvertEncoding is a one-shot wrapper over it.
 */
#include "platform/runtime/TextConverter.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace {

iconv_t Handle(void* h) { return static_cast<iconv_t>(h); }
// iconv_open returns (iconv_t)-1 on failure.
const iconv_t kNoHandle = reinterpret_cast<iconv_t>(-1);

// The code point of a well-formed UTF-8 sequence at in, or -1.
Integer DecodeUTF8(const unsigned char* in, std::size_t left) {
  if (left == 0) return -1;
  unsigned c = in[0];
  std::size_t n;
  UInt32 cp;
  if (c < 0x80) return static_cast<Integer>(c);
  // Lead bytes 0xC0 and 0xC1 are rejected because they can only start overlong two-byte forms.
  // Lead bytes above 0xF4 would lie past U+10FFFF.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return -1;
  }
  if (left < n) return -1;
  for (std::size_t i = 1; i < n; ++i) {
    if ((in[i] & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (in[i] & 0x3F);
  }
  // Three- and four-byte overlong forms are caught here. For example, E0 80 80 gives cp 0, which
  // is below 0x800, so the answer is -1.
  bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  return static_cast<Integer>(cp);
}

String Hex(Integer cp) {
  char buf[16];
  // Writes at least four hex digits, so 0xE9 becomes "U+00E9".
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

String NameOf(const Ref<TextEncoding>& enc) {
  return enc->internetName().empty() ? enc->iconvName() : enc->internetName();
}

}  // namespace

TextConverter::TextConverter(Ref<TextEncoding> source, Ref<TextEncoding> destination, void* handle)
    : source_(std::move(source)), destination_(std::move(destination)), handle_(handle) {}

TextConverter::~TextConverter() { iconv_close(Handle(handle_)); }

void TextConverter::Reset() {
  // An iconv call with all-null arguments returns the descriptor to its initial shift state.
  iconv(Handle(handle_), nullptr, nullptr, nullptr, nullptr);
  pending_.clear();
  consumed_ = 0;
  error_ = TextConversionError();
}

// The character at in, read in the source encoding: a code point, or -1 when
// the bytes are not a character of the source.
Integer TextConverter::CharacterAt(const char* in, std::size_t left) const {
  if (source_->code() == Encodings::UTF8()->code())
    return DecodeUTF8(reinterpret_cast<const unsigned char*>(in), left);
  // Other sources go through a separate probe converter to UTF-32BE, which tries prefixes of 1 to
  // 8 bytes until one yields a whole code point.
  iconv_t probe = iconv_open("UTF-32BE", source_->iconvName().c_str());
  if (probe == kNoHandle) return -1;
  Integer cp = -1;
  for (std::size_t n = 1; n <= left && n <= 8 && cp < 0; ++n) {
    // The probe is reset before each attempt so that a failed shorter prefix leaves no state
    // behind.
    iconv(probe, nullptr, nullptr, nullptr, nullptr);
    char* pin = const_cast<char*>(in);
    std::size_t inLeft = n;
    unsigned char out[8];
    char* pout = reinterpret_cast<char*>(out);
    std::size_t outLeft = sizeof out;
    std::size_t r = iconv(probe, &pin, &inLeft, &pout, &outLeft);
    // Success needs at least four output bytes, and the first four, read big-endian, form the code
    // point. A prefix that yields no output, such as a shift sequence, is not accepted.
    if (r != static_cast<std::size_t>(-1) && outLeft <= sizeof out - 4)
      cp = static_cast<Integer>((UInt32(out[0]) << 24) | (UInt32(out[1]) << 16) | (UInt32(out[2]) << 8) |
                                UInt32(out[3]));
  }
  iconv_close(probe);
  return cp;
}

void TextConverter::Fail(Integer character) {
  // consumed_ counts the bytes accepted before the failing character, so adding 1 gives its first
  // byte's 1-based position. For example, after 10 accepted bytes the position is 11.
  error_.position = consumed_ + 1;
  error_.character = character;
  if (character >= 0)
    error_.message = "The character " + Hex(character) + " at byte " + std::to_string(error_.position) +
                     " cannot be written in " + NameOf(destination_) + ".";
  else
    error_.message =
        "The data at byte " + std::to_string(error_.position) + " is not valid " + NameOf(source_) + ".";
}

String TextConverter::convert(const String& chunk) {
  // Once an error is set, every call answers empty until Reset.
  if (HasError()) return String();
  String input = pending_ + chunk;
  pending_.clear();
  String out;
  // Starts with room for 4 output bytes per input byte plus 16. Each E2BIG doubles the buffer.
  out.resize(input.size() * 4 + 16);
  char* in = input.data();
  std::size_t inLeft = input.size();
  std::size_t produced = 0;
  while (inLeft > 0) {
    // pout is recomputed from data() on each pass because a resize may move the buffer.
    char* pout = out.data() + produced;
    std::size_t outLeft = out.size() - produced;
    char* before = in;
    std::size_t r = iconv(Handle(handle_), &in, &inLeft, &pout, &outLeft);
    // iconv advances in even when it fails, so consumed_ already counts the bytes before the bad
    // one.
    consumed_ += static_cast<Integer>(in - before);
    produced = out.size() - outLeft;
    // Any result other than -1 means all the input was taken.
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2 + 16);
    } else if (errno == EINVAL) {
      pending_.assign(in, inLeft);  // an incomplete character: wait for more input
      break;
    } else {
      // EILSEQ and any other error stop the converter. The output produced before the bad byte is
      // still returned.
      Fail(CharacterAt(in, inLeft));
      break;
    }
  }
  out.resize(produced);
  return out;
}

String TextConverter::Finish() {
  if (HasError()) return String();
  String out;
  // Held-back bytes mean the text ended inside a character. The error is recorded and no
  // shift-back sequence is written.
  if (!pending_.empty()) {
    error_.position = consumed_ + 1;
    error_.character = -1;
    error_.message = "The data ends inside a character of " + NameOf(source_) + ".";
    pending_.clear();
  } else {
    out.resize(32);
    char* pout = out.data();
    std::size_t outLeft = out.size();
    // The 32 bytes are room for the shift-back sequence. The call's result is not checked.
    iconv(Handle(handle_), nullptr, nullptr, &pout, &outLeft);
    out.resize(out.size() - outLeft);
  }
  // Resets the state for a new text; an error stays until Reset.
  iconv(Handle(handle_), nullptr, nullptr, nullptr, nullptr);
  consumed_ = 0;
  return out;
}

String TextConverter::ConvertAll(const String& text) {
  String out = convert(text);
  out += Finish();
  return out;
}

Ref<TextConverter> GetTextConverter(const Ref<TextEncoding>& source, const Ref<TextEncoding>& destination) {
  if (!source || !destination) return nullptr;
  // iconv_open takes the target first, then the source.
  iconv_t cd = iconv_open(destination->iconvName().c_str(), source->iconvName().c_str());
  if (cd == kNoHandle) return nullptr;
  return New<TextConverter>(source, destination, static_cast<void*>(cd));
}

String ConvertEncoding(const String& s, const Ref<TextEncoding>& destination, const Ref<TextEncoding>& source,
                       TextConversionError* error) {
  Ref<TextEncoding> from = source ? source : Encodings::UTF8();
  Ref<TextConverter> conv = GetTextConverter(from, destination);
  if (!conv) {
    if (error) {
      // When no converter can be made, the failure is reported at position 1 with no character.
      error->position = 1;
      error->character = -1;
      error->message =
          "No converter from " + NameOf(from) + (destination ? " to " + NameOf(destination) : "") + ".";
    }
    return String();
  }
  String out = conv->ConvertAll(s);
  if (conv->HasError()) {
    if (error) *error = conv->Error();
    return String();
  }
  // On success, *error is cleared.
  if (error) *error = TextConversionError();
  return out;
}
