/*
 * Draws onto one of two surfaces: an image held elsewhere, whose changes are reported through the
 * changed callback, or a painter lent for a single paint event. Every drawing call hands a lambda
 * to Paint, which uses the lent painter, the open batch painter or a new painter on the image, and
 * calls changed_ only on the image routes. The text setters only reset the cached font and
 * metrics, which Font and Metrics rebuild on next use. Detach nulls both surfaces, so later calls
 * fall through Paint and draw nothing.
 */
#include "platform/gui/Graphics.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include "platform/gui/Picture.h"
#include "platform/gui/detail/QtBridge.h"

namespace {
QString WithLineFeeds(const String& text) {
  QString s = gui::ToQString(text);
  s.replace("\r\n", "\n");
  s.replace('\r', '\n');
  return s;
}
}  // namespace

Graphics::Graphics(QImage* image, Color eraseTo, bool eraseTransparent, std::function<void()> changed)
    : image_(image), eraseTo_(eraseTo), eraseTransparent_(eraseTransparent), changed_(std::move(changed)) {}

Graphics::Graphics(QPainter* painter, Integer width, Integer height)
    : painter_(painter), paintWidth_(width), paintHeight_(height), eraseTo_(FillColor()) {}

Graphics::~Graphics() = default;

void Graphics::SetTextFont(const String& name) {
  textFont_ = name;
  FontChanged();
}
void Graphics::SetTextSize(Integer size) {
  textSize_ = size;
  FontChanged();
}
void Graphics::SetBold(bool b) {
  bold_ = b;
  FontChanged();
}
void Graphics::SetItalic(bool b) {
  italic_ = b;
  FontChanged();
}
void Graphics::SetUnderline(bool b) {
  underline_ = b;
  FontChanged();
}
void Graphics::FontChanged() {
  font_.reset();
  metrics_.reset();
}

// The depth counts every batch, even one that opens no painter (lent painter or empty surface), so
// the destructor's decrement stays balanced; only the outermost batch on a live image opens a
// painter.
Graphics::Batch::Batch(const Ref<Graphics>& g) : g_(g) {
  if (!g_ || g_->batchDepth_++ > 0 || g_->painter_ || !g_->image_ || g_->image_->isNull()) return;
  g_->batch_ = std::make_unique<QPainter>(g_->image_);
  g_->batchDrew_ = false;
}

// Only the outermost batch closes the painter, and it does so before changed_ runs, so the
// callback fires once for the whole run, and not at all if nothing drew.
Graphics::Batch::~Batch() {
  if (!g_ || --g_->batchDepth_ > 0) return;
  const bool drew = g_->batch_ && g_->batchDrew_;
  g_->batch_.reset();
  if (drew && g_->changed_) g_->changed_();
}

void Graphics::Detach() {
  batch_.reset();
  image_ = nullptr;
  painter_ = nullptr;
  changed_ = nullptr;
}

Integer Graphics::Width() const { return image_ ? image_->width() : (painter_ ? paintWidth_ : 0); }
Integer Graphics::Height() const { return image_ ? image_->height() : (painter_ ? paintHeight_ : 0); }

const QFont& Graphics::Font() const {
  if (!font_)
    font_ = std::make_unique<QFont>(gui::MakeFont(textFont_, textSize_, bold_, italic_, underline_));
  return *font_;
}

const QFontMetricsF& Graphics::Metrics() const {
  if (!metrics_) metrics_ = std::make_unique<QFontMetricsF>(Font());
  return *metrics_;
}

template <class F>
void Graphics::Paint(F&& draw) {
  // The lent painter's state is saved and restored around each call, so the pen, brush and hints
  // one call sets do not carry into the rest of the paint event.
  if (painter_) {
    painter_->save();
    painter_->setRenderHint(QPainter::Antialiasing, false);
    draw(*painter_);
    painter_->restore();
    return;
  }
  if (!image_ || image_->isNull()) return;
  if (batch_) {
    batch_->save();
    draw(*batch_);
    batch_->restore();
    batchDrew_ = true;
    return;
  }
  {
    // The inner scope ends this painter before changed_ runs, so the callback sees the finished
    // pixels.
    QPainter p(image_);
    draw(p);
  }
  if (changed_) changed_();
}

void Graphics::FillRect(Integer x, Integer y, Integer width, Integer height) {
  if (width <= 0 || height <= 0) return;
  Paint([&](QPainter& p) { p.fillRect(x, y, width, height, foreColor_.ToQColor()); });
}

void Graphics::DrawRect(Integer x, Integer y, Integer width, Integer height) {
  if (width <= 0 || height <= 0) return;
  Paint([&](QPainter& p) {
    const QColor c = foreColor_.ToQColor();
    // The pen is capped at the rectangle's size, and each side is a filled band inside it: width
    // 10 with pen width 3 paints columns x to x+2 and x+7 to x+9.
    const Integer pw = std::min(penWidth_, width), ph = std::min(penHeight_, height);
    p.fillRect(x, y, width, ph, c);
    p.fillRect(x, y + height - ph, width, ph, c);
    p.fillRect(x, y, pw, height, c);
    p.fillRect(x + width - pw, y, pw, height, c);
  });
}

