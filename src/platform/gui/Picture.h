// A picture: pixels of a given size that can be drawn into (Graphics) and drawn
// elsewhere. A mask, when present, gives each pixel's opacity (black opaque,
// white clear, grey partly); Transparent 1 makes pure white pixels clear.
#pragma once

#include <memory>

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class Graphics;
class QImage;

class Picture : public RefObject {
 public:
  // A white picture; depth is recorded (32, 16, 8, ...) but all are kept at 32 bits.
  Picture(Integer width, Integer height, Integer depth = 32);
  explicit Picture(const QImage& image);
  ~Picture() override;

  Integer Width() const;
  Integer Height() const;
  Integer Depth() const { return depth_; }
  // 0: opaque; 1: white pixels are transparent.
  Integer Transparent() const { return transparent_; }
  void SetTransparent(Integer t);

  Ref<::Graphics> Graphics();
  // The mask; made (black, so nothing changes) when asked with create true.
  Ref<Picture> Mask(bool create = true);
  bool HasMask() const { return mask_ != nullptr; }

  // A PNG, SVG or other image file the desktop reads; nil when it cannot be read.
  static Ref<Picture> Open(const String& path);
  // Writes the picture as PNG; false on failure.
  bool SavePNG(const String& path) const;

  // The pixels as drawn elsewhere: mask and transparency applied.
  const QImage& Composed() const;
  // The raw pixels, for the layer and tests.
  QImage& Image() { return *image_; }
  const QImage& Image() const { return *image_; }

 private:
  void Touched() { ++generation_; }
  Integer depth_;
  Integer transparent_ = 0;
  std::unique_ptr<QImage> image_;
  Ref<Picture> mask_;
  Ref<::Graphics> graphics_;
  UInt64 generation_ = 0;
  mutable std::unique_ptr<QImage> composed_;
  mutable UInt64 composedGeneration_ = ~UInt64(0);
  mutable UInt64 composedMaskGeneration_ = ~UInt64(0);
};

// The framework's NewPicture: nil when the size is not positive.
Ref<Picture> NewPicture(Integer width, Integer height, Integer depth = 32);

// The desktop's alert icon of that kind (DialogRequest's icons: 0 note, 1 caution, 2 stop,
// 3 question), size x size pixels, with its transparency; nil when the style has none.
Ref<Picture> AlertIconPicture(Integer kind, Integer size = 32);
