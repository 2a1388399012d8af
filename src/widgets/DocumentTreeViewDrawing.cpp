// What the tree view draws after a row's name: the element's attributes, its single text
// child, or its children inline as compact markup; the zones it records for telling where
// a click on the selected row fell; the colour of the names.
#include "services/Media.h"
#include "services/Messages.h"
#include "services/Settings.h"
#include "platform/bytes/FastString.h"
#include "widgets/DocumentTreeView.h"
#include "widgets/XMLListSupport.h"
#include "widgets/NodeRowLook.h"
#include "xml/XmlText.h"

using XMLListSupport::LineEndsToSpaces;

// The text is trimmed, unescaped and has its line ends turned into spaces before it is fitted to
// the width left from x. cut is set when the fitted text has fewer bytes than that prepared text,
// so any dropped tail is reported. A nil Tessel becomes an empty string.
String DocumentTreeView::TextSafeMyWidth(Integer x, const String& text, Boolean& cut) {
  const Tessel t = XmlText::UnEscapeXMLString(XmlText::XMLTrimWhiteSpace(Tessel(text)));
  const String s = LineEndsToSpaces(t.IsNil() ? String() : t.ToString());
  const String r = TrimTextToMyWidth(x, s);
  cut = r.size() < s.size();
  return r;
}

void DocumentTreeView::ReportDrawFault(const std::exception& e) {
  // Reported once; the row keeps what was drawn and the program goes on.
  if (reportedDrawFault_) return;
  reportedDrawFault_ = true;
  Messages::MsgExType(e, "maindrawrowsub");
}

void DocumentTreeView::DrawRowSub(const Ref<::Graphics>& g, Integer row, Integer x, Integer y) {
  // Rows are drawn in rising order within a pass, so a row number not above the last one drawn
  // starts a new pass and the zone lists restart. For example, after rows 5, 6 and 7, drawing row
  // 5 again clears them. GetClickType reads the lists at ListIndex() - ScrollPosition.
  if (row <= MaxDrawnRow) {
    PropertyOffsets.Clear();
    TextOffsets.Clear();
  }
  MaxDrawnRow = row;
  // Zero means the row shows no attributes or no text. Both values are appended after the try
  // block even when drawing fails or g is null, so each drawn row adds exactly one entry to each
  // list.
  Integer attrStart = 0, textStart = 0;
  try {
    using namespace Media;
    using namespace Messages;
    using namespace Settings;
    const MarkupNodeRef ele = g ? TryCast<MarkupNode>(NodeOfRow(row)) : nullptr;
    if (ele) {
      const Integer baseline = y - TextRise, top = y - RowHeight;
      const Boolean selected = pSelected[row];
      Boolean stop = false;
      if (TreeViewAttributes && ele->AttribCount() >= 1) {
        attrStart = x;
        // The most bytes of attribute text a row can show, with room for every character to
        // be written as a reference.
        const std::size_t shownBytes =
            16 * static_cast<std::size_t>(std::max<Integer>(MaxCharLength, 0) + 16);
        Boolean partly = false;
        String s;
        for (Integer i = 0; i < ele->AttribCount(); ++i) {
          // Only an attribute named exactly "xmlns" on a normal element is skipped.
          if (ViewHideNameSpaces && ele->IsNormal() && i <= ele->AttribNames().Ubound() &&
              !ele->AttribNames()[i].IsNil() && ele->AttribNames()[i].Equals("xmlns"))
            continue;
          // Collection stops once enough bytes are gathered. The resize below trims the surplus.
          if (s.size() > shownBytes) break;
          const Tessel& value = i <= ele->AttribVals().Ubound() ? ele->AttribVals()[i] : Tessel();
          if (value.Length() > static_cast<Integer>(shownBytes)) {
            // A value of megabytes (a picture carried in an attribute): only its beginning can
            // show, and only that is taken, quoted as the whole value would be.
            const char quote = value.InByte(1, kToEnd, '"') > 0 ? '\'' : '"';
            FastString part;
            part.AppendData(ele->AttribNames()[i]);
            part.AppendByte('=');
            part.AppendByte(quote);
            part.AppendSection(value, 1, static_cast<Integer>(shownBytes));
            s += part.GetResult().ToString();
            partly = true;
            continue;
          }
          const Tessel a = ele->RenderAttrib(i);
          if (!a.IsNil()) s += a.ToString();
          // Each rendered attribute is followed by one space, which keeps the attributes apart.
          s += ' ';
        }
        if (s.size() > shownBytes) {
          s.resize(shownBytes);
          partly = true;
        }
        Boolean cut = false;
        s = TextSafeMyWidth(x, s, cut);
        // The attributes count as cut if one value was shortened, the joined text overflowed, or
        // the width trim dropped something.
        cut = cut || partly;
        g->SetForeColor(selected ? cListSelAttrib : cListAttrib);
        DrawString2(g, s, x, baseline);
        // The text or inline children that follow start 12 pixels after the attributes.
        x += static_cast<Integer>(g->StringWidth(s)) + 12;
        // When the attributes were cut, or fewer than 10 pixels remain, nothing more is drawn in
        // the row.
        stop = cut || x >= Width() - 10;
      }
      if (!stop) {
        // The text is shown only for a collapsed row whose element has exactly one child, and that
        // child is a text node.
        if (TreeViewText && !pExpanded[row] && ele->UboundChild() == 0 && IsA<TextNode>(ele->Child[0])) {
          const TextNodeRef t = Cast<TextNode>(ele->Child[0]);
          if (!t->IsWhiteSpace() && !(ViewHideComments && t->IsExComment())) {
            String text;
            Ref<Picture> picture;
            Boolean leaf = true;
            NodeRowLook::GetRowTypeForXML(t, text, picture, leaf);
            textStart = x;
            g->SetForeColor(cListBlack);
            // The picture is centred in the row. For example, RowHeight 18 and a picture 16 high
            // place it at top + 1.
            if (picture) g->DrawPicture(picture, x, top + (RowHeight - picture->Height()) / 2);
            Boolean cut = false;
            // The text starts 20 pixels after textStart to leave room for the picture. A click on
            // the picture therefore already counts as being in the text zone.
            DrawString2(g, TextSafeMyWidth(x + 20, text, cut), x + 20, baseline);
          }
        } else if (TreeViewInlineElements && ele->IsParent() && !pExpanded[row]) {
          // This branch is taken only when the single-text case above does not apply. A lone text
          // child that is white space or a hidden comment draws nothing here.
          DrawRowInline(g, ele, row, x, baseline);
        }
      }
    }
  } catch (const std::exception& e) {
    ReportDrawFault(e);
  }
  PropertyOffsets.Append(attrStart);
  TextOffsets.Append(textStart);
}

