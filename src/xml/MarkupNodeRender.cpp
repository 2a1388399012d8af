// The tree writer: MarkupNode::Render walks a tree without recursion and writes it back
// as text, with line ends and indentation between nodes; the node writers copy each
// node's stored name, attributes and text unchanged, rewriting only the line ends inside
// text. The previews and the text-only render are built on them.

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/runtime/RuntimeHost.h"
#include "platform/bytes/ByteFlags.h"
#include "xml/BusyCursorOff.h"
#include "xml/TextNode.h"
#include "xml/XmlText.h"
#include "xml/MarkupNode.h"

namespace {

constexpr const char* kRenderFailureContext =
    "Out of RAM, in XML_Element.Render (Try quitting and increasing the RAM allocated to this program.)";

// Nodes visited between two looks at the tick counter.
constexpr Integer kRenderProgressStride = 12;
// Bytes rendered for a one-line preview before the walk stops.
constexpr Integer kPreviewRenderLength = 144;
constexpr Integer kPreviewLength = 72;

const Tessel& CarriageReturn() {
  static const Tessel cr("\r");
  return cr;
}

// The position of the last byte of view that is not white space; 0 when there is none.
Integer LastNonWhite(std::string_view view) {
  for (std::size_t i = view.size(); i > 0; --i)
    if (!IsXMLWhite(view[i - 1])) return static_cast<Integer>(i);
  return 0;
}

}  // namespace

Integer MarkupNode::SpaceSays() const {
  for (Integer i = 0; i < AttribNames().Count(); ++i) {
    if (AttribNames()[i].View() != "xml:space") continue;
    const std::string_view v = AttribVals()[i].IsNil() ? std::string_view() : AttribVals()[i].View();
    return v == "preserve" ? 1 : v == "default" ? 0 : -1;
  }
  return -1;
}

Boolean MarkupNode::KeepsWhiteSpace() const {
  for (const Node* n = this; n; n = n->Parent.Get())
    if (const MarkupNode* e = n->AsMarkupNode())
      if (const Integer says = e->SpaceSays(); says >= 0) return says == 1;
  return false;
}

Integer MarkupNode::IndentBytes(Integer indentPerLevel, Integer level) {
  return indentPerLevel * std::min(level, kMaxIndentLevel);
}

// One run of Render over the receiver's subtree.
class XMLTreeWriter {
 public:
  XMLTreeWriter(MarkupNode& receiver, Integer indentPerLevel, Integer indentByte, const Tessel& lineEnd,
                Integer maxLength, const OffsetTableRef& positions, const ParseObserverRef& callBack,
                FastString& out, std::string_view lineStart = {})
      : receiver_(receiver),
        indentPerLevel_(indentPerLevel),
        indentByte_(indentByte),
        lineEnd_(lineEnd),
        verbatim_(lineEnd.IsNil()),
        lineStart_(lineStart),
        maxLength_(maxLength),
        positions_(positions),
        progress_(callBack, kRenderProgressStride),
        out_(out) {}

  void Run(Boolean childrenOnly, Integer startDepth) {
    receiver_.XMLStructureAnalyse(true);
    depth_ = 0;
    keep_ = !verbatim_ && receiver_.KeepsWhiteSpace();
    if (!childrenOnly && Exists(receiver_.Text)) {
      receiver_.FSRenderStart(out_);
      depth_ = 1;
      if (positions_) positions_->Append(out_.Length());
    }
    depth_ += startDepth;
    progress_.Start();
    const Tessel bom = Tessel::BOM(1, true);
    startLength_ = out_.View() == bom.View() ? out_.Length() : 0;
    if (Walk() && CloseOpen() && !childrenOnly) {
      if (receiver_.IsParent() && !inline_ && !keep_) AppendLineEnd();
      receiver_.FSRenderEnd(out_);
    }
    Finish();
  }

 private:
  struct Frame {
    Node* node;
    Integer next;
  };

  bool LimitReached() const { return maxLength_ > 0 && out_.Length() >= maxLength_; }

  // A line end between nodes, and what opens every line of the layout. Line ends inside
  // a node's own text are the text's (FSRenderText) and get nothing after them.
  void AppendLineEnd() {
    if (verbatim_) return;
    out_.AppendData(lineEnd_);
    if (!lineStart_.empty()) out_.AppendData(lineStart_);
  }

