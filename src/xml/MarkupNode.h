// MarkupNode: the markup node of a document tree. One class serves the document node,
// elements, processing instructions, declarations and marked sections: the kind is told
// by the stored name (Node::Text), whose first bytes carry a kind prefix ("?xml",
// "!DOCTYPE", "![INCLUDE["; empty or nil for the document node). Attributes are pairs of a
// name and a value, seen as two parallel arrays; values are kept escaped, as written in the
// source.
#pragma once

#include <string_view>
#include <type_traits>

#include "platform/runtime/Array.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/FastString.h"
#include "platform/bytes/Tessel.h"
#include "xml/Node.h"
#include "xml/ParseObserver.h"
#include "xml/OffsetTable.h"
#include "xml/Verdict.h"

class TextNode;
class MarkupNode;
using MarkupNodeRef = Ref<MarkupNode>;
using TextNodeRef = Ref<TextNode>;

// The kinds of node. Root to Brace are MarkupNode kinds (told by the stored name);
// PlainText, ExComment and CData are TextNode kinds (told by the stored text).
enum class XMLNodeKind { Root, Normal, PI, Exclam, Brace, PlainText, ExComment, CData };

// One side (Side 0 the names, 1 the values) of an element's attributes, seen as an array
// of its own: entry i belongs to entry i of the other side. An element keeps both sides in
// one block, each name beside its value, so that it holds one pointer for them and an
// element with attributes one block. A view lives no longer than the element's attributes
// stay as they are in count.
template <class Pairs, int Side>
class AttribSide {
 public:
  using Entry = std::conditional_t<std::is_const_v<Pairs>, const Tessel, Tessel>;
  class Iterator {
   public:
    explicit Iterator(Entry* at) noexcept : at_(at) {}
    Entry& operator*() const noexcept { return *at_; }
    Entry* operator->() const noexcept { return at_; }
    Iterator& operator++() noexcept {
      at_ += 2;
      return *this;
    }
    bool operator==(const Iterator& o) const noexcept { return at_ == o.at_; }

   private:
    Entry* at_;
  };

  explicit AttribSide(Pairs& pairs) noexcept : pairs_(pairs) {}
  Integer Count() const noexcept { return pairs_.Count() / 2; }
  Integer Ubound() const noexcept { return Count() - 1; }
  Entry& operator[](Integer i) const {
    if (i < 0 || i >= Count()) throw OutOfBoundsException();
    return pairs_.data()[2 * i + Side];
  }
  Iterator begin() const noexcept { return Iterator(Count() > 0 ? pairs_.data() + Side : nullptr); }
  Iterator end() const noexcept { return Iterator(Count() > 0 ? pairs_.data() + 2 * Count() + Side : nullptr); }

 private:
  Pairs& pairs_;
};

class MarkupNode : public ParentNode {
 public:
  MarkupNode() noexcept : ParentNode(Class::kElement) {}
  // Whether node was made as a MarkupNode (an element, a document node, an entity map).
  static bool IsClassOf(const Node& node) noexcept {
    const Class made = node.ClassOf();
    return made == Class::kElement || made == Class::kSourceDocument || made == Class::kEntities;
  }

  using AttribNamesSide = AttribSide<Array<Tessel>, 0>;
  using AttribValsSide = AttribSide<Array<Tessel>, 1>;
  // Attribute names in the order they were added; never nil.
  AttribNamesSide AttribNames() noexcept { return AttribNamesSide(attribs_); }
  AttribSide<const Array<Tessel>, 0> AttribNames() const noexcept { return AttribSide<const Array<Tessel>, 0>(attribs_); }
  // Attribute values, entry i belonging to AttribNames entry i; stored escaped.
  AttribValsSide AttribVals() noexcept { return AttribValsSide(attribs_); }
  AttribSide<const Array<Tessel>, 1> AttribVals() const noexcept { return AttribSide<const Array<Tessel>, 1>(attribs_); }
  // IsEmpty (held in Node, beside the source number): written as an empty-element tag.
  // Cleared when a child is attached to an element.

  // Where a parsed element came from: byte offsets into the text it was read from, its first
  // byte and its end; -1 when it has none. Once the tree is bound to that text (BindSource)
  // an element holds the text's number; where its tags end and whether it still holds what
  // its tags say are read from the text itself when it is written, so that an unchanged
  // element is written back as the bytes it was read from. A text node notes no offsets: it
  // stands where its neighbours leave room (TextReadAt).
  class SourceSpan {
   public:
    Integer Start() const noexcept { return start_; }
    Integer End() const noexcept { return end_; }
    // Offsets with 0 <= start <= end; any others leave no span.
    void Set(Integer start, Integer end) noexcept {
      if (start < 0 || end < start) {
        Clear();
        return;
      }
      start_ = start;
      end_ = end;
    }
    void Clear() noexcept {
      start_ = -1;
      end_ = -1;
    }

