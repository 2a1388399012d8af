// Writing a tree back over the text it was read from: nodes left as they were read are
// copied from that text byte for byte, with the white space around them, so that a
// document saved without an edit is the file it came from and an edit changes only the
// edited nodes' bytes.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes/ByteFlags.h"
#include "xml/TextNode.h"
#include "xml/XmlText.h"
#include "xml/MarkupNode.h"

namespace {

// Nodes written between two looks at the tick counter.
constexpr Integer kProgressStride = 12;


// The element belongs to the text of number and its span lies inside that text (where its
// tags are is TagsAsRead's to say).
bool PlacedIn(const MarkupNode& e, std::uint32_t number, std::size_t sourceLength) {
  const Integer start = e.Span.Start();
  const Integer end = e.Span.End();
  return number != 0 && e.SourceNumber() == number && start >= 0 && start <= end &&
         static_cast<std::size_t>(end) <= sourceLength;
}

// A text node read from the text of number (where it stands there is TextReadAt's to say).
bool TextBoundTo(const Node& text, std::uint32_t number) { return number != 0 && text.SourceNumber() == number; }

// Where the tags of an element placed in source lie, as the parse read them: its start tag
// ends at tagEnd and its end tag starts at closeStart; both are its end for a node read as
// one piece, and the document node's start tag is empty. tagEnd -1 when the bytes there are
// not such an element.
struct Tags {
  Integer tagEnd = -1;
  Integer closeStart = -1;
  bool Read() const { return tagEnd >= 0; }
};

char ByteAt(std::string_view source, Integer at) { return source[static_cast<std::size_t>(at)]; }

// The document node: the top of its tree, without a name (no edit of an element makes one).
bool IsDocumentNode(const MarkupNode& e) { return !e.Parent && ::IsEmpty(e.Text); }

// A byte that opens a processing instruction or a declaration after "<": read as one piece.
bool OnePieceKind(char b) { return b == '?' || b == '!'; }

Tags TagsAsRead(std::string_view source, const MarkupNode& e) {
  const Integer start = e.Span.Start();
  const Integer end = e.Span.End();
  if (IsDocumentNode(e)) return {start, end};
  if (end - start < 3 || ByteAt(source, start) != '<' || ByteAt(source, end - 1) != '>') return {};
  if (OnePieceKind(ByteAt(source, start + 1))) return {end, end};
  // A start tag ends at its first ">" outside the quoted values after its name (a name, read
  // up to white space, has no values).
  Integer i = start + 1;
  while (i < end && !IsXMLWhite(ByteAt(source, i)) && ByteAt(source, i) != '>') ++i;
  char quote = 0;
  for (; i < end; ++i) {
    const char b = ByteAt(source, i);
    if (quote != 0) {
      if (b == quote) quote = 0;
    } else if (b == '"' || b == '\'') {
      quote = b;
    } else if (b == '>') {
      break;
    }
  }
  if (i >= end) return {};
  const Integer tagEnd = i + 1;
  if (ByteAt(source, tagEnd - 2) == '/') return tagEnd == end ? Tags{end, end} : Tags{};
  // An end tag holds no "<": it starts at the last one.
  const std::size_t lt = source.substr(0, static_cast<std::size_t>(end)).rfind('<');
  if (lt == std::string_view::npos || static_cast<Integer>(lt) < tagEnd || ByteAt(source, static_cast<Integer>(lt) + 1) != '/')
    return {};
  return {tagEnd, static_cast<Integer>(lt)};
}

bool SameAttributes(const MarkupNode& a, const MarkupNode& b) {
  if (a.AttribNames().Count() != b.AttribNames().Count()) return false;
  for (Integer i = 0; i < a.AttribNames().Count(); ++i)
    if (a.AttribNames()[i].View() != b.AttribNames()[i].View() || a.AttribVals()[i].View() != b.AttribVals()[i].View())
      return false;
  return true;
}

// Whether element e holds what its start tag (up to tagEnd) says as the parse reads it: its
// name up to white space, its attributes in order with their values as written between
// their quotes, and whether the tag is an empty-element tag. Any other form answers false.
bool StartTagAsRead(std::string_view source, const MarkupNode& e, Integer tagEnd) {
  const bool empty = ByteAt(source, tagEnd - 2) == '/';
  if (static_cast<bool>(e.IsEmpty) != empty) return false;
  const Integer ce = tagEnd - 1 - (empty ? 1 : 0);
  const Integer cs = e.Span.Start() + 1;
  Integer i = cs;
  while (i < ce && !IsXMLWhite(ByteAt(source, i))) ++i;
  const auto bytes = [&](Integer from, Integer to) {
    return source.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
  };
  if (e.Text.View() != bytes(cs, i)) return false;
  const auto names = e.AttribNames();
  const auto values = e.AttribVals();
  const auto skipWhite = [&] {
    while (i < ce && IsXMLWhite(ByteAt(source, i))) ++i;
  };
  Integer n = 0;
  for (;;) {
    skipWhite();
    if (i >= ce) break;
    const Integer a = i;
    while (i < ce && !IsXMLWhite(ByteAt(source, i)) && ByteAt(source, i) != '=') ++i;
    const Integer nameEnd = i;
    skipWhite();
    if (i >= ce || ByteAt(source, i) != '=') return false;
    ++i;
    skipWhite();
    if (i >= ce || (ByteAt(source, i) != '"' && ByteAt(source, i) != '\'')) return false;
    const Integer q = i;
    const std::size_t close = bytes(0, ce).find(ByteAt(source, q), static_cast<std::size_t>(q) + 1);
    if (close == std::string_view::npos) return false;
    const Integer cq = static_cast<Integer>(close);
    if (n >= names.Count() || names[n].View() != bytes(a, nameEnd) || values[n].View() != bytes(q + 1, cq))
      return false;
    ++n;
    i = cq + 1;
    if (i < ce && !IsXMLWhite(ByteAt(source, i))) return false;
  }
  return n == names.Count();
}

// Whether a processing instruction or declaration holds what its bytes (few in a document)
// say: they are read again by the parse and the node compared with what it reads.
bool OnePieceAsRead(std::string_view source, const MarkupNode& e) {
  Tessel bytes{source.substr(static_cast<std::size_t>(e.Span.Start()),
                             static_cast<std::size_t>(e.Span.End() - e.Span.Start()))};
  MarkupNodeRef holder = New<MarkupNode>();
  VerdictRef failure;
  holder->Parse(bytes, true, failure);
  const MarkupNode* read = !failure && holder->Children().Count() == 1 ? holder->Children()[0]->AsMarkupNode() : nullptr;
  const bool same = read && read->Text.View() == e.Text.View() && read->IsEmpty == e.IsEmpty && SameAttributes(*read, e);
  holder->Dispose();
  return same;
}

// Placed in the text of number, its tags where the parse read them (tags set).
bool BoundTo(std::string_view source, const MarkupNode& e, std::uint32_t number, Tags& tags) {
  if (!PlacedIn(e, number, source.size())) return false;
  tags = TagsAsRead(source, e);
  return tags.Read();
}

// Whether an element placed in source, its tags read there, holds its own content as it
// was read (its children aside).
bool AsRead(std::string_view source, const MarkupNode& e, const Tags& tags) {
  if (IsDocumentNode(e)) return e.AttribNames().Count() == 0;
  if (OnePieceKind(ByteAt(source, e.Span.Start() + 1))) return OnePieceAsRead(source, e);
  return StartTagAsRead(source, e, tags.tagEnd);
}

}  // namespace