  // Indentation for a node inside `level` open elements (the receiver not counted).
  void AppendIndent(Integer level) {
    out_.AppendMultiByte(indentByte_, MarkupNode::IndentBytes(indentPerLevel_, level + depth_));
  }

  // Visits every node below the receiver in document order. False when the length limit
  // stopped the walk.
  bool Walk() {
    std::vector<Frame> frames;
    frames.push_back(Frame{&receiver_, 0});
    for (;;) {
      Frame& top = frames.back();
      if (top.next > top.node->UboundChild()) {
        if (frames.size() == 1) return true;
        frames.pop_back();
        ++pendingCloses_;
        continue;
      }
      Node* n = top.node->Children()[top.next++].Get();
      if (pendingCloses_ > 0) {
        CloseElements(pendingCloses_);
        pendingCloses_ = 0;
        if (LimitReached()) return false;
      }
      if (!Visit(n)) return false;
      progress_.Node();
      if (n->UboundChild() >= 0) {
        open_.push_back(DownCast<MarkupNode>(n));
        if (!verbatim_) {
          keeps_.push_back(keep_);
          if (const MarkupNode* e = n->AsMarkupNode())
            if (const Integer says = e->SpaceSays(); says >= 0) keep_ = says == 1;
        }
        frames.push_back(Frame{n, 0});
      }
    }
  }

  // Writes one node; false when the length limit is reached. Every node has its entry in the
  // position table, one that writes nothing (an empty text) where it stands, so that entry i
  // is the i-th node below the receiver's.
  bool Visit(Node* n) {
    const Tessel& t = n->Text;
    MarkupNode* element = DownCast<MarkupNode>(n);
    if (!Exists(t) && positions_) positions_->Append(out_.Length());
    if (Exists(t)) {
      if (out_.Length() > startLength_ && !inline_ && !keep_ && (element || XmlText::IsComment(t))) {
        AppendLineEnd();
        if (indentPerLevel_ > 0) AppendIndent(static_cast<Integer>(open_.size()));
      }
      if (positions_) positions_->Append(out_.Length());
      if (element)
        element->FSRenderPartialUnlessAmParent(out_);
      else
        receiver_.FSRenderText(out_, t, lineEnd_);
      if (LimitReached()) return false;
    }
    inline_ = !element && (IsEmpty(t) || t.View()[0] != '<');
    return true;
  }

  // Writes the end tags of the count innermost open elements.
  void CloseElements(std::size_t count) {
    for (; count > 0 && !open_.empty(); --count) {
      MarkupNode* e = open_.back();
      open_.pop_back();
      if (!inline_ && !keep_) {
        AppendLineEnd();
        AppendIndent(static_cast<Integer>(open_.size()));
      }
      if (!verbatim_) {
        keep_ = keeps_.back();
        keeps_.pop_back();
      }
      inline_ = false;
      if (e) e->FSRenderEnd(out_);
    }
  }

  // Closes every element still open; false when that reached the length limit.
  bool CloseOpen() {
    CloseElements(open_.size());
    return !LimitReached();
  }

  // Drops the white space the layout left at the end, closes the position table with the
  // length of the output and reports the end.
  void Finish() {
    const Integer last = LastNonWhite(out_.View());
    if (!inline_ && !verbatim_) out_.SetLength(last);
    if (positions_) {
      if (last == 0)
        positions_->ReBound(-1);
      else
        positions_->Append(last);
    }
    progress_.End();
  }

  MarkupNode& receiver_;
  const Integer indentPerLevel_;
  const Integer indentByte_;
  const Tessel& lineEnd_;
  const bool verbatim_;
  const std::string_view lineStart_;
  const Integer maxLength_;
  const OffsetTableRef& positions_;
  RenderProgressPacer progress_;
  FastString& out_;

  Integer depth_ = 0;
  Integer startLength_ = 0;
  bool inline_ = false;
  // The elements whose start tag is written and whose end tag is not, outermost first
  // (the receiver is not among them). A node with children that is no element is held
  // as null: it has no end tag, only the layout before it.
  std::vector<MarkupNode*> open_;
  // Whether the content being written keeps its white space (no layout in it), and what
  // it was outside each open element (with a layout to leave out only).
  bool keep_ = false;
  std::vector<bool> keeps_;
  std::size_t pendingCloses_ = 0;
};