// Each child becomes one piece, drawn left to right. Elements are rendered as markup into buffer
// and passed the remaining budget; other nodes contribute their Text. budget counts shown bytes
// down from MaxCharLength.
void DocumentTreeView::DrawRowInline(const Ref<::Graphics>& g, const MarkupNodeRef& ele, Integer row,
                                       Integer x, Integer y) {
  using namespace Media;
  using namespace Messages;
  using namespace Settings;
  FastString buffer;
  Integer budget = MaxCharLength;
  g->SetForeColor(pSelected[row] ? cListWhite : cListBlack);
  for (Integer i = 0; i <= ele->UboundChild(); ++i) {
    const NodeRef& c = ele->Child[i];
    Tessel piece;
    if (auto child = TryCast<MarkupNode>(c)) {
      child->Render(-1, 0, ' ', Tessel("\r"), false, budget, nullptr, nullptr, buffer);
      piece = buffer.ToTessel();
    } else {
      piece = c->Text;
    }
    // The piece is unescaped once, by TextSafeMyWidth: a stored "&amp;lt;" shows as "&lt;".
    const String plain = piece.IsNil() ? String() : piece.ReplaceAll(13, 32).ToString();
    Boolean cut = false;
    const String shown = TextSafeMyWidth(x, plain, cut);
    // For example, with MaxCharLength 200 and a first piece showing 150 bytes, 50 remain. The loop
    // stops once 3 or fewer are left.
    budget -= static_cast<Integer>(shown.size());
    DrawString2(g, shown, x, y);
    if (cut || budget <= 3) break;
    x += static_cast<Integer>(g->StringWidth(shown));
    if (x >= Width() - 10) break;
  }
}

// The result is 2 for a press right of the text zone's start, 1 for one right of the attribute
// zone's start, and 0 for one left of both on a row that has either zone. It is -1 otherwise,
// including with no press x, no single selection, or a row outside the last drawn pass.
Integer DocumentTreeView::GetClickType() {
  Integer result = -1;
  const Integer i = ListIndex() - ScrollPosition;
  if (!(pMouseDownX <= 0 || i < 0 || i > PropertyOffsets.Ubound() || i > TextOffsets.Ubound() ||
        SelCount() != 1)) {
    const Integer p = PropertyOffsets[i], t = TextOffsets[i];
    // The text is checked first because it is drawn after the attributes. For example, with p =
    // 120 and t = 0, a press at 150 gives 1 and a press at 100 gives 0.
    if (t > 0 && t < pMouseDownX)
      result = 2;
    else if (p > 0 && p < pMouseDownX)
      result = 1;
    else if (p > 0 || t > 0)
      result = 0;
  }
  // A 0 is returned only when the previous call returned 1 or 2. Otherwise it becomes -1, and the
  // memory is set to 0. So a second press on the name side after one yields -1 again.
  if (pPrevCallSelType < 1 && result == 0) {
    pPrevCallSelType = 0;
    return -1;
  }
  pPrevCallSelType = result;
  return result;
}

// Element rows take the element colours and every other node takes plain black or white. Black is
// returned if looking up the node throws.
Color DocumentTreeView::Event_RowColor(Integer row, Boolean selected) {
  using namespace Media;
  using namespace Messages;
  using namespace Settings;
  try {
    if (IsA<MarkupNode>(NodeOfRow(row))) return selected ? cListSelEle : cListEle;
    return selected ? cListWhite : cListBlack;
  } catch (const std::exception& e) {
    MsgExType(e, "xmllist: RowColor");
    return RGB(0, 0, 0);
  }
}
