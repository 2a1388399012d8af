/*
 * Implements Tessel values on reference-counted TesselRep blocks taken from SmallBlocks. A rep
 * holds its bytes in one of three ways: inline right after its fields, in a malloc block it owns
 * (Heap), or as a Slice into a root rep it keeps a reference to. Slice decides between sharing and
 * copying. Operations that produce a new value build a rep and pass it through Derived, which
 * copies the source's UTF form and byte order onto it. Positions are 1-based with 0 for none: Span
 * clamps ranges to 0-based half-open spans, and ToPosition maps internal kNpos results back.
 */
#include "platform/bytes/Tessel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

#include "platform/runtime/SmallBlocks.h"
#include "platform/bytes/ByteFlags.h"
#include "platform/bytes/ByteSet.h"
#include "platform/bytes/Utf8.h"

namespace {

using Byte = unsigned char;

// Slices shorter than this are copied: a copy of a few bytes costs no more than the slice.
constexpr std::size_t kMinSharedSlice = 64;
// A slice shares its source's bytes only when it shows at least 1/kMaxPinRatio of them.
constexpr std::size_t kMaxPinRatio = 8;

// The internal 0-based "not found". ToPosition turns it into 0 and any other index into its
// 1-based position.
constexpr Integer kNpos = -1;

// Every length a rep stores passes through here, so it either fits Integer or throws
// OutOfBoundsException.
Integer CheckedLength(std::size_t n) {
  if (n > static_cast<std::size_t>(std::numeric_limits<Integer>::max()))
    throw OutOfBoundsException("byte string too long");
  return static_cast<Integer>(n);
}

// The 0-based half-open span [lo, hi) of the 1-based range start..finish; false when empty.
bool Span(Integer length, Integer start, Integer finish, std::size_t* lo, std::size_t* hi) {
  // Example: length 10, start 0, finish 20 gives [0, 10); start 6, finish 5 gives false.
  if (start < 1) start = 1;
  if (finish > length) finish = length;
  if (start > finish) return false;
  *lo = static_cast<std::size_t>(start - 1);
  *hi = static_cast<std::size_t>(finish);
  return true;
}

// Only ASCII letters fold, so the lexical comparisons ignore case for A-Z alone.
inline Byte Fold(Byte b) noexcept { return (b >= 'A' && b <= 'Z') ? static_cast<Byte>(b + 32) : b; }

bool EqualBytes(const char* a, const char* b, std::size_t n, bool lexical) {
  if (!lexical) return std::memcmp(a, b, n) == 0;
  for (std::size_t i = 0; i < n; ++i)
    if (Fold(static_cast<Byte>(a[i])) != Fold(static_cast<Byte>(b[i]))) return false;
  return true;
}

Integer CompareBytes(std::string_view a, std::string_view b, bool lexical) {
  std::size_t n = std::min(a.size(), b.size());
  if (!lexical) {
    // memcmp is skipped for n 0, where either data pointer may be null. A common prefix is decided
    // by length, so "ab" sorts before "abc".
    int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c != 0) return c < 0 ? -1 : 1;
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      Byte x = Fold(static_cast<Byte>(a[i])), y = Fold(static_cast<Byte>(b[i]));
      if (x != y) return x < y ? -1 : 1;
    }
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Forward / backward search of a byte table in [lo, hi): the index found, or kNpos.
Integer ScanTable(const Byte* s, std::size_t lo, std::size_t hi, const ByteFlags& table, bool want,
                  bool forward) {
  // want selects whether a member or a non-member is sought, so one loop serves both. The backward
  // loop tests i - 1 so it stops at lo without wrapping below zero.
  if (forward) {
    for (std::size_t i = lo; i < hi; ++i)
      if (table[s[i]] == want) return static_cast<Integer>(i);
  } else {
    for (std::size_t i = hi; i > lo; --i)
      if (table[s[i - 1]] == want) return static_cast<Integer>(i - 1);
  }
  return kNpos;
}

// The first (forward) or last occurrence of find in s[lo, hi).
// Needles up to this long are searched for by their first byte.
constexpr std::size_t kShortNeedle = 8;

Integer FindBytes(const char* s, std::size_t lo, std::size_t hi, std::string_view find, bool lexical,
                  bool forward) {
  std::size_t n = find.size();
  // This guard also keeps hi - n from wrapping in the branches below.
  if (n == 0 || hi - lo < n) return kNpos;
  if (!lexical) {
    if (forward) {
      // A short needle (a delimiter such as "-->" or "]]>"): memchr for its first byte, then a
      // compare; memmem's setup for each call costs more than the short scans it serves.
      if (n <= kShortNeedle) {
        const std::size_t lastStart = hi - n;
        const Byte first = static_cast<Byte>(find[0]);
        for (std::size_t at = lo; at <= lastStart;) {
          // The memchr length covers only starts that leave room for the whole needle, so the
          // compare never reads past hi.
          const void* r = std::memchr(s + at, first, lastStart + 1 - at);
          if (!r) return kNpos;
          at = static_cast<std::size_t>(static_cast<const char*>(r) - s);
          if (std::memcmp(s + at, find.data(), n) == 0) return static_cast<Integer>(at);
          ++at;
        }
        return kNpos;
      }
      // memmem and memrchr are GNU extensions.
      const void* r = memmem(s + lo, hi - lo, find.data(), n);
      return r ? static_cast<Integer>(static_cast<const char*>(r) - s) : kNpos;
    }
    // Backward: memrchr for the first byte, then compare.
    std::size_t lastStart = hi - n;  // the last start that fits
    std::size_t end = lastStart + 1;
    Byte first = static_cast<Byte>(find[0]);
    while (end > lo) {
      const void* r = memrchr(s + lo, first, end - lo);
      if (!r) return kNpos;
      std::size_t at = static_cast<std::size_t>(static_cast<const char*>(r) - s);
      if (std::memcmp(s + at, find.data(), n) == 0) return static_cast<Integer>(at);
      // The next memrchr searches only before the failed candidate.
      end = at;
    }
    return kNpos;
  }
  if (forward) {
    for (std::size_t i = lo; i + n <= hi; ++i)
      if (EqualBytes(s + i, find.data(), n, true)) return static_cast<Integer>(i);
  } else {
    // i runs one past each candidate start, so the loop ends at lo without unsigned wrap.
    for (std::size_t i = hi - n + 1; i > lo; --i)
      if (EqualBytes(s + i - 1, find.data(), n, true)) return static_cast<Integer>(i - 1);
  }
  return kNpos;
}

Integer ToPosition(Integer index) { return index == kNpos ? 0 : index + 1; }

}  // namespace

