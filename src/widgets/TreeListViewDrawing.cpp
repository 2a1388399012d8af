// The tree list on screen: the drawing pass (stripes, selection, triangles, icons,
// texts, the owner's row hook and the drop feedback), row metrics, scrolling and text
// trimming. A pass visits only the rows in view.
#include <algorithm>
#include <cmath>

#include "services/Media.h"
#include "services/Settings.h"
#include "services/NamedPictures.h"
#include "platform/gui/Window.h"
#include "widgets/FlagScope.h"
#include "widgets/TreeListView.h"
#include "xml/XmlText.h"

namespace {

// Colour of the frame that DrawPass draws last, over the rows, when drawborder or drawLowerBorder
// is set.
constexpr Color kFrame = RGB(110, 110, 110);
// Cell texts are cut to this many bytes before they are measured and drawn.
constexpr Integer kDrawnTextBytes = 100;

// Vertical centring offset within a row, fraction dropped.
Integer Centred(Integer top, Integer rowHeight, Integer picHeight) {
  // The half-difference is truncated toward zero: a row at top 19 with RowHeight 18 and an
  // 11-pixel picture gives 19 + 3 = 22, and a picture taller than the row sits slightly above the
  // row's top.
  return top + static_cast<Integer>((rowHeight - picHeight) / 2.0);
}

}  // namespace

// A paint draws into the graphics the framework hands in; CustomRefresh draws into the canvas's
// own graphics at any other time.
void TreeListView::Event_Paint(const Ref<::Graphics>& g) { DrawInto(g); }

void TreeListView::CustomRefresh() { DrawInto(Graphics()); }

// Does nothing here; a subclass draws extra content per row, with x 16 pixels past the end of the
// row's text and y at the row's bottom.
void TreeListView::DrawRowSub(const Ref<::Graphics>& g, Integer row, Integer x, Integer y) {
  (void)g;
  (void)row;
  (void)x;
  (void)y;
}

void TreeListView::DrawInto(const Ref<::Graphics>& g) {
  // Nothing draws while the redraw lock is held or a pass is already running, so a redraw asked
  // for from inside a pass is dropped.
  if (LockUpdate > 0 || pbusyDrawing || !IsShown()) return;
  Window* window = TrueWindow();
  if (!window || !window->Visible()) return;
  try {
    // Runs before the busy flag is set so that the scroll position is clamped to the current row
    // count and height before any row is drawn.
    SetScrollVals();
    if (pbusyDrawing) return;
    FlagScope busy(pbusyDrawing);
    // One painter for the whole pass.
    ::Graphics::Batch batch(g);
    // Counted before drawing: the wheel and the drag compare this count to learn whether a scroll
    // already caused a redraw.
    ++passes_;
    DrawPass(g);
  } catch (const std::exception& e) {
    XmlText::XMLMsgException(e, "exception in ituneslist: DrawInto");
  }
}

void TreeListView::DrawPass(const Ref<::Graphics>& g) {
  using namespace Settings;
  const Integer w = Width(), h = Height();
  // Reset on every pass; the two text-trimming methods read it.
  MaxCharLength = 500;
  const Color selBack = IsDisabledColor(cListDarkBlue);
  const Color selBorder = IsDisabledColor(cListSelBorder);
  const Color dimBlack = IsDisabledColor(cListBlack);
  // The canvas is double-buffered, so drawing straight into g does not flicker.
  const Ref<::Graphics>& target = g;
  target->SetTextFont(TextFont);
  target->SetTextSize(TextSize);

  // Background band: stripes by row index, over the whole height.
  Integer y = 1;
  // Bands continue past the last row to fill the whole height, odd indexes white and even ones
  // light blue. With h 100 and RowHeight 18 the bands start at y 1, 19, 37, 55, 73 and 91, then y
  // 109 ends the loop.
  for (Integer i = ScrollPosition;; ++i) {
    const bool selected = i <= uBoundRows && pSelected[i];
    const Color back = selected ? selBack : (i % 2 != 0 ? cListWhite : cListLightBlue);
    const Color border = selected ? selBorder : back;
    target->SetForeColor(back);
    target->FillRect(1, y, w, RowHeight);
    // Only a selected band gets a separating line on its top edge, and never the top band in view.
    if (i != ScrollPosition && border != back) {
      target->SetForeColor(border);
      target->DrawLine(1, y, w, y);
    }
    y += RowHeight;
    if (h < y) break;
  }

  DrawRows(target, w, h, dimBlack);
  if (pDragStarted) DrawDropFeedback(target, w);

  target->SetForeColor(kFrame);
  if (drawborder) {
    target->DrawRect(0, 0, w + 1, h);
  } else if (drawLowerBorder) {
    target->DrawLine(0, h - 1, w + 1, h - 1);
  }
}

