/*
 * Implements the FastString append buffer over one std::realloc block. Every append takes its room
 * through Reserve. Reserve raises ResizeOnAppend when Length would pass Size, doubles Size when
 * the bytes still do not fit, and calls Grow to reach that room; Grow may also pre-fault the pages
 * of very large blocks. GetResult either hands the block to a new TesselRep or copies it. In both
 * cases Length drops to 0 while Size stays, so the next append grows straight back to Size.
 */
#include "platform/bytes/FastString.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "platform/bytes/Utf8.h"

namespace {

// Results at least this long take the buffer's block over instead of being copied.
constexpr std::size_t kHandOverResult = 4096;
// The smallest block Grow allocates, so tiny appends do not realloc byte by byte.
constexpr std::size_t kMinGrowth = 64;
// Lengths are capped at the largest Integer, so Length and Size always fit the Integer they are
// reported as.
constexpr std::size_t kMaxLength = static_cast<std::size_t>(std::numeric_limits<Integer>::max());

// A block grown to this size or more (a whole document rendered) takes the pages of its new
// part in one call rather than a fault for each page as it is written.
constexpr std::size_t kPopulateFrom = std::size_t{4} << 20;

// Only whole pages inside [from, to) are covered: the start is rounded up and the end rounded down
// to a page boundary, so no page holding bytes before from is included.
void TakePages(char* block, std::size_t from, std::size_t to) {
#ifdef MADV_POPULATE_WRITE
  if (to < kPopulateFrom) return;
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(block) + from + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(block) + to) & ~(page - 1);
  // A kernel without it refuses it: the pages then come as they are written.
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)block, (void)from, (void)to;
#endif
}

}  // namespace

FastString::FastString(Integer size) {
  if (size > 0) SetSize(size);
}

FastString::~FastString() { std::free(buffer_); }

void FastString::Grow(std::size_t needed) {
  // The limit is checked first, so any request above it throws.
  if (needed > kMaxLength) throw OutOfBoundsException("append buffer too long");
  if (needed <= allocated_) return;
  // The block is sized to at least Size, not just needed, so the room promised by Reserve's
  // doubling comes in one realloc. When realloc fails, the old block stays valid and the buffer is
  // unchanged as bad_alloc is thrown.
  std::size_t want = std::max({needed, size_, kMinGrowth});
  char* block = static_cast<char*>(std::realloc(buffer_, want));
  if (!block) throw std::bad_alloc();
  TakePages(block, allocated_, want);
  buffer_ = block;
  allocated_ = want;
}

char* FastString::Reserve(std::size_t extra) {
  std::size_t needed = length_ + extra;
  // Example: with Size 100, Length 95 and extra 10, the event fires with 105. If the event does
  // not empty the buffer, Size becomes 200, and Grow(105) allocates max(105, 200, 64) = 200 bytes.
  if (needed > size_) {
    ResizeOnAppend(static_cast<Integer>(std::min(needed, kMaxLength)));
    needed = length_ + extra;  // the event may have emptied the buffer
    if (needed > size_) size_ = std::max(needed, size_ * 2);
  }
  if (needed > allocated_) Grow(needed);
  char* at = buffer_ + length_;
  // Length is advanced before the caller writes, so the caller must fill all extra bytes at the
  // returned pointer.
  length_ = needed;
  return at;
}

void FastString::ResizeOnAppend(Integer) {}

void FastString::Flush() {}

void FastString::AppendData(const TesselArg& data) {
  std::size_t n = data.Size();
  if (n == 0) return;
  const char* src = data.Data();
  // The bytes may lie in this very buffer, which Reserve can move.
  if (buffer_ && src >= buffer_ && src < buffer_ + allocated_) {
    // The offset survives a move of the block where the pointer would not, so the source is found
    // again after Reserve.
    std::size_t offset = static_cast<std::size_t>(src - buffer_);
    char* at = Reserve(n);
    std::memmove(at, buffer_ + offset, n);
    return;
  }
  std::memcpy(Reserve(n), src, n);
}

void FastString::AppendSection(const TesselArg& data, Integer start, Integer count) {
  std::int64_t len = static_cast<std::int64_t>(data.Size());
  if (start < 1) start = 1;
  if (count < 1 || start > len) return;
  // Start is 1-based: AppendSection("abcdef", 3, 10) appends the 4 bytes "cdef". A start past the
  // end, or a count below 1, appends nothing.
  std::int64_t n = std::min<std::int64_t>(count, len - start + 1);
  AppendData(data.View().substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(n)));
}