void Graphics::FillOval(Integer x, Integer y, Integer width, Integer height) {
  if (width <= 0 || height <= 0) return;
  Paint([&](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(foreColor_.ToQColor());
    p.drawEllipse(QRectF(x, y, width, height));
  });
}

void Graphics::DrawOval(Integer x, Integer y, Integer width, Integer height) {
  if (width <= 0 || height <= 0) return;
  Paint([&](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(foreColor_.ToQColor(), std::max(penWidth_, penHeight_)));
    p.setBrush(Qt::NoBrush);
    // Insetting by half the pen keeps the stroke inside the box: width 20 and pen 4 give an
    // ellipse 16 wide whose stroke reaches the box's edges.
    const double inset = std::max(penWidth_, penHeight_) / 2.0;
    p.drawEllipse(QRectF(x + inset, y + inset, width - 2 * inset, height - 2 * inset));
  });
}

void Graphics::ClearRect(Integer x, Integer y, Integer width, Integer height) {
  if (width <= 0 || height <= 0) return;
  Paint([&](QPainter& p) {
    if (eraseTransparent_ && !painter_) {
      // Source mode writes the transparency into the pixels; the default mode would blend a
      // transparent fill and leave them unchanged.
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.fillRect(x, y, width, height, Qt::transparent);
    } else {
      p.fillRect(x, y, width, height, eraseTo_.ToQColor());
    }
  });
}

void Graphics::DrawLine(Integer x1, Integer y1, Integer x2, Integer y2) {
  Paint([&](QPainter& p) {
    const QColor c = foreColor_.ToQColor();
    if (penWidth_ == 1 && penHeight_ == 1) {
      p.setPen(QPen(c, 1, Qt::SolidLine, Qt::SquareCap));
      if (x1 == x2 && y1 == y2)
        p.drawPoint(x1, y1);
      else
        p.drawLine(x1, y1, x2, y2);
      return;
    }
    // A rectangular pen hangs below and to the right of the line.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The pen rectangle is stamped at steps + 1 points, using integer division: from (0,0) to
    // (4,2) the y values are 0, 0, 1, 1, 2.
    const int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    for (int i = 0; i <= steps; ++i) {
      const int x = steps ? x1 + (x2 - x1) * i / steps : x1;
      const int y = steps ? y1 + (y2 - y1) * i / steps : y1;
      p.drawRect(x, y, penWidth_, penHeight_);
    }
  });
}

void Graphics::DrawPicture(const Ref<Picture>& pic, Integer x, Integer y) {
  if (!pic) return;
  Paint([&](QPainter& p) { p.drawImage(x, y, pic->Composed()); });
}

void Graphics::DrawPicture(const Ref<Picture>& pic, Integer x, Integer y, Integer destWidth,
                           Integer destHeight, Integer srcX, Integer srcY, Integer srcWidth,
                           Integer srcHeight) {
  if (!pic || destWidth <= 0 || destHeight <= 0 || srcWidth <= 0 || srcHeight <= 0) return;
  Paint([&](QPainter& p) {
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRect(x, y, destWidth, destHeight), pic->Composed(), QRect(srcX, srcY, srcWidth, srcHeight));
  });
}

void Graphics::DrawString(const String& text, Integer x, Integer y, Integer wrapWidth, bool condense) {
  if (text.empty()) return;
  const QFont& font = Font();
  const QFontMetricsF& fm = Metrics();
  QString s = WithLineFeeds(text);
  Paint([&](QPainter& p) {
    p.setFont(font);
    p.setPen(foreColor_.ToQColor());
    // condense applies only with a wrap width; without one the text is drawn unwrapped.
    if (wrapWidth > 0 && condense) {
      s = fm.elidedText(s, Qt::ElideRight, wrapWidth);
      p.drawText(QPointF(x, y), s);
    } else if (wrapWidth > 0) {
      // The box's top sits one ascent above y, so the first line's baseline lands on y; its 1e6
      // height leaves the wrapped text room to run on.
      const QRectF box(x, y - fm.ascent(), wrapWidth, 1e6);
      p.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, s);
    } else {
      // Unwrapped: each line on its own baseline.
      const QStringList lines = s.split('\n');
      double baseline = y;
      for (const QString& line : lines) {
        p.drawText(QPointF(x, baseline), line);
        baseline += fm.height();
      }
    }
  });
}

Double Graphics::StringWidth(const String& text) const {
  return Metrics().horizontalAdvance(WithLineFeeds(text));
}

Double Graphics::StringHeight(const String& text, Integer wrapWidth) const {
  const QFontMetricsF fm(Font());
  const QString s = WithLineFeeds(text);
  // An empty string still measures one line; without a wrap width, the 1e6-wide box lets only line
  // ends break lines.
  if (s.isEmpty()) return fm.height();
  const int flags = wrapWidth > 0 ? Qt::TextWordWrap : 0;
  const QRectF box(0, 0, wrapWidth > 0 ? wrapWidth : 1e6, 1e6);
  return fm.boundingRect(box, flags, s).height();
}

Integer Graphics::TextAscent() const { return static_cast<Integer>(QFontMetrics(Font()).ascent()); }

Integer Graphics::TextHeight() const { return static_cast<Integer>(QFontMetrics(Font()).height()); }
