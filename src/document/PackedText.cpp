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
  void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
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
  packed.bytes_ = std::make_shared<const std::string>(out.get(), to.pos);
  packed.length_ = text.Length();
  return packed;
}

Tessel PackedText::Unpack(std::stop_token stop) const {
  if (Empty()) return Tessel();
  const std::unique_ptr<ZSTD_DCtx, ContextFree> context(ZSTD_createDCtx());
  if (!context) return Tessel();
  const std::size_t length = static_cast<std::size_t>(length_);
  char* out = nullptr;
  Tessel text = Tessel::FromRep(TesselRep::Uninitialised(length, &out));
  ZSTD_inBuffer from{bytes_->data(), bytes_->size(), 0};
  ZSTD_outBuffer to{out, 0, 0};
  for (;;) {
    if (stop.stop_requested()) return Tessel();
    to.size = std::min(length, to.pos + kStretch);
    const std::size_t read = from.pos, written = to.pos;
    const std::size_t left = ZSTD_decompressStream(context.get(), &to, &from);
    if (ZSTD_isError(left)) return Tessel();
    if (left == 0) break;
    // A frame that wants more room than the text's length, or more bytes than there are.
    if (from.pos == read && to.pos == written) return Tessel();
  }
  if (to.pos != length || from.pos != from.size) return Tessel();
  return text;
}