void TreeListView::DrawRows(const Ref<::Graphics>& target, Integer w, Integer h, Color dimBlack) {
  (void)w;
  // A picture missing from the shipped folder is left out; the rows still draw.
  const Ref<Picture> closed = triangleclosed();
  const Ref<Picture> expanded = triangleexpanded();
  Integer y = 1;
  // The row whose bottom passes the height is still drawn, so a partly visible last row shows.
  for (Integer i = ScrollPosition; i <= uBoundRows; ++i) {
    const Integer top = y, bottom = y + RowHeight;
    String text;
    Integer indent = 0;
    try {
      const bool selected = pSelected[i];
      // 12 pixels per depth level; icon and text shift with it, while the triangle stays at x 6 or
      // 9 whatever the depth.
      indent = 12 * RowDepth[i];
      text = XmlText::XMLLeftU8(Cell[i], kDrawnTextBytes);
      Color c = Event_RowColor(i, selected);
      // Only the plain black the owner returns is dimmed for a disabled list; other row colours
      // are kept.
      if (c == Settings::cListBlack) c = dimBlack;
      target->SetForeColor(c);
      if (RowTriangle[i]) {
        const bool open = pExpanded[i];
        if (const Ref<Picture>& tri = open ? expanded : closed)
          target->DrawPicture(tri, open ? 6 : 9, Centred(top, RowHeight, tri->Height()));
      }
      Media::DrawString2(target, text, indent + 44, bottom - TextRise);
      if (const Ref<Picture>& icon = RowPicture[i]) {
        target->DrawPicture(icon, indent + 24, Centred(top, RowHeight, icon->Height()));
      }
      DrawRowSub(target, i, indent + 60 + static_cast<Integer>(target->StringWidth(text)), bottom);
    } catch (const std::exception& e) {
      // One bad row (its colour, icon or the owner's hook failed) is reported once and
      // drawn plainly; the rest of the list still draws.
      if (!reportedRowFault_) {
        reportedRowFault_ = true;
        XmlText::XMLMsgException(e, "exception in ituneslist: DrawInto");
      }
      // The fallback draws whatever text was read before the failure, which may be empty, and
      // ignores its own errors.
      try {
        target->SetForeColor(dimBlack);
        Media::DrawString2(target, text, indent + 44, bottom - TextRise);
      } catch (const std::exception&) {
      }
    }
    if (h < bottom) break;
    y = bottom;
  }
}

void TreeListView::DrawDropFeedback(const Ref<::Graphics>& target, Integer w) {
  // The drop line sits under the target row's slot: pDraggedRow 7 with ScrollPosition 3 and
  // RowHeight 18 gives (4 + 1) * 18 + 1 = 91.
  const Integer lineY = (std::min(uBoundRows, pDraggedRow - ScrollPosition) + 1) * RowHeight + 1;
  auto bottomOf = [this](Integer r) { return 1 + (r - ScrollPosition + 1) * RowHeight; };
  bool marker = false;
  Integer markerBottom = 0;
  Integer startX = 0;
  if (pDragIntoRow) {
    marker = true;
    markerBottom = lineY;
  } else {
    // When the next row is shallower, the gap ends branches and the drop may take any depth from
    // lo to hi, each with a guide at x = 12 * d + 31. A row that accepts children adds depth hi +
    // 1, with no guide drawn for it.
    Integer hi = GetRowDepth(pDraggedRow) - 1;
    const Integer lo = GetRowDepth(pDraggedRow + 1) - 1;
    if (lo < hi) {
      const bool into = Event_CanDragIntoRow(pDraggedRow);
      if (into) hi += 1;
      target->SetForeColor(Settings::cDropLine);
      for (Integer d = lo; d <= hi; ++d) {
        const Integer r = RowAncestorOfDepth(pDraggedRow, d);
        const Integer rBottom = bottomOf(r);
        const Integer top = std::max(0, rBottom);
        const Integer x = 12 * d + 31;
        const bool drawn = d >= 0 && !(into && d == hi);
        if (drawn) target->DrawLine(x, top, x, lineY - 1);
        // The pointer's depth is clamped to lo..hi. For that depth this pass stores pUNN and pUND:
        // drop into the ancestor when deeper than lo, else after the target row. MouseUp delivers
        // these.
        const bool marked = d == pDragDepth || (d == lo && pDragDepth < lo) || (d == hi && pDragDepth > hi);
        if (!marked) continue;
        if (d >= 0) startX = x;
        if (drawn) {
          target->DrawLine(x + 1, top, x + 1, lineY - 1);
          target->DrawLine(x - 1, top, x - 1, lineY - 1);
        }
        marker = true;
        markerBottom = rBottom;
        pUNN = d > lo;
        pUND = d > lo ? r : pDraggedRow;
      }
    } else if (hi < lo) {
      marker = true;
      markerBottom = bottomOf(pDraggedRow);
    }
  }
  target->SetForeColor(Settings::cDragLine);
  target->DrawLine(startX, lineY, w, lineY);
  target->DrawLine(startX, lineY + 1, w, lineY + 1);
  if (marker) {
    if (const Ref<Picture> pic = picdragmarker()) {
      const Integer top = Centred(markerBottom - RowHeight, RowHeight, pic->Height());
      // A marker for a row scrolled above the list is not drawn.
      if (top > -16) target->DrawPicture(pic, 4, top);
    }
  }
}

