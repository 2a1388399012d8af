#include "document/PackedText.h"

#include <zstd.h>

#include <memory>

namespace {
// The fastest of zstd's standard levels: a text of markup packs to a tenth or less, at a few
// hundred megabytes a second.
constexpr int kLevel = 1;
}  // namespace

PackedText PackedText::Pack(const Tessel& text) {
  PackedText packed;
  if (text.IsNil() || text.Length() == 0) return packed;
  const std::string_view view = text.View();
  const std::size_t bound = ZSTD_compressBound(view.size());
  const std::unique_ptr<char[]> out(new char[bound]);
  const std::size_t size = ZSTD_compress(out.get(), bound, view.data(), view.size(), kLevel);
  if (ZSTD_isError(size) || size >= view.size()) return packed;
  packed.bytes_.assign(out.get(), size);
  packed.length_ = text.Length();
  return packed;
}

Tessel PackedText::Unpack() const {
  if (bytes_.empty()) return Tessel();
  char* out = nullptr;
  Tessel text = Tessel::FromRep(TesselRep::Uninitialised(static_cast<std::size_t>(length_), &out));
  const std::size_t size = ZSTD_decompress(out, static_cast<std::size_t>(length_), bytes_.data(), bytes_.size());
  if (ZSTD_isError(size) || size != static_cast<std::size_t>(length_)) return Tessel();
  return text;
}