std::uint32_t MarkupNode::NewSourceNumber() {
  static std::atomic<std::uint32_t> next{0};
  std::uint32_t n = ++next & kSourceNumbers;
  if (n == 0) n = ++next & kSourceNumbers;
  return n;
}

void MarkupNode::BindSource(std::uint32_t sourceNumber) {
  // Children that hold none (text nodes, half of a page's nodes) are bound where they are
  // met; the others wait their turn. Every text node was read from the text: where it
  // stands there is found when it is written.
  std::vector<Node*> pending{this};
  while (!pending.empty()) {
    Node* node = pending.back();
    pending.pop_back();
    if (MarkupNode* e = node->AsMarkupNode(); e && e->Span.Start() >= 0) e->SetSourceNumber(sourceNumber);
    const Array<NodeRef>& children = node->Children();
    for (Integer i = children.Count() - 1; i >= 0; --i) {
      Node* child = children[i].Get();
      if (child->HoldsChildren())
        pending.push_back(child);
      else
        child->SetSourceNumber(sourceNumber);
    }
  }
}

Integer MarkupNode::SourceStart(std::string_view source, const Node& node) {
  if (const MarkupNode* e = node.AsMarkupNode()) return e->Span.Start();
  const MarkupNode* parent = node.Parent ? node.Parent->AsMarkupNode() : nullptr;
  if (!parent || parent->Span.Start() < 0 || static_cast<std::size_t>(parent->Span.End()) > source.size()) return -1;
  const Tags tags = TagsAsRead(source, *parent);
  if (!tags.Read()) return -1;
  // The node's neighbours before it, from the parent's start tag on, give its place.
  Integer cursor = tags.tagEnd;
  const Integer limit = tags.closeStart;
  for (const NodeRef& child : parent->Children()) {
    if (const MarkupNode* e = child->AsMarkupNode()) {
      if (e->Span.Start() < cursor || e->Span.End() > limit) return -1;
      cursor = e->Span.End();
      continue;
    }
    const TextPlace place = TextReadAt(source, *child, cursor, limit);
    if (place.start < 0) return -1;
    if (child.Get() == &node) return place.start;
    cursor = place.end;
  }
  return -1;
}