// ---- Metrics ----

void TreeListView::UpdateFonts() {
  TextFont = Settings::MainTextFont;
  TextSize = Settings::MainTextSize;
  UpdateInternalFontData();
}

void TreeListView::UpdateInternalFontData() {
  Ref<::Graphics> g = Graphics();
  g->SetTextFont(Settings::MainTextFont);
  g->SetTextSize(Settings::MainTextSize);
  // A row is the text height plus 4, at least 18. Text height 10 with ascent 8 gives 14 and
  // TextRise 4; the missing 4 pixels are split, e = 2, making TextRise 6 and RowHeight 18.
  RowHeight = g->TextHeight() + 4;
  TextRise = RowHeight - (g->TextAscent() + 2);
  const Integer e = static_cast<Integer>(std::ceil((18 - RowHeight) / 2.0));
  if (e > 0) {
    TextRise += e;
    RowHeight = 18;
  }
}

Color TreeListView::IsDisabledColor(Color c) {
  if (Enabled()) return c;
  // Each channel is averaged with 190, so black becomes (95, 95, 95) and white (222, 222, 222).
  return RGB((c.Red() + 190) / 2, (c.Green() + 190) / 2, (c.Blue() + 190) / 2);
}

// ---- Scrolling ----

Integer TreeListView::RowsInView() {
  // Asked at every row inserted or removed: the division is done again only when the
  // height or the row height changed.
  const Integer h = Height();
  if (h != inViewHeight_ || RowHeight != inViewRowHeight_) {
    inViewHeight_ = h;
    inViewRowHeight_ = RowHeight;
    // A zero row height counts as no rows in view rather than dividing by zero.
    inView_ = RowHeight > 0 ? h / RowHeight : 0;
  }
  return inView_;
}

Integer TreeListView::MaxScroll() {
  const Integer m = (uBoundRows + 1) - RowsInView();
  // Three spare rows can be scrolled past the end: 30 rows with 10 in view give 20 + 3 = 23, and a
  // list that fits gives 0.
  return m > 0 ? m + 3 : 0;
}

void TreeListView::SetScrollPos(Integer n) {
  const Integer old = ScrollPosition;
  // The call back from SetScrollVals passes the same clamped value, so it changes nothing and the
  // recursion stops there.
  ScrollPosition = std::max(0, std::min(n, MaxScroll()));
  if (ScrollPosition != old) {
    Event_ScrollChanged();
    SetScrollVals();
  }
}

void TreeListView::SetScrollVals() {
  SetScrollPos(ScrollPosition);
  // The scroll bar is left alone while the redraw lock is held; its page step is one row short of
  // a screen, at least 1.
  if (LockUpdate == 0 && scroll && scroll->list) {
    scroll->SetPageStep(std::max(1, RowsInView() - 1));
    scroll->SetVals(MaxScroll(), ScrollPosition);
  }
}

// ---- Text trimming ----

Tessel TreeListView::TrimCellTextLength(const Tessel& text) {
  if (text.IsNil()) return Tessel::New();
  const std::string_view v = text.View();
  const std::size_t cr = v.find('\r'), lf = v.find('\n');
  const std::size_t first = std::min(cr, lf);
  // p is the index just past the first CR or LF, so "ab\ncd" gives 3; with no line break the whole
  // length is kept, capped at MaxCharLength.
  Integer p = first == std::string_view::npos ? 0 : static_cast<Integer>(first) + 1;
  if (p == 0) p = text.Length();
  if (p > MaxCharLength) p = MaxCharLength;
  return XmlText::CutTextOffAt(text, p);
}

String TreeListView::TrimTextToMyWidth(Integer width, const String& text) {
  // Wider widths leave fewer bytes: with MaxCharLength 500 and width 200, k is 475.
  const Integer k = static_cast<Integer>(MaxCharLength - width / 8.0);
  return XmlText::XMLLeftU8(text, k);
}
