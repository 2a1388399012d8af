/*
 * Decides how a document node shows as a row of the tree view: its text, its icon, and whether it
 * has a disclosure triangle. A child counts as visible only when it would get a row. White-space
 * text never does, and comments do not when the view hides them. Separately, GetInCount estimates
 * element depth in raw source text by scanning tags, without parsing.
 */
#include "widgets/NodeRowLook.h"

#include "services/Settings.h"
#include "services/NamedPictures.h"
#include "xml/TextNode.h"

namespace NodeRowLook {

void GetRowTypeForXML(const NodeRef& node, String& text, Ref<Picture>& picture, Boolean& isLeaf) {
  if (!node) return;
  // Every row is a leaf unless it is an ordinary element with at least one visible child.
  isLeaf = true;
  if (auto ele = TryCast<MarkupNode>(node)) {
    text = ele->Name().ToString();
    if (ele->IsExclam()) {
      picture = picExclamEle();
    } else if (ele->IsPI()) {
      picture = picpi();
    } else if (ele->IsEmpty) {
      picture = picemptyelement();
    } else {
      picture = picelement();
      isLeaf = !HasVisibleChildren(ele);
    }
    return;
  }
  // Any node that is not markup is taken to be a text node. Plain text and CDATA are told apart,
  // and everything else is shown as a comment.
  auto t = Cast<TextNode>(node);
  text = t->GetText().ToString();
  if (t->IsPlainText()) {
    picture = pictext();
  } else if (t->IsCData()) {
    picture = piccdata();
  } else {
    picture = piccomment();
  }
}

Boolean IsVisibleChild(const NodeRef& child) {
  if (!child) return false;
  auto t = TryCast<TextNode>(child);
  if (!t) return true;
  if (t->IsWhiteSpace()) return false;
  return !(Settings::ViewHideComments && t->IsExComment());
}

Boolean HasVisibleChildren(const MarkupNodeRef& element) {
  if (!element) return false;
  // Scans from the last child down and stops at the first visible one.
  for (Integer i = element->UboundChild(); i >= 0; --i)
    if (IsVisibleChild(element->Child[i])) return true;
  return false;
}

Integer GetInCount(const Tessel& text, Integer endPos) {
  if (text.IsNil()) return 0;
  const Integer length = text.Length();
  if (endPos > length) endPos = length;
  Integer count = 0, e = 0;
  // Each pass finds the next "<" and its ">" within endPos. The walk stops when a tag is cut off
  // by endPos. For example, "<a><b>x" with endPos 7 gives 2, and "<a><b/></a>" gives 0.
  for (;;) {
    if (e + 1 > endPos) break;
    const Integer s = text.InStr(e + 1, endPos, "<");
    if (s == 0 || s + 1 > endPos) break;
    const Integer t = text.InStr(s + 1, endPos, ">");
    if (t == 0) break;
    const Integer c = text.ByteValue(s + 1);
    if (c == '!') {
      if (text.Mid(s + 2, 7).Equals("[CDATA[")) {
        // A CDATA section is skipped to its "]]>", searched to the end of the text, so a ">"
        // inside it does not end it. Without "]]>", the scan goes on from the "<".
        const Integer p = text.InStr(s, length, "]]>");
        e = p > 0 ? p + 2 : s;
      } else {
        e = t;
      }
    } else if (c == '?') {
      e = t;
    } else {
      e = t;
      if (text.ByteValue(t - 1) != '/') {
        if (c == '/') {
          if (count > 0) count -= 1;
        } else {
          count += 1;
        }
      }
    }
  }
  return count;
}

}  // namespace NodeRowLook
