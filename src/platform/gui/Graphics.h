// A drawing surface: a picture's pixels, a canvas's pixels or a window being
// painted. Coordinates are pixels from the top-left corner; strings are drawn
// with their baseline at the given y. The pen and text state (ForeColor,
// PenWidth, TextFont, ...) belongs to the Graphics object and applies to every
// later drawing call on it.
#pragma once

#include <functional>
#include <memory>

#include "platform/gui/Color.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class Picture;
class QFont;
class QFontMetricsF;
class QImage;
class QPainter;

class Graphics : public RefObject {
 public:
  // Drawing into an image; changed is called after each drawing call.
  Graphics(QImage* image, Color eraseTo, bool eraseTransparent, std::function<void()> changed = {});
  // Drawing with a painter that lives for one paint event.
  Graphics(QPainter* painter, Integer width, Integer height);
  ~Graphics() override;

  Integer Width() const;
  Integer Height() const;

  Color ForeColor() const { return foreColor_; }
  void SetForeColor(Color c) { foreColor_ = c; }
  Integer PenWidth() const { return penWidth_; }
  void SetPenWidth(Integer w) { penWidth_ = w < 1 ? 1 : w; }
  Integer PenHeight() const { return penHeight_; }
  void SetPenHeight(Integer h) { penHeight_ = h < 1 ? 1 : h; }

  const String& TextFont() const { return textFont_; }
  void SetTextFont(const String& name);
  Integer TextSize() const { return textSize_; }
  void SetTextSize(Integer size);
  bool Bold() const { return bold_; }
  void SetBold(bool b);
  bool Italic() const { return italic_; }
  void SetItalic(bool b);
  bool Underline() const { return underline_; }
  void SetUnderline(bool b);

  void FillRect(Integer x, Integer y, Integer width, Integer height);
  // The outline of the rectangle, drawn inside it.
  void DrawRect(Integer x, Integer y, Integer width, Integer height);
  void FillOval(Integer x, Integer y, Integer width, Integer height);
  void DrawOval(Integer x, Integer y, Integer width, Integer height);
  // Back to the surface's empty state (transparent on a canvas, white on a picture).
  void ClearRect(Integer x, Integer y, Integer width, Integer height);
  // Both end points are drawn.
  void DrawLine(Integer x1, Integer y1, Integer x2, Integer y2);
  // At natural size; the picture's mask and its white-is-transparent flag apply.
  void DrawPicture(const Ref<Picture>& pic, Integer x, Integer y);
  // The source rectangle scaled into the destination rectangle.
  void DrawPicture(const Ref<Picture>& pic, Integer x, Integer y, Integer destWidth, Integer destHeight,
                   Integer srcX, Integer srcY, Integer srcWidth, Integer srcHeight);
  // text's baseline at y; wrapWidth > 0 wraps the text at that width (line
  // ends CR or LF start new lines); condense shortens it with an ellipsis to fit.
  void DrawString(const String& text, Integer x, Integer y, Integer wrapWidth = 0, bool condense = false);

  Double StringWidth(const String& text) const;
  // The height of text wrapped at wrapWidth (0: no wrapping).
  Double StringHeight(const String& text, Integer wrapWidth) const;
  Integer TextAscent() const;
  // Ascent plus descent of the current font.
  Integer TextHeight() const;

  // Ends drawing: later calls do nothing (the surface has gone).
  void Detach();
  bool Attached() const { return image_ != nullptr || painter_ != nullptr; }

  // Keeps one painter open on an image surface while it lives, so that a run of drawing
  // calls (a whole drawing pass) pays for one painter and one change notice instead of one
  // each. Batches nest; the outermost one ends the run.
  class Batch {
   public:
    explicit Batch(const Ref<Graphics>& g);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    Ref<Graphics> g_;
  };

 private:
  const QFont& Font() const;
  const QFontMetricsF& Metrics() const;
  void FontChanged();
  template <class F>
  void Paint(F&& draw);

  QImage* image_ = nullptr;
  QPainter* painter_ = nullptr;
  Integer paintWidth_ = 0, paintHeight_ = 0;
  Color eraseTo_;
  bool eraseTransparent_ = false;
  std::function<void()> changed_;

  Color foreColor_;
  Integer penWidth_ = 1, penHeight_ = 1;
  String textFont_ = "System";
  Integer textSize_ = 0;
  bool bold_ = false, italic_ = false, underline_ = false;

  // The font and its metrics, made when first asked after a change of the text state.
  mutable std::unique_ptr<QFont> font_;
  mutable std::unique_ptr<QFontMetricsF> metrics_;
  // The painter of the open batch, and whether the batch drew anything.
  std::unique_ptr<QPainter> batch_;
  Integer batchDepth_ = 0;
  bool batchDrew_ = false;
};