// ---- TesselRep ------------------------------------------------------------------------

TesselRep* TesselRep::Make(std::size_t extra, const char* data, Integer length, Kind kind, char** tail) {
  // Inline reps place their bytes at kInlineOffset inside the block. Other kinds put their extra
  // bytes (a slice's owner pointer) after the whole struct. The block is never smaller than
  // TesselRep, so a short inline value also fills the struct's trailing room.
  const std::size_t head = kind == Kind::Inline ? kInlineOffset : sizeof(TesselRep);
  void* mem = SmallBlocks::Allocate(std::max(head + extra, sizeof(TesselRep)));
  *tail = static_cast<char*>(mem) + head;
  return new (mem) TesselRep(kind == Kind::Inline ? *tail : data, length, kind);
}

std::size_t TesselRep::BlockSize() const noexcept {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  static_assert(offsetof(TesselRep, ownerLink_) + sizeof(ownerLink_) == kInlineOffset,
                "inline bytes must start where the fields end");
#pragma GCC diagnostic pop
  // These sizes must equal what Make allocated, since SmallBlocks::Free is given the size. A
  // slice's owner pointer counts whenever ownerLink_ is set, including after Detach has turned the
  // rep into Heap, which matches its allocation.
  if (kind_ == Kind::Inline) return std::max(kInlineOffset + static_cast<std::size_t>(length_), sizeof(TesselRep));
  std::size_t size = sizeof(TesselRep);
  if (ownerLink_) size += sizeof(TesselRep*);
  return size;
}

void TesselRep::operator delete(TesselRep* rep, std::destroying_delete_t) noexcept {
  // The size is read before the destructor runs, because BlockSize reads the fields.
  const std::size_t size = rep->BlockSize();
  rep->~TesselRep();
  SmallBlocks::Free(rep, size);
}

// The caller must write all n bytes at *out.
TesselRep* TesselRep::Uninitialised(std::size_t n, char** out) {
  const Integer len = CheckedLength(n);
  return Make(n, nullptr, len, Kind::Inline, out);
}

TesselRep* TesselRep::Copy(const char* bytes, std::size_t n) {
  char* dst;
  TesselRep* rep = Uninitialised(n, &dst);
  if (n) std::memcpy(dst, bytes, n);
  return rep;
}

// Ownership of the block passes in every case: on failure the block is freed before the exception
// goes on.
TesselRep* TesselRep::Adopt(char* mallocBlock, std::size_t n) {
  try {
    const Integer len = CheckedLength(n);
    char* tail;
    return Make(0, mallocBlock, len, Kind::Heap, &tail);
  } catch (...) {
    std::free(mallocBlock);
    throw;
  }
}

TesselRep* TesselRep::Slice(const TesselRep* source, const char* p, std::size_t n) {
  // A slice of a slice points at the root, so owner chains are one step deep.
  const TesselRep* root = source->kind_ == Kind::Slice ? source->OwnerLink() : source;
  // Copies when the slice is short or would pin a much larger block. Against a 1000-byte root, 100
  // bytes are copied (800 < 1000), while 200 bytes share the root (1600).
  if (n < kMinSharedSlice || n * kMaxPinRatio < static_cast<std::size_t>(root->length_)) return Copy(p, n);
  char* tail;
  TesselRep* rep = Make(sizeof(TesselRep*), p, static_cast<Integer>(n), Kind::Slice, &tail);
  rep->ownerLink_ = true;
  root->AddRef();
  rep->OwnerLink() = root;
  return rep;
}

void TesselRep::Detach() {
  if (kind_ != Kind::Slice) return;
  // At least one byte is allocated, so an empty slice still gets a block. The bytes are copied
  // before the owner is released, because the release can free them.
  char* block = static_cast<char*>(std::malloc(length_ ? static_cast<std::size_t>(length_) : 1));
  if (!block) throw std::bad_alloc();
  if (length_) std::memcpy(block, data_, static_cast<std::size_t>(length_));
  const TesselRep* owner = OwnerLink();
  data_ = block;
  kind_ = Kind::Heap;
  OwnerLink() = nullptr;
  owner->Release();
}

TesselRep::~TesselRep() {
  if (kind_ == Kind::Heap) std::free(const_cast<char*>(data_));
  if (kind_ == Kind::Slice && OwnerLink()) OwnerLink()->Release();
}

static_assert(sizeof(TesselRep) == 32, "TesselRep grew");

// ---- Making values ------------------------------------------------------------------------