// ---- MarkupNode: the serializer -------------------------------------------------------

Boolean MarkupNode::Render(Integer indentPerLevel, Integer startDepth, Integer indentByte,
                            const Tessel& lineEnd, Boolean childrenOnly, Integer maxLength,
                            const OffsetTableRef& positions, const ParseObserverRef& callBack,
                            FastString& out, std::string_view lineStart) {
  const Integer outStart = out.Length();
  const Integer positionsStart = positions ? positions->Data.Count() : 0;
  try {
    XMLTreeWriter writer(*this, indentPerLevel, indentByte, lineEnd, maxLength, positions, callBack, out,
                         lineStart);
    writer.Run(childrenOnly, startDepth);
    return true;
  } catch (const std::exception& e) {
    // A half-written document must never pass for a whole one: the output and the
    // position table go back to what they held before the call.
    out.SetLength(outStart);
    if (positions && positions->Data.Count() > positionsStart) positions->ReBound(positionsStart - 1);
    XmlText::XMLMsgException(e, kRenderFailureContext);
    return false;
  }
}

namespace {
Tessel RenderToTessel(MarkupNode& e, Integer indentPerLevel, Integer startDepth, const Tessel& lineEnd,
                      Integer maxLength) {
  FastString out;
  if (!e.Render(indentPerLevel, startDepth, 32, lineEnd, false, maxLength, nullptr, nullptr, out))
    return Tessel();
  return out.GetResult();
}
}  // namespace

Tessel MarkupNode::Render() { return RenderToTessel(*this, -1, 0, CarriageReturn(), 0); }

Tessel MarkupNode::Render(Integer indentPerLevel) {
  return RenderToTessel(*this, indentPerLevel, 0, CarriageReturn(), 0);
}

Tessel MarkupNode::Render(Integer indentPerLevel, Integer startDepth) {
  return RenderToTessel(*this, indentPerLevel, startDepth, CarriageReturn(), 0);
}

Tessel MarkupNode::RenderWhiteLoose() { return RenderToTessel(*this, 3, 0, CarriageReturn(), 0); }

Tessel MarkupNode::RenderAsStored() { return RenderToTessel(*this, -1, 0, Tessel(), 0); }

Tessel MarkupNode::RenderPreview() {
  Tessel t = RenderToTessel(*this, -1, 0, CarriageReturn(), kPreviewRenderLength);
  if (t.IsNil()) return Tessel::New();
  t = XmlText::XMLMultiWhiteSpaceToSingle(t);
  t = XmlText::XMLTrimWhiteSpace(t);
  return XmlText::CutTextOffAt(t, kPreviewLength);
}

Tessel MarkupNode::RenderTextOnly() {
  FastString out;
  try {
    NodeRef list = ListAllProgenyFlat();
    const Array<NodeRef>& nodes = list->Children();
    for (Integer i = 1; i <= nodes.Ubound(); ++i)
      if (!IsA<MarkupNode>(nodes[i])) out.AppendData(nodes[i]->Text);
    return out.GetResult(nodes.Ubound() >= 1 ? nodes[nodes.Ubound()]->Text : Text);
  } catch (const std::exception& e) {
    XmlText::XMLMsgException(e, "XML_Element.RenderTextOnly");
    return Tessel::New();
  }
}

// ---- MarkupNode: the node writers ------------------------------------------------------

void MarkupNode::FSRenderStart(FastString& out) {
  if (::IsEmpty(Text)) return;
  const std::string_view name = Text.View();
  const char b = name[0];
  out.AppendByte('<');
  out.AppendData(Text);
  if ((b == '!' || b == '?') && AttribNames().Ubound() == 0 && ::IsEmpty(AttribVals()[0])) {
    // Raw data of a processing instruction, declaration or marked section.
    if (!IsBrace()) out.AppendByte(' ');
    out.AppendData(AttribNames()[0]);
  } else {
    for (Integer i = 0; i <= AttribVals().Ubound(); ++i) {
      const Tessel& value = AttribVals()[i];
      const char quote = value.View().find('"') != std::string_view::npos ? '\'' : '"';
      out.AppendByte(' ');
      out.AppendData(AttribNames()[i]);
      out.AppendByte('=');
      out.AppendByte(quote);
      out.AppendData(value);
      out.AppendByte(quote);
    }
  }
  if (b == '?')
    out.AppendByte('?');
  else if (b != '!' && IsEmpty)
    out.AppendByte('/');
  if (b == '!' && name.size() >= 4 && name[1] == '[' && name.back() == '[') out.AppendData("]]");
  out.AppendByte('>');
}

