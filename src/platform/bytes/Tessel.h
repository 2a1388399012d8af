// Tessel: the program's byte string. A Tessel is a cheap handle (one pointer) to a shared,
// reference-counted object whose bytes never change once made.
//
// Conventions shared by every operation of the library:
// - Positions are 1-based byte offsets. A start of 0 (or below) counts as 1.
// - A finish or count of kToEnd (2147483647), or anything past the end, means "to the end".
// - Searches answer the first matching position in Start..Finish, 0 for none; an empty range
//   (Finish before Start, Start past the end) finds nothing. Matches must lie wholly in the range.
// - dir true searches forward (answers the first match), dir false backward (the last match).
//   The Rev forms only change the default of dir; In/Out forms only change the default of isin.
// - White space is exactly space (32), TAB (9), CR (13) and LF (10).
// - lexical false compares bytes exactly; lexical true ignores the case of the ASCII letters
//   A-Z/a-z (other bytes compare exactly).
// - nil (a default-constructed handle) is not empty: Exists/IsEmpty accept nil, every member
//   function called on nil throws NilObjectException. A nil argument where a byte string is
//   expected counts as no bytes (it never matches, and appends nothing) unless said otherwise.
// - Every value carries a declared form: UTF (0 none/one byte per character, 8, 16, 32) and
//   BigEndian. Both are shared by all handles of the same object and may be set at any time;
//   a new value has UTF 0 and BigEndian true; values derived from one (Mid, Left, Range,
//   ReplaceAll, Operator_Add, ObjectCopy, ...) take its form.
// - No operator== is defined: use Equals (bytes) or Compare/CompareIgnoringCase (order, and
//   equality ignoring letter case).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "platform/runtime/Ref.h"
#include "platform/runtime/RuntimeException.h"
#include "platform/runtime/Types.h"

class Tessel;
class TesselArg;
class ByteSet;
class FastString;

// The shared object behind Tessel handles: the bytes and the declared form. Bytes are either
// stored inline after the object, in a heap block it owns, or are a slice of another object's
// bytes (which it keeps alive). Callers never see the difference. The objects come from
// SmallBlocks when they fit.
class TesselRep final : public RefObject {
 public:
  const char* Bytes() const noexcept { return data_; }
  Integer Length() const noexcept { return length_; }
  Integer Form() const noexcept { return utf_; }
  bool IsBigEndian() const noexcept { return bigEndian_; }
  void SetForm(Integer utf) noexcept { utf_ = static_cast<std::int8_t>(utf); }
  void SetBigEndian(bool be) noexcept { bigEndian_ = be; }

  // A new object holding a copy of n bytes (n may be 0).
  static TesselRep* Copy(const char* bytes, std::size_t n);
  // A new object of n uninitialised bytes; *out receives where to write them.
  static TesselRep* Uninitialised(std::size_t n, char** out);
  // A new object taking over a block from std::malloc (freed with std::free).
  static TesselRep* Adopt(char* mallocBlock, std::size_t n);
  // A new object showing n bytes at p, which lie inside source's bytes. Short or small
  // slices of a large source are copied instead, so that a tiny value never pins a big one.
  static TesselRep* Slice(const TesselRep* source, const char* p, std::size_t n);
  // Makes this object own its bytes (no-op unless it is a slice).
  void Detach();

  ~TesselRep() override;
  // The block's size depends on the object (inline bytes, an owner link), so the object is
  // destroyed and its block freed here.
  static void operator delete(TesselRep* rep, std::destroying_delete_t) noexcept;

 private:
  enum class Kind : std::uint8_t { Inline, Heap, Slice };
  TesselRep(const char* data, Integer length, Kind kind) noexcept
      : length_(length), data_(data), kind_(kind) {}
  // Where inline bytes start: the end of the fields, not of the (padded) object.
  static constexpr std::size_t kInlineOffset = 28;
  // A new object in a block of kInlineOffset + extra bytes (inline kind; never less than the
  // object) or sizeof(TesselRep) + extra bytes; *tail receives the extra bytes.
  static TesselRep* Make(std::size_t extra, const char* data, Integer length, Kind kind, char** tail);
  std::size_t BlockSize() const noexcept;
  // A slice's owner (the object whose bytes it shows) is kept after the object, so that
  // the other kinds do not pay for the link.
  const TesselRep*& OwnerLink() const noexcept {
    return *reinterpret_cast<const TesselRep**>(const_cast<TesselRep*>(this) + 1);
  }