Tessel::Tessel(const char* s) : p_(TesselRep::Copy(s, s ? std::strlen(s) : 0)) { p_->AddRef(); }
// A null pointer or a length below 1 gives an empty value.
Tessel::Tessel(const char* bytes, Integer length)
    : p_(TesselRep::Copy(bytes, bytes && length > 0 ? static_cast<std::size_t>(length) : 0)) {
  p_->AddRef();
}
Tessel::Tessel(const String& s) : p_(TesselRep::Copy(s.data(), s.size())) { p_->AddRef(); }
Tessel::Tessel(std::string_view s) : p_(TesselRep::Copy(s.data(), s.size())) { p_->AddRef(); }

namespace {
Tessel Own(TesselRep* rep) { return Tessel::FromRep(rep); }
}  // namespace

// An empty, non-nil value.
Tessel Tessel::New() { return Own(TesselRep::Copy(nullptr, 0)); }

// A code point that is no scalar value gives an empty value.
Tessel Tessel::Chr(Integer codePoint) {
  char buf[4];
  int n = utf8::IsScalar(codePoint) ? utf8::Encode(static_cast<std::uint32_t>(codePoint), buf) : 0;
  return Own(TesselRep::Copy(buf, static_cast<std::size_t>(n)));
}

Tessel Tessel::ChrB(Integer byteValue) {
  char b = static_cast<char>(byteValue & 0xFF);
  return Own(TesselRep::Copy(&b, 1));
}

// Form 1 is taken as 8, and an unknown form gives an empty value of form 0. bigEndian is stored
// even for forms where byte order has no meaning.
Tessel Tessel::BOM(Integer form, Boolean bigEndian) {
  std::string_view bytes;
  switch (form) {
    case 1:
    case 8:
      bytes = "\xEF\xBB\xBF";
      form = 8;
      break;
    case 16:
      bytes = bigEndian ? std::string_view("\xFE\xFF", 2) : std::string_view("\xFF\xFE", 2);
      break;
    case 32:
      bytes = bigEndian ? std::string_view("\x00\x00\xFE\xFF", 4) : std::string_view("\xFF\xFE\x00\x00", 4);
      break;
    default:
      form = 0;
      break;
  }
  Tessel t = Own(TesselRep::Copy(bytes.data(), bytes.size()));
  t.p_->SetForm(form);
  t.p_->SetBigEndian(bigEndian);
  return t;
}

// An object that is no TesselRep gives a nil Tessel.
Tessel Tessel::FromObject(const Ref<RefObject>& obj) noexcept {
  TesselRep* rep = dynamic_cast<TesselRep*>(obj.Get());
  if (rep) rep->AddRef();
  return Adopt(rep);
}

bool Tessel::IsTessel(const Ref<RefObject>& obj) noexcept {
  return dynamic_cast<TesselRep*>(obj.Get()) != nullptr;
}

// Every operation that builds a new rep from this value goes through here, so results keep this
// value's form and byte order.
Tessel Tessel::Derived(TesselRep* rep) const {
  rep->SetForm(p_->Form());
  rep->SetBigEndian(p_->IsBigEndian());
  return Own(rep);
}

// ---- Identity and form ------------------------------------------------------------------

void Tessel::SetUTF(Integer form) const {
  // The form is written on the rep, so every handle holding that rep sees it.
  if (form != 0 && form != 8 && form != 16 && form != 32) throw OutOfBoundsException("UTF form");
  Get()->SetForm(form);
}

Tessel Tessel::ObjectCopy() const {
  TesselRep* p = Get();
  // The new rep shares or copies the bytes by Slice's rules; either way it is a distinct object
  // with its own form fields.
  return Derived(TesselRep::Slice(p, p->Bytes(), static_cast<std::size_t>(p->Length())));
}

Tessel Tessel::UnSplit() const {
  // Turns a slice into a Heap rep with its own bytes, keeping the same rep; other kinds are left
  // as they are.
  Get()->Detach();
  return *this;
}

// ---- Bytes and substrings -----------------------------------------------------------------------

Integer Tessel::ByteValue(Integer pos) const {
  TesselRep* p = Get();
  // An out-of-range position gives -1, not an exception.
  if (pos < 1 || pos > p->Length()) return -1;
  return static_cast<Byte>(p->Bytes()[pos - 1]);
}

Integer Tessel::UTF8Value(Integer pos) const {
  TesselRep* p = Get();
  if (pos < 1 || pos > p->Length()) return -1;
  const Byte* s = reinterpret_cast<const Byte*>(p->Bytes());
  std::uint32_t cp;
  // Also -1 where no valid UTF-8 sequence starts at pos.
  return utf8::Decode(s + pos - 1, s + p->Length(), &cp) ? static_cast<Integer>(cp) : -1;
}

Integer Tessel::UTF8CharLength(Integer pos) const {
  TesselRep* p = Get();
  if (pos < 1 || pos > p->Length()) return 0;
  const Byte* s = reinterpret_cast<const Byte*>(p->Bytes());
  return utf8::CharLength(s + pos - 1, s + p->Length());
}

Tessel Tessel::Mid(Integer start, Integer count) const {
  TesselRep* p = Get();
  if (start < 1) start = 1;
  std::int64_t len = p->Length();
  std::int64_t n = 0;
  // Example: with length 10, Mid(8, 5) takes min(5, 3) = 3 bytes, positions 8 to 10. An empty
  // result points at the start, never past the end.
  if (count >= 1 && start <= len) n = std::min<std::int64_t>(count, len - start + 1);
  const char* at = n ? p->Bytes() + (start - 1) : p->Bytes();
  return Derived(TesselRep::Slice(p, at, static_cast<std::size_t>(n)));
}

Tessel Tessel::Left(Integer count) const { return Mid(1, count); }

