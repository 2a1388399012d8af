// A UTF-8 text kept in pieces, addressed by character positions (counted from 0): reading or
// replacing a part costs the part and the piece around it, never the whole text. A text
// given whole is shared, not copied, until a part of it is replaced.
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/bytes/Tessel.h"

class TextRope {
 public:
  // The text becomes text (nil counts as empty).
  void Reset(const Tessel& text);
  // The text becomes text read with each LF as a CR (text holds no CR): shared, not
  // converted, so that a text of LF line ends costs no copy of itself.
  void ResetLfAsCr(const Tessel& text);
  void Clear();
  Integer Chars() const { return chars_; }
  Integer Bytes() const { return bytes_; }
  // The characters [start, end) (cut to the text).
  String Read(Integer start, Integer end) const;
  // The characters [start, end) give way to bytes (whole UTF-8 characters).
  void Replace(Integer start, Integer end, std::string_view bytes);
  // The text as one value: the value given to Reset while nothing was replaced; otherwise a
  // copy, which the rope then keeps in place of its pieces.
  Tessel Flat();
  // The value given to Reset, while nothing was replaced since; nil otherwise (and after
  // ResetLfAsCr).
  Tessel Whole() const;
  // A place in the text for BytesAt, kept between calls that go forward through it.
  struct ByteCursor {
    std::size_t piece = 0, start = 0;  // a piece and its first byte's offset
  };
  // Whether the text holds bytes from byte offset at.
  bool BytesAt(std::size_t at, std::string_view bytes, ByteCursor& cursor) const;
  // Calls f with the bytes of the characters [start, end), piece by piece, in order.
  template <class F>
  void EachPieceIn(Integer start, Integer end, F&& f) const {
    if (end <= start) return;
    const Place a = Locate(start), b = Locate(end);
    for (std::size_t i = a.piece; i < pieces_.size() && i <= b.piece; ++i) {
      const std::string_view v = pieces_[i].View();
      const std::size_t from = i == a.piece ? a.byte : 0, to = i == b.piece ? b.byte : v.size();
      if (to > from) Give(pieces_[i], v.substr(from, to - from), f);
    }
  }
  // Calls f with the text's bytes, piece by piece, in order.
  template <class F>
  void EachPiece(F&& f) const {
    for (const Piece& p : pieces_) Give(p, p.View(), f);
  }

 private:
  struct Piece {
    Tessel owner;
    std::size_t offset = 0, length = 0;
    Integer chars = 0;
    // Its LF bytes stand for CRs.
    bool lfAsCr = false;
    std::string_view View() const { return owner.View().substr(offset, length); }
  };
  // Calls f with bytes of p as the text holds them: as they are, or a part at a time with
  // their LFs written as CRs.
  template <class F>
  static void Give(const Piece& p, std::string_view bytes, F& f) {
    if (!p.lfAsCr) {
      f(bytes);
      return;
    }
    char part[4096];
    for (std::size_t at = 0; at < bytes.size(); at += sizeof part) {
      const std::size_t n = std::min(sizeof part, bytes.size() - at);
      for (std::size_t i = 0; i < n; ++i) part[i] = bytes[at + i] == '\n' ? '\r' : bytes[at + i];
      f(std::string_view(part, n));
    }
  }
  struct Place {
    std::size_t piece;  // pieces_.size() at the end of the text
    std::size_t byte;   // within the piece
    Integer chars;      // the characters before byte within the piece
  };
  Place Locate(Integer pos) const;
  // bytes cut into pieces of their own (copies).
  void AppendPieces(std::vector<Piece>& out, std::string_view bytes) const;

  std::vector<Piece> pieces_;
  Integer chars_ = 0, bytes_ = 0;
};