   private:
    Integer start_ = -1;
    Integer end_ = -1;
  };
  SourceSpan Span;
  // No span, bound to no text.
  void ClearSpan() noexcept;

  // ---- Creation and kinds ----
  void Initialise(const Tessel& name, Boolean isEmpty);
  // The stored name is nil or has no bytes.
  Boolean IsRoot() const;
  Boolean IsNormal() const;
  Boolean IsPI() const;
  Boolean IsExclam() const;
  // The stored name is exactly "!DOCTYPE".
  Boolean IsDTD() const;
  // A marked section: "![" + keyword + "[".
  Boolean IsBrace() const;
  // A document node whose children include no element.
  Boolean IsTextOnly() const;
  // The name without its kind prefix.
  Tessel Name() const;
  // Renames the node, keeping its kind prefix unless the new name brings one.
  void NameSet(const Tessel& name);

  // ---- Attributes (lookups scan from the last attribute: of equal names the last wins) ----
  Tessel AttribGet(const Tessel& name) const;
  Tessel AttribGet(const String& name) const;
  Tessel AttribGet(const char* name) const { return AttribGet(String(name ? name : "")); }
  Integer AttribNameToNum(const Tessel& name) const;
  Integer AttribNameToNum(const String& name) const;
  Integer AttribNameToNum(const char* name) const { return AttribNameToNum(String(name ? name : "")); }
  Boolean AttribExists(const Tessel& name) const;
  Integer AttribValToNum(const Tessel& value) const;
  Integer AttribCount() const;
  // Appends the pair unchanged; an absent name adds nothing.
  void AttribAdd(const Tessel& name, const Tessel& value);
  void AttribAdd(const String& name, const String& value);
  void AttribAdd(const char* name, const char* value) {
    AttribAdd(String(name ? name : ""), String(value ? value : ""));
  }
  // Appends the pair given as user text, escaped.
  void AttribSafeAdd(const Tessel& name, const Tessel& value);
  void AttribSafeAdd(const String& name, const String& value);
  void AttribSafeAdd(const char* name, const char* value) {
    AttribSafeAdd(String(name ? name : ""), String(value ? value : ""));
  }
  // The value of the last attribute of that name, unescaped; empty when there is none.
  Tessel AttribSafeGet(const Tessel& name) const;
  // Sets the last attribute of that name, or adds the pair.
  void AttribAlter(const Tessel& name, const Tessel& value);
  void AttribDelete(const Tessel& name);
  void AttribNumDelete(Integer index);
  // Moves attribute from (name and value) to index to, the others keeping their order.
  void AttribMove(Integer from, Integer to);
  // Puts the pair in at index (0 to AttribCount); an index beyond throws OutOfBoundsException.
  void AttribInsert(Integer index, const Tessel& name, const Tessel& value);
  void AttribClearAll();
  // Raw content of a processing instruction or declaration: its first attribute's name.
  Tessel UnparsedData() const;
  void UnParsedDataSet(const Tessel& data);

  // ---- New children ----
  // Appends a text child holding text as stored (escaped); nil and nothing else for an
  // absent text.
  TextNodeRef NewTextChild(const Tessel& text);
  // The same from user text, which is escaped first.
  TextNodeRef NewSafeTextChild(const Tessel& text);
  // NewTextChild; IsEmpty := nothing was added (never true while children remain).
  void AddText(const Tessel& text);
  void AddSafeText(const Tessel& text);
  // Appends a new element child that starts as an empty element.
  MarkupNodeRef NewElementChild(const Tessel& name);
  MarkupNodeRef NewElementChild(const String& name);
  MarkupNodeRef NewElementChild(const char* name) { return NewElementChild(String(name ? name : "")); }
  void AppendElement(const MarkupNodeRef& element);

  // ---- Lookup by stored name ----
  // Index of the match after n earlier matches, from child 0 up; -1 when none.
  Integer ElementNameToNum(const Tessel& name, Integer n) const;
  Integer ElementNameToNum(const Tessel& name) const;
  MarkupNodeRef ElementGet(const Tessel& name, Integer n) const;
  // The last child element of that name.
  MarkupNodeRef ElementGet(const Tessel& name) const;
  MarkupNodeRef ElementGet(const String& name) const;
  MarkupNodeRef ElementGet(const char* name) const { return ElementGet(String(name ? name : "")); }
  Boolean ElementExists(const Tessel& name) const;
  // Disposes of the first child element of that name.
  void ElementDelete(const Tessel& name);
  // Disposes of child index; a negative index does nothing.
  void ElementDelete(Integer index);

