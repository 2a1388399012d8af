/*
 * Keeps a picture's pixels in a premultiplied ARGB32 QImage and builds, on demand, a composed copy
 * with the mask and the white transparency applied. The Graphics made for the picture gets a
 * callback that bumps generation_, and SetTransparent bumps it too. Composed compares generation_
 * and the mask's own generation with the ones it last built from, so the copy is rebuilt only
 * after one of them moved. The mask is itself a Picture, so drawing into it bumps its generation
 * rather than this one.
 */
#include "platform/gui/Picture.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QStyle>

#include "platform/gui/Graphics.h"
#include "platform/gui/detail/QtBridge.h"

// Negative sizes are clamped to 0 and give an empty image; NewPicture refuses such sizes before
// they get here.
Picture::Picture(Integer width, Integer height, Integer depth)
    : depth_(depth),
      image_(std::make_unique<QImage>(std::max(width, 0), std::max(height, 0),
                                      QImage::Format_ARGB32_Premultiplied)) {
  image_->fill(Qt::white);
}

Picture::Picture(const QImage& image)
    : depth_(32),
      image_(std::make_unique<QImage>(image.convertToFormat(QImage::Format_ARGB32_Premultiplied))) {}

Picture::~Picture() {
  // The Graphics was given a raw pointer to image_, so it is detached before image_ is freed with
  // the picture.
  if (graphics_) graphics_->Detach();
}

Integer Picture::Width() const { return image_->width(); }
Integer Picture::Height() const { return image_->height(); }

void Picture::SetTransparent(Integer t) {
  if (t != transparent_) {
    transparent_ = t;
    Touched();
  }
}

Ref<Graphics> Picture::Graphics() {
  // Made once and then reused; its callback bumps generation_ so that Composed sees the pixels may
  // have changed.
  if (!graphics_) graphics_ = New<::Graphics>(image_.get(), RGB(255, 255, 255), false, [this] { Touched(); });
  return graphics_;
}

Ref<Picture> Picture::Mask(bool create) {
  if (!mask_ && create) {
    mask_ = New<Picture>(Width(), Height(), 8);
    // Black keeps the alpha in Composed (255 minus grey 0), so a new mask changes nothing until
    // something is drawn into it.
    mask_->image_->fill(Qt::black);
  }
  return mask_;
}

Ref<Picture> Picture::Open(const String& path) {
  QImageReader reader(gui::ToQString(path));
  QImage image = reader.read();
  if (image.isNull()) return nullptr;
  return New<Picture>(image);
}

bool Picture::SavePNG(const String& path) const { return image_->save(gui::ToQString(path), "PNG"); }

const QImage& Picture::Composed() const {
  const UInt64 maskGeneration = mask_ ? mask_->generation_ : 0;
  // With no mask and no transparency, the raw image is returned as it is, with no copy and no
  // cache.
  if (!mask_ && transparent_ == 0) return *image_;
  // The cached copy is reused only while neither the picture nor its mask has changed since it was
  // built.
  if (composed_ && composedGeneration_ == generation_ && composedMaskGeneration_ == maskGeneration)
    return *composed_;
  // The pixels are unpremultiplied so that pure white can be tested on the colour channels and
  // alpha can be rescaled on its own.
  QImage out = image_->convertToFormat(QImage::Format_ARGB32);
  const QImage* mask = mask_ ? &mask_->Image() : nullptr;
  for (int y = 0; y < out.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      int alpha = qAlpha(line[x]);
      // With Transparent 1, a pixel of 0xFFFFFFFF gets alpha 0; a pixel of 0xFFFFFFFE keeps its
      // alpha.
      if (transparent_ == 1 && (line[x] & 0xFFFFFF) == 0xFFFFFF) alpha = 0;
      if (mask && x < mask->width() && y < mask->height())
        alpha = alpha * (255 - qGray(mask->pixel(x, y))) / 255;
      line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), alpha);
    }
  }
  // The result is premultiplied again, the format image_ uses.
  composed_ = std::make_unique<QImage>(out.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  composedGeneration_ = generation_;
  composedMaskGeneration_ = maskGeneration;
  return *composed_;
}

Ref<Picture> NewPicture(Integer width, Integer height, Integer depth) {
  if (width <= 0 || height <= 0) return nullptr;
  return New<Picture>(width, height, depth);
}

Ref<Picture> AlertIconPicture(Integer kind, Integer size) {
  QStyle* style = QApplication::style();
  if (!style || size <= 0) return nullptr;
  // Any kind other than 1, 2 or 3, including 0, gets the information icon.
  const QStyle::StandardPixmap which = kind == 1   ? QStyle::SP_MessageBoxWarning
                                       : kind == 2 ? QStyle::SP_MessageBoxCritical
                                       : kind == 3 ? QStyle::SP_MessageBoxQuestion
                                                   : QStyle::SP_MessageBoxInformation;
  const QIcon icon = style->standardIcon(which);
  if (icon.isNull()) return nullptr;
  return New<Picture>(icon.pixmap(size, size).toImage());
}