Tessel Tessel::Right(Integer count) const {
  Integer len = Length();
  if (count < 1) return Mid(len + 1, 0);
  // Example: with length 10, Right(3) is Mid(8, 3). A count of at least the length gives the whole
  // value.
  return Mid(count >= len ? 1 : len - count + 1, count);
}

Tessel Tessel::RevMid(Integer start, Integer count) const {
  std::int64_t len = Length();
  if (start < 1) start = 1;
  // start counts from the end: with length 10, RevMid(2, 3) has last 9 and first 7, so it takes
  // bytes 7 to 9.
  std::int64_t last = len - start + 1;  // 1-based position of the last byte taken
  if (last < 1 || count < 1) return Mid(static_cast<Integer>(len + 1), 0);
  std::int64_t first = std::max<std::int64_t>(1, last - count + 1);
  return Mid(static_cast<Integer>(first), static_cast<Integer>(last - first + 1));
}

Tessel Tessel::Range(Integer start, Integer after) const {
  if (start < 1) start = 1;
  // after is exclusive: Range(3, 6) is Mid(3, 3), bytes 3 to 5.
  if (after <= start) return Mid(Length() + 1, 0);
  return Mid(start, after - start);
}

Tessel Tessel::Trim() const {
  Integer s = OutWhite(1, kToEnd);
  // When OutWhite gives 0 there is nothing to keep, so the result is empty.
  if (s == 0) return Mid(Length() + 1, 0);
  Integer e = OutRevWhite(1, kToEnd);
  return Range(s, e + 1);
}

// ---- Comparison ---------------------------------------------------------------------------

Boolean Tessel::Equals(const TesselArg& x, Boolean lexical) const {
  std::string_view v = View();
  // A nil argument is never equal, even to an empty value.
  if (x.IsNil() || x.Size() != v.size()) return false;
  return EqualBytes(v.data(), x.Data(), v.size(), lexical);
}

Integer Tessel::Compare(const TesselArg& x, Boolean lexical) const {
  std::string_view v = View();
  // Any value sorts after nil.
  if (x.IsNil()) return 1;
  return CompareBytes(v, x.View(), lexical);
}

Integer Tessel::CompareIgnoringCase(const TesselArg& x) const { return Compare(x, true); }

Boolean Tessel::MidEquals(Integer start, Integer length, const TesselArg& x, Boolean lexical) const {
  std::string_view v = View();
  if (x.IsNil()) return false;
  if (start < 1) start = 1;
  std::int64_t available = static_cast<std::int64_t>(v.size()) - start + 1;
  if (available < 0) return false;
  // The window is the smaller of length and the bytes left from start; x must fit in it and is
  // matched against its start. Example: for "hello" with start 2, length 3 and x "ell", available
  // is 4, cut to 3, so the three bytes are compared.
  if (length < available) available = std::max<Integer>(length, 0);
  if (static_cast<std::int64_t>(x.Size()) > available) return false;
  return EqualBytes(v.data() + start - 1, x.Data(), x.Size(), lexical);
}

// Equal bytes give equal hashes, the same hash TesselHash gives for a non-nil value.
std::size_t Tessel::Hash() const { return std::hash<std::string_view>()(View()); }

// ---- Searches ---------------------------------------------------------------------------------

Integer Tessel::InByte(Integer start, Integer finish, Integer byteValue, Boolean dir) const {
  TesselRep* p = Get();
  std::size_t lo, hi;
  if (!Span(p->Length(), start, finish, &lo, &hi)) return 0;
  const char* s = p->Bytes();
  int b = byteValue & 0xFF;
  // dir true searches forward from lo; false searches backward from hi.
  const void* r = dir ? std::memchr(s + lo, b, hi - lo) : memrchr(s + lo, b, hi - lo);
  return r ? static_cast<Integer>(static_cast<const char*>(r) - s) + 1 : 0;
}

Integer Tessel::InStr(Integer start, Integer finish, const TesselArg& find, Boolean lexical) const {
  TesselRep* p = Get();
  std::size_t lo, hi;
  // A nil or empty find gives 0.
  if (find.IsNil() || !Span(p->Length(), start, finish, &lo, &hi)) return 0;
  return ToPosition(FindBytes(p->Bytes(), lo, hi, find.View(), lexical, true));
}

Integer Tessel::InRevStr(Integer start, Integer finish, const TesselArg& find, Boolean lexical) const {
  TesselRep* p = Get();
  std::size_t lo, hi;
  if (find.IsNil() || !Span(p->Length(), start, finish, &lo, &hi)) return 0;
  return ToPosition(FindBytes(p->Bytes(), lo, hi, find.View(), lexical, false));
}

Integer Tessel::InWhite(Integer start, Integer finish, Boolean dir, Boolean isin) const {
  TesselRep* p = Get();
  std::size_t lo, hi;
  if (!Span(p->Length(), start, finish, &lo, &hi)) return 0;
  // isin true finds a whitespace byte; isin false finds a non-whitespace byte.
  return ToPosition(ScanTable(reinterpret_cast<const Byte*>(p->Bytes()), lo, hi, kXMLWhite, isin, dir));
}

