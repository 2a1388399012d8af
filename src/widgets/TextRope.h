// A UTF-8 text kept in pieces, addressed by character positions (counted from 0): reading or
// replacing a part costs the part and the piece around it, never the whole text. A text
// given whole is shared, not copied, until a part of it is replaced.
#pragma once

#include <string_view>
#include <vector>

#include "platform/bytes/Tessel.h"

class TextRope {
 public:
  // The text becomes text (nil counts as empty).
  void Reset(const Tessel& text);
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
  // The value given to Reset, while nothing was replaced since; nil otherwise.
  Tessel Whole() const;
  // Calls f with the bytes of the characters [start, end), piece by piece, in order.
  template <class F>
  void EachPieceIn(Integer start, Integer end, F&& f) const {
    if (end <= start) return;
    const Place a = Locate(start), b = Locate(end);
    for (std::size_t i = a.piece; i < pieces_.size() && i <= b.piece; ++i) {
      const std::string_view v = pieces_[i].View();
      const std::size_t from = i == a.piece ? a.byte : 0, to = i == b.piece ? b.byte : v.size();
      if (to > from) f(v.substr(from, to - from));
    }
  }
  // Calls f with the text's bytes, piece by piece, in order.
  template <class F>
  void EachPiece(F&& f) const {
    for (const Piece& p : pieces_) f(p.View());
  }

 private:
  struct Piece {
    Tessel owner;
    std::size_t offset = 0, length = 0;
    Integer chars = 0;
    std::string_view View() const { return owner.View().substr(offset, length); }
  };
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