void MarkupNode::FSRenderEnd(FastString& out) {
  if (IsEmpty || ::IsEmpty(Text)) return;
  out.AppendData("</");
  out.AppendData(Text);
  out.AppendByte('>');
}

void MarkupNode::FSRenderPartialUnlessAmParent(FastString& out) {
  FSRenderStart(out);
  if (UboundChild() < 0) FSRenderEnd(out);
}

void MarkupNode::FSRenderParentArray(FastString& out, Array<MarkupNodeRef>& list, Integer indentPerLevel,
                                      Integer indentByte, const Tessel& lineEnd, Integer depth,
                                      const MarkupNodeRef& stop, Boolean& inlineFlag) {
  Integer i = list.Ubound();
  while (i >= 1) {
    MarkupNodeRef e = list[i];
    list.Remove(i);
    --i;
    if (!inlineFlag) {
      out.AppendData(lineEnd);
      out.AppendMultiByte(indentByte, IndentBytes(indentPerLevel, i + depth));
    }
    inlineFlag = false;
    e->FSRenderEnd(out);
    if (e->Parent.Get() == stop.Get()) break;
  }
}

void MarkupNode::FSRenderText(FastString& out, const Tessel& text, const Tessel& lineEnd) {
  if (lineEnd.IsNil()) {
    out.AppendData(text);
    return;
  }
  BusyCursorOff busyCursorOff;
  const std::string_view v = text.View();
  const char* const begin = v.data();
  const char* const end = begin + v.size();
  const char* from = begin;
  // Each line end (CR LF, a lone CR, a lone LF) becomes lineEnd.
  const char* cr = static_cast<const char*>(std::memchr(begin, '\r', v.size()));
  const char* lf = static_cast<const char*>(std::memchr(begin, '\n', v.size()));
  while (cr || lf) {
    const char* at = !cr ? lf : !lf ? cr : (cr < lf ? cr : lf);
    const char* after = at + 1;
    if (at == cr && after < end && *after == '\n') ++after;
    out.AppendData(std::string_view(from, static_cast<std::size_t>(at - from)));
    out.AppendData(lineEnd);
    from = after;
    if (cr && cr < after)
      cr = static_cast<const char*>(std::memchr(after, '\r', static_cast<std::size_t>(end - after)));
    if (lf && lf < after)
      lf = static_cast<const char*>(std::memchr(after, '\n', static_cast<std::size_t>(end - after)));
  }
  out.AppendData(std::string_view(from, static_cast<std::size_t>(end - from)));
}

Tessel MarkupNode::RenderStart() {
  FastString out;
  FSRenderStart(out);
  return out.GetResult(Text);
}

Tessel MarkupNode::RenderEnd() {
  FastString out;
  FSRenderEnd(out);
  return out.GetResult(Text);
}

Tessel MarkupNode::RenderAttrib(Integer index) {
  if (index == 0 && Exists(Text) && (Text.View()[0] == '!' || Text.View()[0] == '?') &&
      ::IsEmpty(AttribVals()[0]))
    return AttribNames()[0];
  // Written once into a block of the exact size, which the result then takes over: a value
  // can hold megabytes.
  const Tessel& name = AttribNames()[index];
  const Tessel& value = AttribVals()[index];
  const char quote = value.InByte(1, kToEnd, '"') > 0 ? '\'' : '"';
  FastString out((name.IsNil() ? 0 : name.Length()) + (value.IsNil() ? 0 : value.Length()) + 3);
  out.AppendData(name);
  out.AppendByte('=');
  out.AppendByte(quote);
  out.AppendData(value);
  out.AppendByte(quote);
  return out.GetResult(Text);
}

namespace XmlText {

Tessel ElementPreview(const NodeRef& node) {
  Tessel t;
  if (MarkupNodeRef e = TryCast<MarkupNode>(node))
    t = e->RenderPreview();
  else
    t = node->Text.IsNil() ? Tessel::New() : node->Text;
  t = XMLMultiWhiteSpaceToSingle(t);
  t = XMLTrimWhiteSpace(t);
  return CutTextOffAt(t, kPreviewLength);
}

}  // namespace XmlText