Integer Tessel::InCharSet(Integer start, Integer finish, const ByteSet& set, Boolean dir,
                          Boolean isin) const {
  TesselRep* p = Get();
  std::size_t lo, hi;
  if (!Span(p->Length(), start, finish, &lo, &hi)) return 0;
  const Byte* s = reinterpret_cast<const Byte*>(p->Bytes());
  const Byte* end = s + p->Length();
  if (set.IsASCIIOnly()) {
    // ASCII bytes never occur inside a multi-byte character, so a byte table is exact; only
    // a backward search for a non-member must step back to the start of its character.
    Integer i = ScanTable(s, lo, hi, set.ByteTable(), isin, dir);
    if (i == kNpos) return 0;
    // The byte found may lie inside a multi-byte character, so the position moves back to the
    // start of the character holding it.
    if (!dir && !isin) i = static_cast<Integer>(utf8::CharStartAt(s, lo, static_cast<std::size_t>(i), end));
    return i + 1;
  }
  const char* cs = reinterpret_cast<const char*>(s);
  const char* ce = reinterpret_cast<const char*>(end);
  if (dir) {
    // Steps by whole characters from lo. Each character is tested once, and the length from
    // MatchAt gives the next start.
    for (std::size_t i = lo; i < hi;) {
      Integer clen;
      bool member = set.MatchAt(cs + i, ce, &clen) > 0;
      if (member == isin) return static_cast<Integer>(i) + 1;
      i += static_cast<std::size_t>(clen);
    }
    return 0;
  }
  for (std::size_t q = hi; q > lo;) {
    // Finds the start of the character holding byte q - 1, so the backward walk also moves by
    // whole characters.
    std::size_t c = utf8::CharStartAt(s, lo, q - 1, end);
    bool member = set.MatchAt(cs + c, ce) > 0;
    if (member == isin) return static_cast<Integer>(c) + 1;
    q = c;
  }
  return 0;
}

Integer Tessel::TextInteger(Integer start, Integer finish) const {
  TesselRep* p = Get();
  std::size_t lo, hi;
  if (!Span(p->Length(), start, finish, &lo, &hi)) return 0;
  const Byte* s = reinterpret_cast<const Byte*>(p->Bytes());
  std::size_t i = lo;
  while (i < hi && kXMLWhite[s[i]]) ++i;
  bool negative = false;
  // Leading whitespace and one sign are skipped; no digits gives 0.
  if (i < hi && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  std::int64_t v = 0;
  const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<Integer>::min())
                                      : std::numeric_limits<Integer>::max();
  // Accumulates in 64 bits and saturates at the Integer limit, which for a negative value is the
  // magnitude of the minimum. "  -12x" gives -12, and a long run of 9s gives the maximum.
  for (; i < hi && s[i] >= '0' && s[i] <= '9'; ++i) v = std::min<std::int64_t>(v * 10 + (s[i] - '0'), limit);
  return static_cast<Integer>(negative ? -v : v);
}

// ---- New values --------------------------------------------------------------------------------

Tessel Tessel::ReplaceAll(Integer findByte, Integer replByte) const {
  TesselRep* p = Get();
  std::size_t n = static_cast<std::size_t>(p->Length());
  char f = static_cast<char>(findByte & 0xFF), r = static_cast<char>(replByte & 0xFF);
  const char* hit = static_cast<const char*>(std::memchr(p->Bytes(), f, n));
  // With no hit, or with equal bytes, the value is copied as it is. Otherwise the copy is
  // rewritten from the first hit onwards.
  if (!hit || f == r) return ObjectCopy();
  char* dst;
  TesselRep* rep = TesselRep::Uninitialised(n, &dst);
  std::memcpy(dst, p->Bytes(), n);
  for (char* q = dst + (hit - p->Bytes()); q < dst + n; ++q)
    if (*q == f) *q = r;
  return Derived(rep);
}

Tessel Tessel::ReplaceAll(const TesselArg& find, const TesselArg& repl, Boolean lexical) const {
  TesselRep* p = Get();
  const char* s = p->Bytes();
  std::size_t n = static_cast<std::size_t>(p->Length());
  std::string_view f = find.View();
  Integer at = find.IsNil() ? kNpos : FindBytes(s, 0, n, f, lexical, true);
  // A nil or empty find matches nothing, giving a copy.
  if (at == kNpos) return ObjectCopy();
  std::string out;
  // Room for the text plus four growths of the replacement.
  out.reserve(n + (repl.Size() > f.size() ? repl.Size() - f.size() : 0) * 4);
  std::size_t from = 0;
  while (at != kNpos) {
    std::size_t a = static_cast<std::size_t>(at);
    out.append(s + from, a - from);
    out.append(repl.View());
    // Matches do not overlap, and replaced text is not searched again: in "aaa" the find "aa" is
    // replaced once.
    from = a + f.size();
    at = FindBytes(s, from, n, f, lexical, true);
  }
  out.append(s + from, n - from);
  return Derived(TesselRep::Copy(out.data(), out.size()));
}

Tessel Tessel::Operator_Add(const TesselArg& x) const {
  TesselRep* p = Get();
  std::size_t a = static_cast<std::size_t>(p->Length()), b = x.Size();
  char* dst;
  TesselRep* rep = TesselRep::Uninitialised(a + b, &dst);
  if (a) std::memcpy(dst, p->Bytes(), a);
  if (b) std::memcpy(dst + a, x.Data(), b);
  // The result takes this value's form.
  return Derived(rep);
}

Tessel Tessel::Operator_AddRight(const TesselArg& x) const {
  TesselRep* p = Get();
  std::size_t a = x.Size(), b = static_cast<std::size_t>(p->Length());
  char* dst;
  TesselRep* rep = TesselRep::Uninitialised(a + b, &dst);
  if (a) std::memcpy(dst, x.Data(), a);
  // Here x comes first, but the form is still this right-hand value's, so "a" + t is in t's form.
  if (b) std::memcpy(dst + a, p->Bytes(), b);
  return Derived(rep);
}

