#include "document/PackedText.h"

#include <zstd.h>

#include <algorithm>
#include <memory>

namespace {
// The fastest of zstd's standard levels: a text of markup packs to a tenth or less, at a few
// hundred megabytes a second.
constexpr int kLevel = 1;

// How much of the text is packed between two looks at the stop.
constexpr std::size_t kStretch = std::size_t{4} << 20;

struct ContextFree {
  void operator()(ZSTD_CCtx* context) const { ZSTD_freeCCtx(context); }
};
}  // namespace

PackedText PackedText::Pack(const Tessel& text, std::stop_token stop) {
  PackedText packed;
  if (text.IsNil() || text.Length() == 0) return packed;
  const std::string_view view = text.View();
  const std::unique_ptr<ZSTD_CCtx, ContextFree> context(ZSTD_createCCtx());
  if (!context || ZSTD_isError(ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, kLevel)) ||
      ZSTD_isError(ZSTD_CCtx_setPledgedSrcSize(context.get(), view.size())))
    return packed;
  // The whole frame fits in the bound; a text that does not shrink is not kept packed.
  const std::size_t bound = ZSTD_compressBound(view.size());
  const std::unique_ptr<char[]> out(new char[bound]);
  ZSTD_outBuffer to{out.get(), bound, 0};
  ZSTD_inBuffer from{view.data(), 0, 0};
  for (;;) {
    if (stop.stop_requested()) return packed;
    from.size = std::min(view.size(), from.pos + kStretch);
    const bool last = from.size == view.size();
    const std::size_t left = ZSTD_compressStream2(context.get(), &to, &from, last ? ZSTD_e_end : ZSTD_e_continue);
    if (ZSTD_isError(left)) return packed;
    if (last && left == 0) break;
  }
  if (to.pos >= view.size()) return packed;
  packed.bytes_.assign(out.get(), to.pos);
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