void FastString::AppendByteSlow(Integer byteValue) { *Reserve(1) = static_cast<char>(byteValue & 0xFF); }

void FastString::AppendMultiByte(Integer byteValue, Integer count) {
  if (count < 1) return;
  std::memset(Reserve(static_cast<std::size_t>(count)), byteValue & 0xFF, static_cast<std::size_t>(count));
}

void FastString::AppendHex(Integer value, Integer minDigits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::uint32_t v = static_cast<std::uint32_t>(value);
  // Eight digits hold any 32-bit value. Digits are produced least significant first and reversed
  // when written: 0xAB with minDigits 4 gives "00AB".
  char buf[8];
  int n = 0;
  do {
    buf[n++] = kDigits[v & 0xF];
    v >>= 4;
  } while (v);
  int pad = std::clamp(minDigits, 0, 64) - n;
  if (pad > 0) AppendMultiByte('0', pad);
  char* at = Reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) at[i] = buf[n - 1 - i];
}

void FastString::AppendInteger(Integer value) {
  std::uint32_t v = static_cast<std::uint32_t>(value);
  char* at = Reserve(4);
  at[0] = static_cast<char>(v >> 24);
  at[1] = static_cast<char>(v >> 16);
  at[2] = static_cast<char>(v >> 8);
  at[3] = static_cast<char>(v);
}

void FastString::AppendIntegerAsText(Integer value, Integer padTo) {
  // Widening to 64 bits lets the most negative Integer be negated without overflow. The sign comes
  // before the padding, so -5 with padTo 3 gives "-005".
  std::int64_t v = value;
  bool negative = v < 0;
  if (negative) v = -v;
  char buf[12];
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  if (negative) AppendByte('-');
  int pad = std::clamp(padTo, 0, 1 << 20) - n;
  if (pad > 0) AppendMultiByte('0', pad);
  char* at = Reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) at[i] = buf[n - 1 - i];
}

void FastString::AppendUTF8(Integer codePoint) {
  if (!utf8::IsScalar(codePoint)) return;
  char buf[4];
  int n = utf8::Encode(static_cast<std::uint32_t>(codePoint), buf);
  std::memcpy(Reserve(static_cast<std::size_t>(n)), buf, static_cast<std::size_t>(n));
}

void FastString::SetLength(Integer length) {
  std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
  // Shrinking keeps the block; growing fills the new bytes with zeros.
  if (n <= length_) {
    length_ = n;
    return;
  }
  if (n > allocated_) {
    size_ = std::max(size_, n);
    Grow(n);
  }
  std::memset(buffer_ + length_, 0, n - length_);
  length_ = n;
}

void FastString::SetSize(Integer size) {
  // Size never drops below Length, and lowering it frees nothing; Compact does that.
  std::size_t n = std::max(size > 0 ? static_cast<std::size_t>(size) : 0, length_);
  size_ = n;
  if (n > allocated_) Grow(n);
}

void FastString::Compact() {
  size_ = length_;
  if (allocated_ == length_) return;
  // An empty buffer gives its block back entirely. Otherwise a failed shrinking realloc leaves the
  // larger block in use.
  if (length_ == 0) {
    std::free(buffer_);
    buffer_ = nullptr;
    allocated_ = 0;
    return;
  }
  char* block = static_cast<char*>(std::realloc(buffer_, length_));
  if (block) {
    buffer_ = block;
    allocated_ = length_;
  }
}

Tessel FastString::ViewBuffer() const { return Tessel::FromRep(TesselRep::Copy(buffer_, length_)); }

Tessel FastString::GetResult(const Tessel& from) {
  TesselRep* rep;
  // The block is handed over when the result is at least kHandOverResult bytes and fills at least
  // half of it. Length 5000 in 8192 bytes is handed over; Length 5000 in 16384 bytes is copied,
  // and the buffer keeps its block.
  if (length_ >= kHandOverResult && length_ * 2 >= allocated_) {
    // Hand the block over; the next append allocates a fresh one of the same Size.
    char* block = static_cast<char*>(std::realloc(buffer_, length_));
    // If the shrink fails, the original block is adopted as it is.
    if (!block) block = buffer_;
    buffer_ = nullptr;
    allocated_ = 0;
    std::size_t n = length_;
    length_ = 0;
    rep = TesselRep::Adopt(block, n);
  } else {
    rep = TesselRep::Copy(buffer_, length_);
  }
  length_ = 0;
  // Only a non-nil from sets the form and byte order of the result.
  if (!from.IsNil()) {
    rep->SetForm(from.UTF());
    rep->SetBigEndian(from.BigEndian());
  }
  return Tessel::FromRep(rep);
}