// One run of RenderKeepingSource.
class XMLKeptSourceWriter {
 public:
  XMLKeptSourceWriter(const Tessel& source, std::uint32_t number, bool readKeepingWhite,
                      Integer indentPerLevel, Integer indentByte, const Tessel& lineEnd,
                      const OffsetTableRef& positions, const ParseObserverRef& callBack, FastString& out)
      : source_(source.View()),
        number_(number),
        readKeepingWhite_(readKeepingWhite),
        indentPerLevel_(indentPerLevel),
        indentByte_(indentByte),
        lineEnd_(lineEnd),
        positions_(positions),
        progress_(callBack, kProgressStride),
        out_(out) {}

  // A new subtree could not be rendered; Render has reported why.
  struct RenderFailed {};

  // The element is in the text: its span lies there (enough to place its neighbours).
  bool Placed(const MarkupNode& e) const { return PlacedIn(e, number_, source_.size()); }
  // Placed, with its tags where the parse read them (tags set): written from the text.
  bool Bound(const MarkupNode& e, Tags& tags) const { return BoundTo(source_, e, number_, tags); }

  void Run(MarkupNode& top, const Tags& tags) {
    progress_.Start();
    Enter(top, tags, 0);
    while (!frames_.empty()) {
      Frame& f = frames_.back();
      if (f.next > f.element->UboundChild()) {
        Leave(f);
        frames_.pop_back();
        continue;
      }
      const Integer index = f.next++;
      Child(f, index);
      progress_.Node();
    }
    if (positions_ && out_.Length() > 0) positions_->Append(out_.Length());
    progress_.End();
  }

 private:
  struct Frame {
    MarkupNode* element;
    Integer next;
    // Where the source still to be accounted for starts, and where the element's content
    // ends in the source; -1 when the element has no content in the source.
    Integer cursor;
    Integer contentEnd;
    bool same;
    Integer depth;
    // The white space that stood before the last child taken from the source (offsets;
    // -1 when no child was).
    Integer sepFrom;
    Integer sepTo;
    // Some child is text that is not white space only: nothing may be added between them.
    bool mixed;
    // The content keeps its white space (xml:space): nothing may be added in it either.
    bool keep;
    // The parse kept every byte of the content: what lies between two nodes in the source
    // was a node of its own.
    bool readWhole = false;
  };