Tessel operator+(const Tessel& a, const TesselArg& b) { return a.Operator_Add(b); }
Tessel operator+(const String& a, const Tessel& b) { return b.Operator_AddRight(a); }
Tessel operator+(const char* a, const Tessel& b) { return b.Operator_AddRight(a); }
Tessel operator+(std::string_view a, const Tessel& b) { return b.Operator_AddRight(a); }

// ---- UTF-8 ----------------------------------------------------------------------------------------

namespace {

// Counts characters in s[lo, hi) (a character is counted where it starts; it may run past hi).
std::int64_t CountChars(const Byte* s, std::size_t lo, std::size_t hi, const Byte* end) {
  // A character is counted where it starts, so one that begins before hi is counted even when its
  // bytes run past hi; i may end beyond hi.
  std::int64_t count = 0;
  std::size_t i = lo;
  while (i < hi) {
    // Eight ASCII bytes at a time.
    while (i + 8 <= hi) {
      std::uint64_t w;
      std::memcpy(&w, s + i, 8);
      // Leaves the fast path as soon as any of the eight bytes has its top bit set.
      if (w & 0x8080808080808080ULL) break;
      i += 8;
      count += 8;
    }
    if (i >= hi) break;
    i += static_cast<std::size_t>(utf8::CharLength(s + i, end));
    ++count;
  }
  return count;
}

// The index just past the first `chars` characters from lo.
std::size_t SkipChars(const Byte* s, std::size_t lo, std::int64_t chars, const Byte* end) {
  std::size_t n = static_cast<std::size_t>(end - s);
  std::size_t i = lo;
  while (chars > 0 && i < n) {
    i += static_cast<std::size_t>(utf8::CharLength(s + i, end));
    --chars;
  }
  // A character cut off at the end cannot push the result past the length.
  return std::min(i, n);
}

}  // namespace

Integer Tessel::LengthUTF8() const {
  TesselRep* p = Get();
  const Byte* s = reinterpret_cast<const Byte*>(p->Bytes());
  return static_cast<Integer>(CountChars(s, 0, static_cast<std::size_t>(p->Length()), s + p->Length()));
}

Integer Tessel::Scan_UTF8ToByte(Integer charPos) const {
  TesselRep* p = Get();
  const Byte* s = reinterpret_cast<const Byte*>(p->Bytes());
  if (charPos < 1) charPos = 1;
  // Example: in "a", then a two-byte character, then "b", charPos 3 skips two characters to index
  // 3, giving byte position 4. A position past the last character gives Length + 1.
  return static_cast<Integer>(SkipChars(s, 0, charPos - 1, s + p->Length())) + 1;
}

Integer Tessel::Scan_ByteToUTF8(Integer bytePos) const {
  TesselRep* p = Get();
  const Byte* s = reinterpret_cast<const Byte*>(p->Bytes());
  std::size_t len = static_cast<std::size_t>(p->Length());
  if (bytePos < 1) bytePos = 1;
  // A position past the end gives the character count plus 1.
  if (static_cast<std::size_t>(bytePos) > len)
    return static_cast<Integer>(CountChars(s, 0, len, s + len)) + 1;
  // Characters starting before bytePos, plus the one holding it.
  std::size_t holder = utf8::CharStartAt(s, 0, static_cast<std::size_t>(bytePos - 1), s + len);
  // A byte inside a multi-byte character maps to that character: in "a" followed by a two-byte
  // character, byte positions 2 and 3 both give 2.
  return static_cast<Integer>(CountChars(s, 0, holder, s + len)) + 1;
}

Integer Tessel::ScanMid_ByteToUTF8(Integer start, Integer length) const {
  TesselRep* p = Get();
  const Byte* s = reinterpret_cast<const Byte*>(p->Bytes());
  // Computed in 64 bits and capped at kToEnd, so start + length cannot overflow Integer.
  std::int64_t finish = static_cast<std::int64_t>(std::max(start, 1)) + length - 1;
  std::size_t lo, hi;
  if (length < 1 ||
      !Span(p->Length(), start, static_cast<Integer>(std::min<std::int64_t>(finish, kToEnd)), &lo, &hi))
    return 0;
  // Counts the characters that start in the span.
  return static_cast<Integer>(CountChars(s, lo, hi, s + p->Length()));
}

Integer Tessel::Scan_BadUTF8AtEnd() const {
  TesselRep* p = Get();
  const Byte* s = reinterpret_cast<const Byte*>(p->Bytes());
  std::size_t n = static_cast<std::size_t>(p->Length());
  // Looks back at most three bytes for the last byte that is no continuation byte. The answer is
  // the number of bytes from it to the end when they form a valid but incomplete sequence,
  // otherwise 0. The first two bytes of a three-byte character give 2.
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    Byte b = s[n - back];
    if (utf8::IsContinuation(b)) continue;
    int valid, needed;
    utf8::Prefix(s + n - back, s + n, &valid, &needed);
    return (valid == static_cast<int>(back) && valid < needed) ? static_cast<Integer>(back) : 0;
  }
  return 0;
}