  // The length first, beside the 32-bit reference count, so that the fields end at
  // kInlineOffset, where inline bytes start: 4 bytes before the end of the object.
  Integer length_;
  const char* data_;
  std::int8_t utf_ = 0;
  bool bigEndian_ = true;
  Kind kind_;
  bool ownerLink_ = false;  // the block holds an owner link (a slice, or a detached one)
};

class Tessel {
 public:
  // nil.
  Tessel() noexcept = default;
  Tessel(std::nullptr_t) noexcept {}
  // The bytes of a C string (a null pointer gives an empty value), of a String or a view.
  Tessel(const char* s);
  Tessel(const char* bytes, Integer length);
  Tessel(const String& s);
  Tessel(std::string_view s);
  // A handle to rep, taking a new reference (rep may be null: nil).
  static Tessel FromRep(TesselRep* rep) noexcept {
    if (rep) rep->AddRef();
    return Adopt(rep);
  }
  // A handle to rep that takes over a reference the caller already holds.
  static Tessel Adopt(TesselRep* rep) noexcept {
    Tessel t;
    t.p_ = rep;
    return t;
  }

  Tessel(const Tessel& o) noexcept : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  Tessel(Tessel&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  Tessel& operator=(const Tessel& o) noexcept {
    Tessel(o).Swap(*this);
    return *this;
  }
  Tessel& operator=(Tessel&& o) noexcept {
    Tessel(std::move(o)).Swap(*this);
    return *this;
  }
  ~Tessel() {
    if (p_) p_->Release();
  }
  void Swap(Tessel& o) noexcept { std::swap(p_, o.p_); }

  // ---- Making values -------------------------------------------------------------------
  // A new, empty value (a distinct object: its form can be set on its own).
  static Tessel New();
  // The UTF-8 bytes of a code point; a value that is no Unicode scalar value (negative,
  // a surrogate, above U+10FFFF) gives an empty value. FromCodePoint is the same.
  static Tessel Chr(Integer codePoint);
  static Tessel FromCodePoint(Integer codePoint) { return Chr(codePoint); }
  // One byte (the value taken modulo 256).
  static Tessel ChrB(Integer byteValue);
  // The byte-order mark of a form: 8 (and 1): EF BB BF; 16: FE FF, or FF FE when little-endian;
  // 32: 00 00 FE FF, or FF FE 00 00 when little-endian; any other form: empty. The result
  // is declared in that form.
  static Tessel BOM(Integer form, Boolean bigEndian = true);
  // A Tessel held in an object handle (the value of a ByteKeyTable, for instance);
  // nil when obj is nil or is not a Tessel.
  static Tessel FromObject(const Ref<RefObject>& obj) noexcept;
  static bool IsTessel(const Ref<RefObject>& obj) noexcept;

  // ---- Identity and form ---------------------------------------------------------------
  bool IsNil() const noexcept { return p_ == nullptr; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  // The object as an object handle (nil for nil), e.g. to store it in a ByteKeyTable.
  Ref<RefObject> AsObject() const noexcept { return Ref<RefObject>(p_); }
  operator Ref<RefObject>() const noexcept { return AsObject(); }
  TesselRep* Rep() const noexcept { return p_; }
  // true when both handles are the same object (or both nil).
  bool SameObject(const Tessel& o) const noexcept { return p_ == o.p_; }

  Integer Length() const { return Get()->Length(); }
  // Declared form: 0, 8, 16 or 32 (SetUTF with any other value throws OutOfBoundsException).
  Integer UTF() const { return Get()->Form(); }
  void SetUTF(Integer form) const;
  Boolean BigEndian() const { return Get()->IsBigEndian(); }
  void SetBigEndian(Boolean bigEndian) const { Get()->SetBigEndian(bigEndian); }

  // The bytes without copying; valid while any handle keeps the object. Not NUL-terminated.
  std::string_view View() const {
    return std::string_view(Get()->Bytes(), static_cast<std::size_t>(Length()));
  }
  const char* Data() const { return Get()->Bytes(); }
  // The bytes as a String (Operator_Convert to String).
  String ToString() const { return String(View()); }
  String Operator_Convert() const { return ToString(); }
  explicit operator String() const { return ToString(); }

  // A new object with the same bytes and form (shares the bytes; O(1)).
  Tessel ObjectCopy() const;
  // Makes the object own its bytes when it shows a part of a larger value; answers itself.
  Tessel UnSplit() const;

  // ---- Bytes and substrings ----------------------------------------------------------------
  // The byte 0..255 at pos; -1 when pos lies outside 1..Length.
  Integer ByteValue(Integer pos) const;
  // The code point of the UTF-8 character that starts at pos; -1 when pos lies outside the
  // value or no valid UTF-8 character starts there.
  Integer UTF8Value(Integer pos) const;
  // The byte length of the character at pos: that of a valid UTF-8 sequence, else 1;
  // 0 outside the value.
  Integer UTF8CharLength(Integer pos) const;
  // count bytes from start (fewer at the end); count below 1 or start past the end: empty.
  Tessel Mid(Integer start, Integer count = kToEnd) const;
  // The first count bytes / the last count bytes.
  Tessel Left(Integer count) const;
  Tessel Right(Integer count) const;
  // Mid counted from the end: position 1 is the last byte; the result is the count bytes
  // ending there, in their order. RevMid(n + 1) drops the last n bytes.
  Tessel RevMid(Integer start, Integer count = kToEnd) const;
  // The bytes start..after-1; empty when after <= start.
  Tessel Range(Integer start, Integer after) const;
  // Without leading and trailing white space.
  Tessel Trim() const;

  // ---- Comparison ----------------------------------------------------------------------
  // Same bytes (lexical true: ignoring ASCII letter case). Nil is equal to nothing.
  Boolean Equals(const TesselArg& x, Boolean lexical = false) const;
  // Sign of the comparison (-1, 0, 1): unsigned byte order, a proper prefix first; with
  // lexical true on ASCII-case-folded bytes. Against nil: 1.
  Integer Compare(const TesselArg& x, Boolean lexical = false) const;
  // The comparison operator of the original: Compare(x, true), so 0 also for texts that
  // differ only in letter case; non-zero against nil for every value, an empty one included.
  Integer CompareIgnoringCase(const TesselArg& x) const;
  // true when x's bytes stand at start and lie within the length bytes from start
  // (length kToEnd: to the end). An empty x matches at 1..Length+1.
  Boolean MidEquals(Integer start, Integer length, const TesselArg& x, Boolean lexical = false) const;
  // A hash of the bytes (TesselHash uses it).
  std::size_t Hash() const;

  // ---- Searches (see the conventions above) -------------------------------------------
  Integer InByte(Integer start, Integer finish, Integer byteValue, Boolean dir = true) const;
  Integer InRevByte(Integer start, Integer finish, Integer byteValue, Boolean dir = false) const {
    return InByte(start, finish, byteValue, dir);
  }
  // Occurrences of find (an empty or nil find is never found).
  Integer InStr(Integer start, Integer finish, const TesselArg& find, Boolean lexical = false) const;
  Integer InRevStr(Integer start, Integer finish, const TesselArg& find, Boolean lexical = false) const;
  // White (isin true) or non-white (isin false) bytes.
  Integer InWhite(Integer start, Integer finish, Boolean dir = true, Boolean isin = true) const;
  Integer OutWhite(Integer start, Integer finish, Boolean dir = true, Boolean isin = false) const {
    return InWhite(start, finish, dir, isin);
  }
  Integer InRevWhite(Integer start, Integer finish, Boolean dir = false, Boolean isin = true) const {
    return InWhite(start, finish, dir, isin);
  }
  Integer OutRevWhite(Integer start, Integer finish, Boolean dir = false, Boolean isin = false) const {
    return InWhite(start, finish, dir, isin);
  }
  // Characters in (isin true) or not in (isin false) the set. The text is read as UTF-8: a
  // character is a valid UTF-8 sequence, or else a single byte. The answer is the position
  // of the character's first byte; the character must start within the range.
  Integer InCharSet(Integer start, Integer finish, const ByteSet& set, Boolean dir = true,
                    Boolean isin = true) const;
  Integer OutCharSet(Integer start, Integer finish, const ByteSet& set, Boolean dir = true,
                     Boolean isin = false) const {
    return InCharSet(start, finish, set, dir, isin);
  }
  Integer InRevCharSet(Integer start, Integer finish, const ByteSet& set, Boolean dir = false,
                       Boolean isin = true) const {
    return InCharSet(start, finish, set, dir, isin);
  }
  Integer OutRevCharSet(Integer start, Integer finish, const ByteSet& set, Boolean dir = false,
                        Boolean isin = false) const {
    return InCharSet(start, finish, set, dir, isin);
  }
  // The same with a set held by handle (a nil set throws NilObjectException).
  Integer InCharSet(Integer start, Integer finish, const Ref<ByteSet>& set, Boolean dir = true,
                    Boolean isin = true) const {
    return InCharSet(start, finish, *set, dir, isin);
  }
  Integer OutCharSet(Integer start, Integer finish, const Ref<ByteSet>& set, Boolean dir = true,
                     Boolean isin = false) const {
    return InCharSet(start, finish, *set, dir, isin);
  }
  Integer InRevCharSet(Integer start, Integer finish, const Ref<ByteSet>& set, Boolean dir = false,
                       Boolean isin = true) const {
    return InCharSet(start, finish, *set, dir, isin);
  }
  Integer OutRevCharSet(Integer start, Integer finish, const Ref<ByteSet>& set, Boolean dir = false,
                        Boolean isin = false) const {
    return InCharSet(start, finish, *set, dir, isin);
  }

  // The decimal integer written in start..finish: leading white space, an optional sign and
  // the digits up to the first non-digit; 0 when there are no digits. Saturates at the
  // Integer limits.
  Integer TextInteger(Integer start = 1, Integer finish = kToEnd) const;

  // ---- New values ----------------------------------------------------------------------
  // A copy with every byte findByte replaced by replByte (both taken modulo 256).
  Tessel ReplaceAll(Integer findByte, Integer replByte) const;
  // Every occurrence of find, left to right without overlap, replaced by repl (nil: nothing).
  Tessel ReplaceAll(const TesselArg& find, const TesselArg& repl, Boolean lexical = false) const;
  // These bytes followed by x's (Operator_Add) / x's bytes followed by these (Operator_AddRight).
  Tessel Operator_Add(const TesselArg& x) const;
  Tessel Operator_AddRight(const TesselArg& x) const;

  // ---- UTF-8 ---------------------------------------------------------------------------
  // Characters are counted as valid UTF-8 sequences, each other byte counting as one.
  Integer LengthUTF8() const;
  // The byte position where the charPos-th character begins (charPos below 1 counts as 1);
  // one past the last character (or beyond) maps to Length + 1.
  Integer Scan_UTF8ToByte(Integer charPos) const;
  // The character position of the character holding bytePos (below 1 counts as 1); a
  // position past the end maps to LengthUTF8 + 1.
  Integer Scan_ByteToUTF8(Integer bytePos) const;
  // The number of characters that start in the byte range start..start+length-1.
  Integer ScanMid_ByteToUTF8(Integer start, Integer length) const;
  // The number of bytes (0..3) of an unfinished but so far valid UTF-8 sequence at the end.
  Integer Scan_BadUTF8AtEnd() const;
  // 0 when the bytes are valid in the declared form, else the position of the first bad byte
  // (for UTF-8 the first byte of the bad or unfinished sequence; for UTF-16/32 the first byte
  // of the bad or incomplete unit). Form 0 is always valid.
  Integer Verify() const;
  // No byte above 127.
  Boolean IsASCII() const;
  // The bytes as valid UTF-8 (declared UTF 8): every maximal invalid part of a sequence is
  // replaced by `replacement` when it is 0..127, by the UTF-8 of the code point when it is a
  // scalar value from 256 up, and removed when it is 128..255, negative or no scalar value.
  Tessel Cleanse(Integer replacement = 63) const;

  // ---- Encodings -----------------------------------------------------------------------
  // The length of a byte-order mark at the start (EF BB BF: 3; 00 00 FE FF and FF FE 00 00:
  // 4; FE FF and FF FE: 2), setting UTF and BigEndian to its form; 0 without a mark, with
  // both left unchanged.
  Integer EncodingReadBOM() const;
  // Sets UTF and BigEndian from the layout of an XML text's start: a byte-order mark; else the
  // zero bytes among the first four (00 00 00 xx: 32 BE, xx 00 00 00: 32 LE, 00 xx 00 xx:
  // 16 BE, xx 00 xx 00: 16 LE); anything else UTF-8.
  void EncodingXMLGuess() const;
  // The characters re-encoded from the declared form into `form` (0, 8, 16, 32), declared in
  // that form. The same form (and byte order) gives the same bytes. Invalid input becomes
  // U+FFFD; characters form 0 cannot hold (from U+0100) become "?".
  Tessel ConvertTo(Integer form, Boolean bigEndian = true) const;
  Tessel ConvertToUTF8() const { return ConvertTo(8, true); }

 private:
  TesselRep* Get() const {
    if (!p_) throw NilObjectException();
    return p_;
  }
  Tessel Derived(TesselRep* rep) const;  // adopts rep, copying this value's form into it

  TesselRep* p_ = nullptr;
};

// Any byte-string argument: a Tessel (possibly nil), a String, a view or a C string (a null
// pointer counts as empty). It only points at the bytes and lives for the call.
class TesselArg {
 public:
  TesselArg(const Tessel& t) noexcept
      : view_(t.IsNil() ? std::string_view() : std::string_view(t.Rep()->Bytes(), t.Rep()->Length())),
        nil_(t.IsNil()),
        rep_(t.Rep()) {}
  TesselArg(const String& s) noexcept : view_(s) {}
  TesselArg(std::string_view s) noexcept : view_(s) {}
  TesselArg(const char* s) noexcept : view_(s ? std::string_view(s) : std::string_view()) {}

  std::string_view View() const noexcept { return view_; }
  const char* Data() const noexcept { return view_.data(); }
  std::size_t Size() const noexcept { return view_.size(); }
  bool IsNil() const noexcept { return nil_; }
  // The Tessel object given, if one was (lets callers share it instead of copying).
  TesselRep* Rep() const noexcept { return rep_; }

 private:
  std::string_view view_;
  bool nil_ = false;
  TesselRep* rep_ = nullptr;
};

// Joining: a new value with the left bytes followed by the right ones. The form is the
// Tessel operand's (the left one when both are Tessel values). A nil left Tessel throws
// NilObjectException; a nil right Tessel adds nothing.
Tessel operator+(const Tessel& a, const TesselArg& b);
Tessel operator+(const String& a, const Tessel& b);
Tessel operator+(const char* a, const Tessel& b);
Tessel operator+(std::string_view a, const Tessel& b);
inline Tessel& operator+=(Tessel& a, const TesselArg& b) { return a = a + b; }

// Present: not nil and at least one byte. IsEmpty is the negation (true for nil).
bool Exists(const Tessel& t) noexcept;
bool Exists(const String& s) noexcept;
bool Exists(std::string_view s) noexcept;
bool Exists(const char* s) noexcept;
bool IsEmpty(const Tessel& t) noexcept;
bool IsEmpty(const String& s) noexcept;
bool IsEmpty(std::string_view s) noexcept;
bool IsEmpty(const char* s) noexcept;

// Where a String's bytes are stored (two Strings are the same stored value when equal).
inline const void* Address(const String& s) noexcept { return s.data(); }

// For unordered containers keyed by Tessel: hash of the bytes, byte-exact equality
// (nil hashes as 0 and equals only nil).
struct TesselHash {
  std::size_t operator()(const Tessel& t) const noexcept;
};
struct TesselEqual {
  bool operator()(const Tessel& a, const Tessel& b) const noexcept;
};