  void Copy(Integer from, Integer to) {
    if (to > from) out_.AppendData(source_.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
  }

  // The source between two nodes: all of it when it is white space only (what the parse
  // dropped), else (a node that was there is gone) the white space that ends it. Nothing
  // where the parse read the content whole: there those bytes were a node, gone or moved.
  void Gap(Integer from, Integer to, bool readWhole) {
    if (readWhole) return;
    Integer w = to;
    while (w > from && IsXMLWhite(source_[static_cast<std::size_t>(w - 1)])) --w;
    Copy(w, to);
  }

  // The white space just before offset at in the source, back to no further than floor.
  void WhiteBefore(Integer at, Integer floor, Integer& from, Integer& to) const {
    Integer w = at;
    while (w > floor && IsXMLWhite(source_[static_cast<std::size_t>(w - 1)])) --w;
    from = w;
    to = at;
  }

  static bool IsPlainText(const Node* n) {
    const TextNode* t = n->AsTextNode();
    return t && !t->IsExComment() && !t->IsCData();
  }

  void NotePosition() {
    if (positions_) positions_->Append(out_.Length());
  }

  void StartTag(MarkupNode& e, const Tags& tags, bool same) {
    if (same) {
      Copy(e.Span.Start(), tags.tagEnd);
      return;
    }
    const Integer before = out_.Length();
    e.FSRenderStart(out_);
    // An empty-element tag keeps the space it was read with before its "/>".
    if (e.IsEmpty && tags.tagEnd >= e.Span.Start() + 3 &&
        source_.substr(static_cast<std::size_t>(tags.tagEnd - 3), 3) == " />" &&
        out_.Length() >= before + 2 && out_.View().substr(static_cast<std::size_t>(out_.Length() - 2)) == "/>") {
      out_.SetLength(out_.Length() - 2);
      out_.AppendData(" />");
    }
  }

  // A bound element, its tags where they were read.
  void Enter(MarkupNode& e, const Tags& tags, Integer depth) {
    const bool same = AsRead(source_, e, tags);
    StartTag(e, tags, same);
    // An element read with an end tag has content in the source; the document node's is
    // the whole text.
    const bool hasContent = tags.closeStart < e.Span.End() || IsDocumentNode(e);
    // What the content's white space is: its own xml:space, else its parent's (the top's
    // looked for above it).
    const Integer says = e.SpaceSays();
    const bool keep = says >= 0 ? says == 1 : frames_.empty() ? e.KeepsWhiteSpace() : frames_.back().keep;
    const bool readWhole = readKeepingWhite_ || keep;
    if (e.UboundChild() < 0) {
      if (same) {
        if (hasContent) {
          Gap(tags.tagEnd, tags.closeStart, readWhole);
          Copy(tags.closeStart, e.Span.End());
        }
      } else if (!e.IsEmpty) {
        e.FSRenderEnd(out_);
      }
      return;
    }
    Frame f{&e, 0, hasContent ? tags.tagEnd : -1, hasContent ? tags.closeStart : -1, same, depth, -1, -1,
            false, keep};
    f.readWhole = readWhole;
    for (Integer i = 0; i <= e.UboundChild() && !f.mixed; ++i) {
      const Node* c = e.Child[i].Get();
      if (!IsPlainText(c)) continue;
      const std::string_view t = c->Text.View();
      f.mixed = std::any_of(t.begin(), t.end(), [](char b) { return !IsXMLWhite(b); });
    }
    if (hasContent) {
      // The white space that opens the content separates a new first child.
      Integer w = tags.tagEnd;
      while (w < tags.closeStart && IsXMLWhite(source_[static_cast<std::size_t>(w)])) ++w;
      f.sepFrom = tags.tagEnd;
      f.sepTo = w;
    }
    frames_.push_back(f);
  }

  void Leave(const Frame& f) {
    MarkupNode& e = *f.element;
    if (f.cursor >= 0) Gap(f.cursor, f.contentEnd, f.readWhole);
    if (f.same && f.contentEnd >= 0 && f.contentEnd < e.Span.End())
      Copy(f.contentEnd, e.Span.End());
    else
      e.FSRenderEnd(out_);
  }

  void Child(Frame& f, Integer index) {
    MarkupNode& parent = *f.element;
    Node* c = parent.Child[index].Get();
    const Integer depth = f.depth + (::IsEmpty(parent.Text) ? 0 : 1);
    MarkupNode* element = c->AsMarkupNode();
    if (!element) {
      ChildText(f, index, *c, depth);
      return;
    }
    Tags tags;
    const bool bound = Bound(*element, tags);
    bool placedAsNeighbours = false;
    if (bound && f.cursor >= 0 && element->Span.Start() >= f.cursor && element->Span.End() <= f.contentEnd) {
      // In its place in the source: what lay between it and the node before is kept.
      TakePlace(f, element->Span.Start(), element->Span.End());
    } else {
      // A new or moved node between markup: the separation its neighbours have.
      placedAsNeighbours = Separate(f, depth);
    }
    if (bound) {
      NotePosition();
      Enter(*element, tags, depth);
    } else {
      NewSubtree(*element, placedAsNeighbours ? &parent : nullptr);
    }
  }

  // A text node: where the source holds it as it was read (at the cursor, or just before
  // the next node from the source when what stood before it is gone), its bytes; an edited
  // one where its old bytes stand, its text in their place; else (new or moved) its text, a
  // comment or CDATA section between markup separated as its neighbours are.
  void ChildText(Frame& f, Integer index, const Node& c, Integer depth) {
    const bool plain = IsPlainText(&c);
    bool inPlace = false;
    if (TextBoundTo(c, number_) && f.cursor >= 0) {
      // At the cursor, unless the node after it is not where it was: then the same bytes
      // may stand just before the next node from the source (white space between elements,
      // all alike, among them), and there they are this node's.
      MarkupNode::TextPlace place = MarkupNode::TextReadAt(source_, c, f.cursor, f.contentEnd);
      if (place.start < 0 || !NextFollows(f, index, place.end)) {
        const MarkupNode::TextPlace before = TextBefore(c, plain, f.cursor, NextPlacedStart(f, index));
        if (before.start >= 0) place = before;
      }
      if (place.start >= 0) {
        TakePlace(f, place.start, place.end);
        NotePosition();
        // Content that keeps its white space holds a text read trimmed (and moved there) as
        // the tree has it, not with the white space its bytes had.
        const std::string_view bytes = source_.substr(static_cast<std::size_t>(place.start),
                                                      static_cast<std::size_t>(place.end - place.start));
        if (f.readWhole && c.ReadTrimmed() && bytes != c.Text.View())
          out_.AppendData(c.Text);
        else
          Copy(place.start, place.end);
        return;
      }
      MarkupNode::TextPlace old = OldTextAt(c, plain, f.cursor, f.contentEnd);
      if (old.start >= 0 && !NextFollows(f, index, old.end)) old = {};
      if (old.start >= 0) {
        TakePlace(f, old.start, old.end);
        inPlace = true;
      }
    }
    if (!inPlace && !plain) Separate(f, depth);
    NotePosition();
    out_.AppendData(c.Text);
  }

  // A child written in its place in the source, from start to end: what lay between it and
  // the node before is kept, and the cursor goes past it.
  void TakePlace(Frame& f, Integer start, Integer end) {
    Gap(f.cursor, start, f.readWhole);
    WhiteBefore(start, f.cursor, f.sepFrom, f.sepTo);
    f.cursor = end;
  }

  // Where the next child after index that keeps its place in the source starts; the end of
  // the element's content when none follows (only the next few children are looked at).
  Integer NextPlacedStart(const Frame& f, Integer index) const {
    const Array<NodeRef>& children = f.element->Child;
    const Integer last = std::min(children.Count() - 1, index + 64);
    for (Integer i = index + 1; i <= last; ++i) {
      const MarkupNode* e = children[i]->AsMarkupNode();
      if (!e) continue;
      if (Placed(*e) && e->Span.Start() >= f.cursor && e->Span.End() <= f.contentEnd) return e->Span.Start();
      return -1;
    }
    return last == children.Count() - 1 ? f.contentEnd : -1;
  }

  // Whether the child after index (or the end of the content) stands at offset at in the
  // source, as it was read, with no more than white space before it: then the bytes before
  // at are the place of the child at index.
  bool NextFollows(const Frame& f, Integer index, Integer at) const {
    const Array<NodeRef>& children = f.element->Child;
    Integer w = at;
    while (w < f.contentEnd && IsXMLWhite(source_[static_cast<std::size_t>(w)])) ++w;
    if (index + 1 >= children.Count()) return w == f.contentEnd;
    const Node& next = *children[index + 1];
    if (const MarkupNode* e = next.AsMarkupNode())
      return Placed(*e) && e->Span.Start() == w && e->Span.End() <= f.contentEnd;
    return TextBoundTo(next, number_) && MarkupNode::TextReadAt(source_, next, at, f.contentEnd).start >= 0;
  }

  // A text node as it was read ending where the next node from the source starts (end), with
  // the white space the parse dropped before that node; after offset at.
  MarkupNode::TextPlace TextBefore(const Node& c, bool plain, Integer at, Integer end) const {
    if (end < at) return {};
    if (plain) {
      // Its run starts after the markup before it (a ">" in the text itself hides that start:
      // then the run is not found, and the text is written anew).
      const std::size_t gt = source_.substr(0, static_cast<std::size_t>(end)).rfind('>');
      const Integer from = gt == std::string_view::npos || static_cast<Integer>(gt) < at ? at : static_cast<Integer>(gt) + 1;
      const MarkupNode::TextPlace place = MarkupNode::TextReadAt(source_, c, from, end);
      return place.end == end ? place : MarkupNode::TextPlace{};
    }
    Integer w = end;
    while (w > at && IsXMLWhite(source_[static_cast<std::size_t>(w - 1)])) --w;
    const Integer start = w - c.Text.Length();
    if (start < at) return {};
    return MarkupNode::TextReadAt(source_, c, start, w);
  }

  // The bytes at offset at that an edited text node of that kind was read from: plain text
  // the run of text there, a comment or CDATA section one of its kind after the white space
  // there. Start -1 when markup of another kind stands there.
  MarkupNode::TextPlace OldTextAt(const Node& c, bool plain, Integer at, Integer limit) const {
    const std::string_view within = source_.substr(0, static_cast<std::size_t>(limit));
    if (plain) {
      const Integer to = MarkupNode::TextRunEnd(source_, at, limit);
      if (to == at) return {};
      return {at, to};
    }
    std::size_t start = static_cast<std::size_t>(at);
    while (start < within.size() && IsXMLWhite(within[start])) ++start;
    const bool comment = c.Text.View().rfind("<!--", 0) == 0;
    const std::string_view opener = comment ? "<!--" : "<![CDATA[";
    const std::string_view closer = comment ? "-->" : "]]>";
    if (within.substr(start).rfind(opener, 0) != 0) return {};
    const std::size_t close = within.find(closer, start + opener.size());
    if (close == std::string_view::npos) return {};
    return {static_cast<Integer>(start), static_cast<Integer>(close + closer.size())};
  }

  // Answers whether the separation was the one the neighbours have in the source.
  bool Separate(const Frame& f, Integer depth) {
    if (lineEnd_.IsNil()) return false;
    if (f.mixed || f.keep) return false;
    if (f.sepFrom >= 0) {
      Copy(f.sepFrom, f.sepTo);
      return true;
    }
    if (out_.Length() == 0) return false;
    out_.AppendData(lineEnd_);
    if (indentPerLevel_ > 0)
      out_.AppendMultiByte(indentByte_, MarkupNode::IndentBytes(indentPerLevel_, depth));
    return false;
  }

  // The spaces and tabs that open the line the text ends on.
  static std::string_view LastLineIndent(std::string_view text) {
    const std::size_t lineStart = text.find_last_of("\r\n");
    const std::size_t from = lineStart == std::string_view::npos ? 0 : lineStart + 1;
    std::size_t to = from;
    while (to < text.size() && (text[to] == ' ' || text[to] == '\t')) ++to;
    return text.substr(from, to - from);
  }

  // The source's own indentation step at a child of parent whose line is indented by
  // indent: what the child's line has beyond the line of the parent's start tag, when that
  // is a run of one byte. False when the source shows none (the parent's tag does not
  // open its line, or the child is not indented further).
  bool StepOfPlace(const MarkupNode& parent, std::string_view indent, Integer& perLevel, Integer& byte) const {
    if (!Placed(parent)) return false;
    const std::string_view before = source_.substr(0, static_cast<std::size_t>(parent.Span.Start()));
    const std::string_view parentIndent = LastLineIndent(before);
    // Only white space may come between the line's start and the tag.
    if (parentIndent.data() + parentIndent.size() != before.data() + before.size()) return false;
    if (indent.size() <= parentIndent.size() || indent.substr(0, parentIndent.size()) != parentIndent) return false;
    const std::string_view step = indent.substr(parentIndent.size());
    if (step.find_first_not_of(step[0]) != std::string_view::npos) return false;
    perLevel = static_cast<Integer>(step.size());
    byte = static_cast<unsigned char>(step[0]);
    return true;
  }

  // A node the source does not hold, written as Render writes it; the lines its layout
  // starts are indented as the line it starts on (the line ends inside its texts, comments,
  // values and data are theirs, and get nothing). Placed among neighbours from the source
  // (parent given), it is indented inside by the step the source has there.
  void NewSubtree(MarkupNode& e, const MarkupNode* parent) {
    std::string_view indent;
    if (!lineEnd_.IsNil()) indent = LastLineIndent(out_.View());
    Integer perLevel = indentPerLevel_, byte = indentByte_;
    if (parent && indentPerLevel_ > 0 && !StepOfPlace(*parent, indent, perLevel, byte)) {
      perLevel = indentPerLevel_;
      byte = indentByte_;
    }
    // A copy: out_ grows while it is used.
    const std::string lineStart(indent);
    FastString fresh;
    OffsetTableRef table = positions_ ? New<OffsetTable>() : nullptr;
    if (!e.Render(perLevel, 0, byte, lineEnd_, false, 0, table, nullptr, fresh, lineStart)) throw RenderFailed();
    const Integer base = out_.Length();
    out_.AppendData(fresh.View());
    if (!positions_) return;
    positions_->Append(base);
    // Render's table: the receiver (after its start tag), each node below it, the end.
    for (Integer i = 1; i < table->Data.Count() - 1; ++i) positions_->Append(base + table->Data[i]);
  }

  std::string_view source_;
  const std::uint32_t number_;
  const bool readKeepingWhite_;
  const Integer indentPerLevel_;
  const Integer indentByte_;
  const Tessel& lineEnd_;
  const OffsetTableRef& positions_;
  RenderProgressPacer progress_;
  FastString& out_;
  std::vector<Frame> frames_;
};

Boolean MarkupNode::RenderKeepingSource(const Tessel& source, std::uint32_t sourceNumber,
                                        Boolean readKeepingWhite, Integer indentPerLevel, Integer indentByte,
                                        const Tessel& lineEnd, const OffsetTableRef& positions,
                                        FastString& out, const ParseObserverRef& callBack) {
  const Integer outStart = out.Length();
  const Integer positionsStart = positions ? positions->Data.Count() : 0;
  try {
    XMLKeptSourceWriter writer(source, sourceNumber, readKeepingWhite, indentPerLevel, indentByte, lineEnd,
                               positions, callBack, out);
    // A tree not read from that text is written as Render writes it.
    Tags tags;
    if (!writer.Bound(*this, tags))
      return Render(indentPerLevel, 0, indentByte, lineEnd, false, 0, positions, callBack, out);
    writer.Run(*this, tags);
    return true;
  } catch (const XMLKeptSourceWriter::RenderFailed&) {
    // Render has told the user already.
  } catch (const std::exception& e) {
    XmlText::XMLMsgException(e, "XML_Element.RenderKeepingSource");
  }
  out.SetLength(outStart);
  if (positions && positions->Data.Count() > positionsStart) positions->ReBound(positionsStart - 1);
  return false;
}

Boolean MarkupNode::BoundNodesUnchanged(std::uint32_t sourceNumber, const Tessel& source) const {
  const std::string_view text = source.IsNil() ? std::string_view() : source.View();
  // Placed in the text, its tags read there (tags set), its own content as read.
  Tags tags;
  const auto bound = [&](const MarkupNode& e) { return BoundTo(text, e, sourceNumber, tags) && AsRead(text, e, tags); };
  if (!bound(*this)) return false;
  // In document order, the order the nodes were read and allocated in. Each open node: its
  // children, the index of the next, where that child may start at the earliest, and where
  // the children must end (the start of the node's end tag).
  struct Open {
    const Array<NodeRef>* children;
    Integer next;
    Integer cursor;
    Integer closeStart;
  };
  std::vector<Open> open{{&Children(), 0, tags.tagEnd, tags.closeStart}};
  while (!open.empty()) {
    Open& top = open.back();
    if (top.next >= top.children->Count()) {
      open.pop_back();
      continue;
    }
    const Node* c = (*top.children)[top.next++].Get();
    const MarkupNode* e = c->AsMarkupNode();
    if (!e) {
      // A text node stands where the node before it ended, as it was read.
      if (!TextBoundTo(*c, sourceNumber)) return false;
      const TextPlace place = TextReadAt(text, *c, top.cursor, top.closeStart);
      if (place.start < 0) return false;
      top.cursor = place.end;
      continue;
    }
    if (!bound(*e) || e->Span.Start() < top.cursor || e->Span.End() > top.closeStart) return false;
    top.cursor = e->Span.End();
    if (e->Children().Count() > 0) open.push_back({&e->Children(), 0, tags.tagEnd, tags.closeStart});
  }
  return true;
}