namespace {

// One decoded unit of a declared form: its code point (or -1 when invalid) and byte length.
struct Unit {
  std::int64_t cp;
  std::size_t length;
};

Unit DecodeUnit(const Byte* s, std::size_t i, std::size_t n, Integer form, bool bigEndian) {
  switch (form) {
    case 8: {
      std::uint32_t cp;
      int len = utf8::Decode(s + i, s + n, &cp);
      if (len) return {cp, static_cast<std::size_t>(len)};
      int valid, needed;
      utf8::Prefix(s + i, s + n, &valid, &needed);
      // An invalid UTF-8 start consumes the bytes Prefix accepted, at least one, as a single bad
      // unit.
      return {-1, static_cast<std::size_t>(std::max(valid, 1))};
    }
    case 16: {
      // A single trailing byte is one bad unit.
      if (i + 2 > n) return {-1, n - i};
      auto u16 = [&](std::size_t k) -> std::uint32_t {
        return bigEndian ? (s[k] << 8 | s[k + 1]) : (s[k + 1] << 8 | s[k]);
      };
      std::uint32_t u = u16(i);
      if (u < 0xD800 || u > 0xDFFF) return {u, 2};
      // A low surrogate first, or a high surrogate with no room for a second unit, is a bad 2-byte
      // unit. A bad second unit also consumes only the first two bytes.
      if (u >= 0xDC00 || i + 4 > n) return {-1, 2};
      std::uint32_t v = u16(i + 2);
      if (v < 0xDC00 || v > 0xDFFF) return {-1, 2};
      // Example: the units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      return {0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00), 4};
    }
    case 32: {
      // Fewer than four bytes left form one bad unit. A value that is no scalar value is bad but
      // still takes 4 bytes.
      if (i + 4 > n) return {-1, n - i};
      std::uint32_t u = bigEndian ? (std::uint32_t(s[i]) << 24 | s[i + 1] << 16 | s[i + 2] << 8 | s[i + 3])
                                  : (std::uint32_t(s[i + 3]) << 24 | s[i + 2] << 16 | s[i + 1] << 8 | s[i]);
      return {utf8::IsScalar(u) ? std::int64_t(u) : -1, 4};
    }
    default:
      // Form 0: every byte is its own code point.
      return {s[i], 1};
  }
}

void EncodeUnit(std::uint32_t cp, Integer form, bool bigEndian, std::string& out) {
  switch (form) {
    case 8: {
      char buf[4];
      out.append(buf, static_cast<std::size_t>(utf8::Encode(cp, buf)));
      break;
    }
    case 16: {
      auto put = [&](std::uint32_t u) {
        char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out.push_back(bigEndian ? hi : lo);
        out.push_back(bigEndian ? lo : hi);
      };
      if (cp < 0x10000) {
        put(cp);
      } else {
        put(0xD800 + ((cp - 0x10000) >> 10));
        put(0xDC00 + ((cp - 0x10000) & 0x3FF));
      }
      break;
    }
    case 32: {
      char b[4] = {static_cast<char>(cp >> 24), static_cast<char>(cp >> 16), static_cast<char>(cp >> 8),
                   static_cast<char>(cp)};
      // The bytes are built most significant first and reversed for little-endian.
      if (!bigEndian) std::swap(b[0], b[3]), std::swap(b[1], b[2]);
      out.append(b, 4);
      break;
    }
    default:
      // Form 0 has room only for 0 to 255, so larger code points become "?".
      out.push_back(cp < 0x100 ? static_cast<char>(cp) : '?');
      break;
  }
}

}  // namespace

Integer Tessel::Verify() const {
  TesselRep* p = Get();
  Integer form = p->Form();
  // Form 0 has nothing to verify. Otherwise the answer is the 1-based position of the first bad
  // unit, or 0 when all units are valid.
  if (form == 0) return 0;
  const Byte* s = reinterpret_cast<const Byte*>(p->Bytes());
  std::size_t n = static_cast<std::size_t>(p->Length());
  for (std::size_t i = 0; i < n;) {
    // In UTF-8 an ASCII byte is checked alone, and the scan then jumps over the following runs of
    // eight ASCII bytes.
    if (form == 8 && s[i] < 0x80) {
      ++i;
      // Runs of ASCII eight bytes at a time.
      for (std::uint64_t w; i + 8 <= n; i += 8) {
        std::memcpy(&w, s + i, 8);
        if (w & 0x8080808080808080ULL) break;
      }
      continue;
    }
    Unit u = DecodeUnit(s, i, n, form, p->IsBigEndian());
    if (u.cp < 0) return static_cast<Integer>(i) + 1;
    i += u.length;
  }
  return 0;
}

Boolean Tessel::IsASCII() const {
  TesselRep* p = Get();
  const Byte* s = reinterpret_cast<const Byte*>(p->Bytes());
  std::size_t n = static_cast<std::size_t>(p->Length());
  std::uint64_t acc = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s + i, 8);
    acc |= w;
  }
  for (; i < n; ++i) acc |= s[i];
  // ORs every byte together; any top bit set means a byte from 128 up.
  return (acc & 0x8080808080808080ULL) == 0;
}

Tessel Tessel::Cleanse(Integer replacement) const {
  TesselRep* p = Get();
  const Byte* s = reinterpret_cast<const Byte*>(p->Bytes());
  std::size_t n = static_cast<std::size_t>(p->Length());
  char rbuf[4];
  std::size_t rlen = 0;
  // Replacements 0 to 127 are one byte, and scalars from 256 are their UTF-8. Any other value, 128
  // to 255 included, gives an empty replacement, so bad sequences are dropped.
  if (replacement >= 0 && replacement < 128) {
    rbuf[0] = static_cast<char>(replacement);
    rlen = 1;
  } else if (replacement >= 256 && utf8::IsScalar(replacement)) {
    rlen = static_cast<std::size_t>(utf8::Encode(static_cast<std::uint32_t>(replacement), rbuf));
  }
  std::string out;
  std::size_t from = 0;  // start of the pending run of valid bytes
  for (std::size_t i = 0; i < n;) {
    if (s[i] < 0x80) {
      ++i;
      continue;
    }
    // Always read as UTF-8, whatever the declared form; the result is declared UTF-8.
    Unit u = DecodeUnit(s, i, n, 8, true);
    if (u.cp >= 0) {
      i += u.length;
      continue;
    }
    if (out.empty()) out.reserve(n);
    out.append(reinterpret_cast<const char*>(s) + from, i - from);
    out.append(rbuf, rlen);
    i += u.length;
    from = i;
  }
  Tessel result;
  // from stays 0 only when no bad sequence was found, because any bad unit moves it past its
  // bytes.
  if (from == 0) {
    result = ObjectCopy();
  } else {
    out.append(reinterpret_cast<const char*>(s) + from, n - from);
    result = Own(TesselRep::Copy(out.data(), out.size()));
  }
  result.p_->SetForm(8);
  result.p_->SetBigEndian(true);
  return result;
}