  // ---- Positions and neighbours ----
  Integer FirstElementPos(Integer start) const;
  Integer FirstElementPos() const;
  Integer FirstTextPos(Integer start) const;
  Integer FirstTextPos() const;
  MarkupNodeRef LastXMLChild() const;
  TextNodeRef LastTextChild() const;
  // Child index when it is an element; nil for any other index or node.
  MarkupNodeRef XMLChild(Integer index) const;
  MarkupNodeRef NextSiblingElement();
  MarkupNodeRef PrevSiblingElement();
  TextNodeRef FirstTextInProgeny();
  // The stored text of FirstTextInProgeny; empty when there is none.
  Tessel FirstText();

  // ---- Document level ----
  // The document element of the tree holding self.
  MarkupNodeRef DocRoot();
  // The "!DOCTYPE" child among the leading declarations and processing instructions.
  MarkupNodeRef DocType() const;
  // Self when a processing instruction, else the first child that is one.
  MarkupNodeRef PI();
  // The XML declaration of the document self is the node of: its first child that writes
  // anything, when that is a processing instruction named exactly "xml"; nil otherwise. What
  // stands anywhere else (a PI of another name, "xml" after other nodes, a declaration
  // quoted in a comment) names no encoding to a reader of the file.
  MarkupNodeRef XMLDeclaration() const;

  // ---- Lists (new scattered lists; drop them, never dispose of them) ----
  // Child elements carrying the attribute with that value ("****" matches any); last first.
  NodeRef SearchChildrenAttribs(const Tessel& attribName, const Tessel& attribValue) const;
  // Child elements whose stored name is one of names; last first.
  MarkupNodeRef SearchChildrenElementNames(const Array<Tessel>& names) const;
  // Self and the elements below it whose stored name is one of names; reverse document order.
  MarkupNodeRef SearchProgenyElementNames(const Array<Tessel>& names);
  // Self and every node below, in document order.
  MarkupNodeRef ListAllProgenyInXML();
  MarkupNodeRef ListOnlyXMLProgeny();
  MarkupNodeRef ListOnlyTextProgeny();

  // ---- Content tests ----
  // Some child is an element, or text that is not white space only.
  Boolean IsNonWhiteSpaceParent() const;
  // Self or an ancestor has xml:space="preserve" ("default" cancels nothing).
  Boolean PreserveWhiteSpace();
  // No child counts for validation (processing instructions, white space and comments).
  Boolean IsParentInDTD() const;
  // Index of the first child from start that counts for validation; UboundChild + 1 if none.
  Integer DTDNotIgnored(Integer start) const;

  // ---- Copies, insertions and merges ----
  // Self takes source's name, IsEmpty and attributes; children and Parent untouched.
  void Copy(const MarkupNodeRef& source);
  // Self becomes a deep copy of source and its subtree.
  void CopyProgeny(const MarkupNodeRef& source);
  // A detached element with self's name, Parent reference, attributes and child nodes.
  MarkupNodeRef CopyWithRefs();
  // Child := n + 1 new blank elements.
  void RedimEraseElements(Integer n);
  void InsertXML(Integer index, const NodeRef& node);
  // Inserts stored text at child position index, joining a plain-text neighbour before it.
  void InsertString(Integer index, const Tessel& text);
  // Joins runs of adjacent plain-text children in self and every element below it.
  void MergeStringProgeny();
  void ListProgenySplit(Array<NodeRef>& elements, Array<NodeRef>& others);
  // Appends the array's elements to Child, last first, without touching their Parent.
  void AppendOnlyXML(const Array<NodeRef>& nodes);

  // ---- Bulk replace and insert by name ----
  void ReplaceAllProgeny(const Array<Tessel>& names, const MarkupNodeRef& replacement);
  void ReplaceAllProgeny(const Array<Tessel>& names, const MarkupNodeRef& replacement,
                                 Boolean keepChildren);
  MarkupNodeRef ReplaceAllProgenyList(const Array<Tessel>& names, const MarkupNodeRef& replacement,
                                               Boolean keepChildren);
  void InsertAfterProgeny(const Array<Tessel>& names, const MarkupNodeRef& element);
  void InsertAfterProgeny(const Array<Tessel>& names, const MarkupNodeRef& element, Integer offset);
  MarkupNodeRef InsertAfterProgenyList(const Array<Tessel>& names, const MarkupNodeRef& element,
                                                Integer offset);

