/*
 * Keeps a UTF-8 text as a list of pieces, each a byte window (offset, length) into a shared Tessel
 * with its own character count, plus running totals of characters and bytes. Reset cuts a value
 * into windows of about kPiece bytes without copying it. Locate turns a character position into a
 * piece and a byte within it, and Read, EachPieceIn and Replace build on that. Replace rebuilds
 * only the pieces the range touches. Pieces marked lfAsCr hand out their LFs as CRs through Give
 * and BytesAt, and Whole and Flat give the text back as one value.
 */
#include "widgets/TextRope.h"

#include <algorithm>
#include <cstring>

#include "platform/bytes/Utf8.h"

namespace {

// Pieces are cut near this size, so that an edit copies at most a few of them.
constexpr std::size_t kPiece = 64 * 1024;

// A byte of the form 10xxxxxx continues a UTF-8 character rather than starting one.
inline bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Counts lead bytes, so it counts characters only when s holds whole characters.
Integer CountChars(std::string_view s) { return static_cast<Integer>(utf8::CountLeads(s.data(), s.size())); }

// The end of a piece of at most about kPiece bytes from from, at a character's start.
std::size_t PieceEnd(std::string_view s, std::size_t from) {
  // Steps back past continuation bytes so no character is split. The end > from + 1 guard keeps
  // each piece at least one byte long, so the cutting loops always advance.
  std::size_t end = std::min(s.size(), from + kPiece);
  while (end < s.size() && end > from + 1 && IsContinuation(s[end])) --end;
  return end;
}

}  // namespace

void TextRope::Clear() {
  pieces_.clear();
  chars_ = bytes_ = 0;
}

void TextRope::Reset(const Tessel& text) {
  Clear();
  // A nil text leaves the rope empty, with no pieces.
  if (text.IsNil()) return;
  const std::string_view s = text.View();
  for (std::size_t at = 0; at < s.size();) {
    const std::size_t end = PieceEnd(s, at);
    const Integer n = CountChars(s.substr(at, end - at));
    // Every piece shares text's storage and differs only in offset and length, so nothing is
    // copied.
    pieces_.push_back({text, at, end - at, n});
    chars_ += n;
    at = end;
  }
  bytes_ = static_cast<Integer>(s.size());
}

void TextRope::ResetLfAsCr(const Tessel& text) {
  Reset(text);
  // Only the pieces made now are marked. Pieces that Replace later builds through Give hold bytes
  // already converted.
  for (Piece& p : pieces_) p.lfAsCr = true;
}

TextRope::Place TextRope::Locate(Integer pos) const {
  // Whole pieces are skipped while pos reaches past them, so a position on a boundary lands at
  // byte 0 of the next piece. Example: pieces of 3 and 5 characters give pos 3 → {1, 0, 0} and pos
  // 8 → {2, 0, 0}.
  pos = std::clamp<Integer>(pos, 0, chars_);
  std::size_t i = 0;
  while (i < pieces_.size() && pos >= pieces_[i].chars) pos -= pieces_[i++].chars;
  if (i == pieces_.size()) return {i, 0, 0};
  const std::string_view v = pieces_[i].View();
  std::size_t b = 0;
  // Each step passes one lead byte and its continuation bytes, so the cost grows with the bytes
  // before pos within the piece.
  for (Integer k = pos; k > 0; --k) {
    ++b;
    while (b < v.size() && IsContinuation(v[b])) ++b;
  }
  return {i, b, pos};
}

String TextRope::Read(Integer start, Integer end) const {
  String out;
  EachPieceIn(start, end, [&](std::string_view v) { out.append(v); });
  return out;
}

// Each part gets a fresh Tessel of its own, so its offset is 0.
void TextRope::AppendPieces(std::vector<Piece>& out, std::string_view bytes) const {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = PieceEnd(bytes, at);
    const std::string_view part = bytes.substr(at, end - at);
    out.push_back({Tessel(part), 0, part.size(), CountChars(part)});
    at = end;
  }
}