// ---- Encodings ------------------------------------------------------------------------------------

Integer Tessel::EncodingReadBOM() const {
  TesselRep* p = Get();
  std::string_view v(p->Bytes(), static_cast<std::size_t>(p->Length()));
  auto starts = [&](std::string_view m) { return v.substr(0, m.size()) == m; };
  Integer form = 0, length = 0;
  bool be = true;
  if (starts("\xEF\xBB\xBF")) {
    form = 8, length = 3;
  } else if (starts(std::string_view("\x00\x00\xFE\xFF", 4))) {
    form = 32, length = 4;
  } else if (starts(std::string_view("\xFF\xFE\x00\x00", 4))) {
    form = 32, length = 4, be = false;
  } else if (starts("\xFE\xFF")) {
    form = 16, length = 2;
  } else if (starts("\xFF\xFE")) {
    form = 16, length = 2, be = false;
  }
  // Without a mark the declared form is left as it was, and 0 is returned.
  if (length) {
    p->SetForm(form);
    p->SetBigEndian(be);
  }
  return length;
}

void Tessel::EncodingXMLGuess() const {
  if (EncodingReadBOM() > 0) return;
  TesselRep* p = Get();
  const Byte* s = reinterpret_cast<const Byte*>(p->Bytes());
  Integer form = 8;
  bool be = true;
  if (p->Length() >= 4) {
    // The pattern of zero bytes among the first four picks the width and byte order; any other
    // pattern keeps UTF-8, big-endian.
    bool z0 = !s[0], z1 = !s[1], z2 = !s[2], z3 = !s[3];
    if (z0 && z1 && z2 && !z3) {
      form = 32;
    } else if (!z0 && z1 && z2 && z3) {
      form = 32, be = false;
    } else if (z0 && !z1 && z2 && !z3) {
      form = 16;
    } else if (!z0 && z1 && !z2 && z3) {
      form = 16, be = false;
    }
  } else if (p->Length() >= 2) {
    // Two or three bytes are judged from the first two.
    if (!s[0] && s[1]) form = 16;
    if (s[0] && !s[1]) form = 16, be = false;
  }
  p->SetForm(form);
  p->SetBigEndian(be);
}

Tessel Tessel::ConvertTo(Integer form, Boolean bigEndian) const {
  TesselRep* p = Get();
  if (form != 0 && form != 8 && form != 16 && form != 32) throw OutOfBoundsException("UTF form");
  Integer from = p->Form();
  bool orderMatters = from == 16 || from == 32;
  // Byte order counts only for forms 16 and 32; the same form otherwise gives a copy with
  // bigEndian set.
  if (from == form && (!orderMatters || p->IsBigEndian() == bigEndian)) {
    Tessel same = ObjectCopy();
    same.p_->SetBigEndian(bigEndian);
    return same;
  }
  const Byte* s = reinterpret_cast<const Byte*>(p->Bytes());
  std::size_t n = static_cast<std::size_t>(p->Length());
  std::string out;
  out.reserve(form == 32 ? n * 4 : form == 16 ? n * 2 : n + n / 2);
  for (std::size_t i = 0; i < n;) {
    Unit u = DecodeUnit(s, i, n, from, p->IsBigEndian());
    // Bad units become U+FFFD, which form 0 writes as "?".
    EncodeUnit(u.cp < 0 ? 0xFFFD : static_cast<std::uint32_t>(u.cp), form, bigEndian, out);
    i += u.length;
  }
  Tessel t = Own(TesselRep::Copy(out.data(), out.size()));
  t.p_->SetForm(form);
  t.p_->SetBigEndian(bigEndian);
  return t;
}

// ---- Free functions ---------------------------------------------------------------------------------

bool Exists(const Tessel& t) noexcept { return !t.IsNil() && t.Rep()->Length() > 0; }
bool Exists(const String& s) noexcept { return !s.empty(); }
bool Exists(std::string_view s) noexcept { return !s.empty(); }
bool Exists(const char* s) noexcept { return s && *s; }
// nil and empty both count as empty.
bool IsEmpty(const Tessel& t) noexcept { return !Exists(t); }
bool IsEmpty(const String& s) noexcept { return s.empty(); }
bool IsEmpty(std::string_view s) noexcept { return s.empty(); }
bool IsEmpty(const char* s) noexcept { return !Exists(s); }

std::size_t TesselHash::operator()(const Tessel& t) const noexcept {
  // nil hashes to 0.
  if (t.IsNil()) return 0;
  return std::hash<std::string_view>()(
      std::string_view(t.Rep()->Bytes(), static_cast<std::size_t>(t.Rep()->Length())));
}

bool TesselEqual::operator()(const Tessel& a, const Tessel& b) const noexcept {
  // Here nil equals only nil, unlike Equals, where a nil argument is never equal.
  if (a.IsNil() || b.IsNil()) return a.IsNil() && b.IsNil();
  return a.View() == b.View();
}