  // ---- Other ----
  MarkupNodeRef XMLParent() const;
  Double MarkupNodeVers() const;
  void XMLUTF8Assert();
  // A structure hook: answers nil and changes nothing.
  NodeRef XMLStructureAnalyse(Boolean flag);

  // ---- Reading and writing (defined in MarkupNodeParse.cpp / MarkupNodeRender.cpp) ----
  // The scanner and the tree writer build and read nodes through the protected operations.
  friend class XMLMarkupScanner;
  friend class XMLTreeWriter;
  friend class XMLKeptSourceWriter;
  void Parse(const Tessel& source, Boolean keepWhite, const OffsetTableRef& positions,
                     VerdictRef& err, const ParseObserverRef& callBack);
  void Parse(const Tessel& source, Boolean keepWhite, VerdictRef& err);
  void Parse(const Tessel& source, VerdictRef& err);
  void Parse(const Tessel& source);
  void ParseWhiteLoose(const Tessel& source, VerdictRef& err);
  void ParseWhiteLoose(const Tessel& source);
  void ParseDummy(const Tessel& source, Boolean keepWhite, VerdictRef& err);
  // Reads back a text this program wrote from a tree (an undo snapshot) as the tree it was.
  // A tree may hold what a file may not, and the parse lets that pass here: the XML
  // declaration after white space, and an xml:space value other than "default" or
  // "preserve", which then leaves the white-space mode as the element's parent has it.
  void ParseWritten(const Tessel& source, Boolean keepWhite, VerdictRef& err,
                    const ParseObserverRef& callBack = nullptr);
  VerdictRef ParseErrorHandlerStr(const String& message, Integer position);

  // Writes the tree as text into out. A nil lineEnd writes nothing between nodes and keeps
  // the line ends inside text as stored (RenderAsStored). Answers false when a run-time
  // error stopped the walk: out is then back at its length before the call, so a caller
  // never takes a truncated document for a whole one. Indentation grows with the nesting
  // level up to kMaxIndentLevel levels and no further. lineStart opens every line the
  // layout starts (after each line end between nodes, before the indentation): the tree
  // written from the middle of a line so indented. Line ends inside a node's own text (a
  // text, comment or CDATA section, an attribute value, a processing instruction's data)
  // get nothing after them. positions gets an entry for each node below the receiver, in
  // document order, where it starts (an empty text included, where it stands), after one
  // for the receiver's start tag when it is written, and the end.
  Boolean Render(Integer indentPerLevel, Integer startDepth, Integer indentByte,
                         const Tessel& lineEnd, Boolean childrenOnly, Integer maxLength,
                         const OffsetTableRef& positions, const ParseObserverRef& callBack,
                         FastString& out, std::string_view lineStart = {});
  // Whether the white space of this element's content is the content's own: xml:space
  // "preserve" on it or, when it says neither "preserve" nor "default", on the nearest
  // element above it that says one. Layout between nodes is written nowhere inside such
  // content (a parse that ignores white space keeps it there).
  Boolean KeepsWhiteSpace() const;
  // What its own xml:space says of its content: 1 "preserve", 0 "default", -1 nothing (no
  // such attribute, or another value).
  Integer SpaceSays() const;
  // The deepest level whose indentation is still its own: every deeper line is indented as
  // this level is, so a deep tree's indentation costs a bounded count of bytes per line and
  // its text grows in proportion to its nodes, not to their depth squared.
  static constexpr Integer kMaxIndentLevel = 32;
  // The bytes of indentation of a line at that nesting level.
  static Integer IndentBytes(Integer indentPerLevel, Integer level);
  // The wrappers answer nil when Render failed.
  Tessel Render();
  Tessel Render(Integer indentPerLevel);
  Tessel Render(Integer indentPerLevel, Integer startDepth);
  Tessel RenderWhiteLoose();
  // Every stored byte as it is: no line ends or indentation between nodes, and line ends
  // inside text kept as stored. Parsing the result in keep mode gives the same tree.
  Tessel RenderAsStored();
  Tessel RenderPreview();
  Tessel RenderTextOnly();
  // Binds the tree just parsed from a text to that text: every node read from it notes
  // the text's number (a fresh one from NewSourceNumber).
  void BindSource(std::uint32_t sourceNumber);
  static std::uint32_t NewSourceNumber();
  // Where text node stands in source if it is there as it was read, looked for from offset
  // at and ending by limit: plain text is the run of text starting at at (up to the next
  // markup), whose bytes the parse made into the node's text, trimmed as it was read; a
  // comment or CDATA section is its own bytes, after the white space at at (which the parse
  // drops between markup). Answers the node's first byte and its end; Start -1 when the node
  // is not there as read.
  struct TextPlace {
    Integer start = -1;
    Integer end = -1;
  };
  static TextPlace TextReadAt(std::string_view source, const Node& text, Integer at, Integer limit);
  // Where the run of text starting at offset at ends: the next markup, or limit.
  static Integer TextRunEnd(std::string_view source, Integer at, Integer limit);
  // Where node starts in source, the text its tree is bound to unchanged (BoundNodesUnchanged):
  // an element's Span, a text node's place among its neighbours; -1 when it has none.
  static Integer SourceStart(std::string_view source, const Node& node);
  // Writes the tree as RenderKeepingSource would find it unchanged: every node bound to
  // source (by BindSource with sourceNumber) whose own content is as read is written as
  // the bytes it was read from, with the white space that lay around it; edited nodes are
  // written anew and new nodes as Render writes them (indentPerLevel, indentByte and
  // lineEnd as there, the indentation set to the neighbours'). The positions table is
  // filled as Render fills it, and callBack gets the progress as from Render. Answers
  // false, out as before the call, when a run-time error stopped the walk.
  // readKeepingWhite: the source was parsed keeping its white space (every byte between two
  // nodes was a text node), else only the content under xml:space="preserve" was. Where the
  // parse kept the white space, only the tree's own texts are written there: no white space
  // is carried over from around a node that is gone or has moved.
  Boolean RenderKeepingSource(const Tessel& source, std::uint32_t sourceNumber, Boolean readKeepingWhite,
                              Integer indentPerLevel, Integer indentByte, const Tessel& lineEnd,
                              const OffsetTableRef& positions, FastString& out,
                              const ParseObserverRef& callBack = nullptr);
  // Whether every node of the tree is still bound to the text of sourceNumber with its own
  // content as read, each node's bytes lying after its previous sibling's and inside its
  // parent's: a tree that fails this is certainly not written as that text.
  Boolean BoundNodesUnchanged(std::uint32_t sourceNumber, const Tessel& source) const;
  Tessel RenderStart();
  Tessel RenderEnd();
  Tessel RenderAttrib(Integer index);