void TextRope::Replace(Integer start, Integer end, std::string_view bytes) {
  // Clamping keeps 0 <= start <= end <= chars_, so a reversed range becomes an empty one at start.
  start = std::clamp<Integer>(start, 0, chars_);
  end = std::clamp<Integer>(end, start, chars_);
  const Place a = Locate(start), b = Locate(end);
  // What stays of the first and the last piece touched.
  std::string_view left, right;
  if (a.piece < pieces_.size()) left = pieces_[a.piece].View().substr(0, a.byte);
  if (b.piece < pieces_.size()) right = pieces_[b.piece].View().substr(b.byte);
  std::vector<Piece> middle;
  // Example: typing one character into a 64 KiB piece gives about 64 KiB + 1 bytes, within 2 *
  // kPiece, so one piece replaces one piece.
  if (left.size() + bytes.size() + right.size() <= 2 * kPiece) {
    // One new piece in place of the ones touched, so that typing adds no pieces.
    std::string joined;
    joined.reserve(left.size() + bytes.size() + right.size());
    const auto append = [&](std::string_view v) { joined.append(v); };
    // Give writes lfAsCr bytes with CRs, so the joined piece needs no flag.
    if (!left.empty()) Give(pieces_[a.piece], left, append);
    joined.append(bytes);
    if (!right.empty()) Give(pieces_[b.piece], right, append);
    if (!joined.empty()) middle.push_back({Tessel(joined), 0, joined.size(), CountChars(joined)});
  } else {
    if (!left.empty()) {
      // Too large to join: the old pieces are trimmed and keep their owners and lfAsCr flags.
      Piece p = pieces_[a.piece];
      p.length = left.size();
      p.chars = a.chars;
      middle.push_back(std::move(p));
    }
    AppendPieces(middle, bytes);
    if (!right.empty()) {
      Piece p = pieces_[b.piece];
      p.offset += b.byte;
      p.length = right.size();
      // b.chars characters lie before b.byte, so this leaves the character count of right.
      p.chars -= b.chars;
      middle.push_back(std::move(p));
    }
  }
  // Measured before the erase. LF-to-CR conversion keeps sizes, so this equals the stored bytes
  // removed.
  const Integer removedBytes = static_cast<Integer>(Read(start, end).size());
  // b.piece equals pieces_.size() when end is the text's end, so both erase bounds are cut to the
  // vector.
  const std::size_t last = std::min(b.piece + 1, pieces_.size());
  const auto from = pieces_.begin() + static_cast<std::ptrdiff_t>(std::min(a.piece, pieces_.size()));
  const auto erased = pieces_.erase(from, pieces_.begin() + static_cast<std::ptrdiff_t>(last));
  pieces_.insert(erased, std::make_move_iterator(middle.begin()), std::make_move_iterator(middle.end()));
  chars_ += CountChars(bytes) - (end - start);
  bytes_ += static_cast<Integer>(bytes.size()) - removedBytes;
}

bool TextRope::BytesAt(std::size_t at, std::string_view bytes, ByteCursor& cursor) const {
  // The cursor only moves forward. An earlier offset restarts from the first piece, while
  // ascending calls skip the pieces already passed.
  if (at < cursor.start) cursor = ByteCursor();
  std::size_t i = cursor.piece, start = cursor.start;
  while (!bytes.empty()) {
    while (i < pieces_.size() && start + pieces_[i].length <= at) start += pieces_[i++].length;
    if (i == pieces_.size()) return false;
    const Piece& p = pieces_[i];
    // n is how much of bytes this piece holds; the rest is compared against the next pieces.
    const std::size_t from = at - start, n = std::min(bytes.size(), p.length - from);
    const std::string_view v = p.View().substr(from, n);
    if (!p.lfAsCr) {
      if (v != bytes.substr(0, n)) return false;
    } else {
      // Without an early exit, so that the loop goes many bytes at a time.
      unsigned char differ = 0;
      for (std::size_t k = 0; k < n; ++k)
        differ |= static_cast<unsigned char>(bytes[k] ^ (v[k] == '\n' ? '\r' : v[k]));
      if (differ != 0) return false;
    }
    bytes.remove_prefix(n);
    at += n;
  }
  cursor = {i, start};
  return true;
}

Tessel TextRope::Whole() const {
  if (pieces_.empty()) return Tessel();
  // Pieces of one value, in order and without gaps: that value.
  const Piece& first = pieces_.front();
  // Whole requires the pieces to tile one owner from offset 0 to its full length with no LF-as-CR
  // piece. Any piece that Replace copied has a different owner and breaks this.
  bool whole = first.offset == 0 && !first.lfAsCr;
  for (std::size_t i = 1; whole && i < pieces_.size(); ++i)
    whole = pieces_[i].owner.SameObject(first.owner) && !pieces_[i].lfAsCr &&
            pieces_[i].offset == pieces_[i - 1].offset + pieces_[i - 1].length;
  if (whole && static_cast<Integer>(pieces_.back().offset + pieces_.back().length) == first.owner.Length())
    return first.owner;
  return Tessel();
}

Tessel TextRope::Flat() {
  if (pieces_.empty()) return Tessel("");
  // Returning the shared value avoids a copy.
  if (Tessel whole = Whole()) return whole;
  char* out = nullptr;
  // EachPiece writes converted bytes for lfAsCr pieces. Conversion keeps sizes, so exactly bytes_
  // bytes fill the buffer.
  Tessel flat = Tessel::FromRep(TesselRep::Uninitialised(static_cast<std::size_t>(bytes_), &out));
  EachPiece([&](std::string_view v) {
    std::memcpy(out, v.data(), v.size());
    out += v.size();
  });
  // The rope now shares flat, so a later Whole returns flat without copying.
  Reset(flat);
  return flat;
}