 protected:
  VerdictRef ParseMainSub(const Tessel& source, Boolean keepWhite,
                                            Array<Integer>& positions, const ParseObserverRef& callBack,
                                            Boolean dummy, Boolean written = false);
  VerdictRef ParseMainSubWrapper(const Tessel& source, Boolean keepWhite,
                                                   OffsetTableRef positions,
                                                   const ParseObserverRef& callBack, Boolean written = false);
  VerdictRef ParseErrorHandler(const Tessel& message, Integer position);

  void FSRenderStart(FastString& out);
  void FSRenderEnd(FastString& out);
  void FSRenderPartialUnlessAmParent(FastString& out);
  void FSRenderParentArray(FastString& out, Array<MarkupNodeRef>& list, Integer indentPerLevel,
                                   Integer indentByte, const Tessel& lineEnd, Integer depth,
                                   const MarkupNodeRef& stop, Boolean& inlineFlag);
  void FSRenderText(FastString& out, const Tessel& text, const Tessel& lineEnd);
  // ---- End of reading and writing ----

  // Answers true, adding nothing, when the name is already there.
  Boolean AttribAddNotValid(const Tessel& name, const Tessel& value);
  MarkupNodeRef ReplaceAllProgenyList(const Array<Tessel>& names, const MarkupNodeRef& replacement,
                                               Boolean keepChildren, Boolean makeList);
  MarkupNodeRef InsertAfterProgenyList(const Array<Tessel>& names, const MarkupNodeRef& element,
                                                Integer offset, Boolean makeList);

 protected:
  explicit MarkupNode(Class made) noexcept : ParentNode(made) {}

 private:
  // The attributes: name 0, value 0, name 1, value 1, ...
  Array<Tessel> attribs_;
  void AttribAppend(Tessel name, Tessel value) {
    attribs_.Append(std::move(name));
    attribs_.Append(std::move(value));
  }

  // The byte at 1-based pos of the stored name; -1 when there is none.
  Integer NameByte(Integer pos) const;
  Boolean NameIsBrace() const;
  TextNodeRef AppendNewText(const TextNodeRef& node);
};

inline MarkupNode* Node::AsMarkupNode() noexcept {
  return MarkupNode::IsClassOf(*this) ? static_cast<MarkupNode*>(this) : nullptr;
}
inline const MarkupNode* Node::AsMarkupNode() const noexcept {
  return MarkupNode::IsClassOf(*this) ? static_cast<const MarkupNode*>(this) : nullptr;
}
