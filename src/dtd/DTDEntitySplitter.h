// DTDEntitySplitter: the entity references of a document during one validation. Before
// the element checks it cuts every text node that refers to entities of the document's
// entity map into plain pieces and references, and puts into the list of nodes to check a
// copy of the text's element whose content holds the pieces with each reference replaced
// by the nodes parsed from the entity's text (those nodes are checked too). After a check
// failed on a node outside the document it traces the node back to what it stands for.
//
// Records, one per new node (newNodes, oldNodes, contexts):
//   copy record    the element's copy   the element              the replaced text node
//   piece record   a text piece         the text node cut        the element
//   entity record  a top-level node     the DTDEntity, or nil    the tree parsed from its text
//
// The splitting runs in two passes. The first cuts the texts, expands and parses every
// reference in the order of the replacement (so that expansion limits, parse errors and
// events come as they would) and plans each text. The second builds the copies. An element
// whose references all stand for plain text and whose check cannot tell one run of text
// from several (ANY, or mixed content) is not copied: it passes or fails its check the same
// either way. Its copy is built only when its check fails (Materialize), so that the
// failure is reported as for any copy.
#pragma once

#include <unordered_map>
#include <vector>

#include "dtd/DTDManager.h"
#include "dtd/DTDNameTable.h"
#include "platform/runtime/Array.h"
#include "platform/runtime/Ref.h"
#include "xml/DTDEntity.h"
#include "xml/Node.h"
#include "xml/OffsetTable.h"
#include "xml/Verdict.h"
#include "xml/TextNode.h"
#include "xml/MarkupNode.h"

class DTDEntitySplitter {
 public:
  // holders: the validation's disposal list; every tree parsed from an entity's text is
  // added to it.
  DTDEntitySplitter(DTDManager& manager, Array<Ref<Node>>& holders);
  // Releases the copies (their child arrays hold document nodes and the pieces point
  // back at them).
  ~DTDEntitySplitter();
  DTDEntitySplitter(const DTDEntitySplitter&) = delete;
  DTDEntitySplitter& operator=(const DTDEntitySplitter&) = delete;

  // Splits the text nodes of the manager's DocProgenyList, from the last to the first;
  // nil, or the error of an entity text that does not parse or of an expansion past the
  // limit. collectionOf: the index in ActiveRules of each declared element name.
  VerdictRef SplitTexts(DTDNameTable& collectionOf);

  // Whether el, at index of DocProgenyList, is an element whose copy was put off; then
  // builds the copy, puts it at index and answers it (else nil).
  Ref<MarkupNode> Materialize(Integer index, const Ref<MarkupNode>& el);

  // Points err at what node, a node that is not in the document's tree, stands for, and
  // completes reason. walkNode and walkPositions receive an external entity's tree and
  // its position table.
  void Trace(const Ref<Node>& node, const VerdictRef& err, Tessel& reason,
             Ref<Node>& walkNode, Ref<OffsetTable>& walkPositions);

  // The body of DTDManager::ReplaceXMLInList: puts the copy of textNode's element into
  // list in the element's place, takes textNode out of list, and records the new nodes.
  static VerdictRef Replace(DTDManager& manager, Integer index, const Ref<Node>& list,
                                      const Ref<Node>& textNode, const Array<Ref<TextNode>>& pieces,
                                      Array<Ref<Node>>& newNodes, Array<NodeOrigin>& oldNodes,
                                      Array<Ref<Node>>& contexts, Array<Ref<Node>>& holders,
                                      Array<Ref<OffsetTable>>& holderOffsets);

  // e, an error of the parse of text, the replacement text of entity that the document
  // refers to, breaks the document's well-formedness: marks it so, with the entity as its
  // ErrObj and the line and column of its position in text.
  static void EntityBreak(Verdict& e, const Ref<DTDEntity>& entity, const Tessel& text);

 private:
  // The tree an entity text parsed into, once per text: each reference gets copies of
  // its nodes.
  struct ParsedText {
    Ref<MarkupNode> tree;
    Ref<OffsetTable> offsets;
    Boolean plain = false;  // only text nodes, none with children
  };
  // One distinct reference text ("&" name ";") met in the document's texts.
  struct Reference {
    Tessel text;
    Boolean known = false;  // the map holds it
    Boolean asked = false;  // entity was looked up
    Ref<DTDEntity> entity;
    const ParsedText* parsed = nullptr;  // nil: the entity's text is empty
  };
  // A piece of a planned text: its bytes from start (1-based), and the reference it is
  // (-1: plain text).
  struct Piece {
    Integer start = 0;
    Integer length = 0;
    Integer reference = -1;
  };
  // A text node that refers to entities, planned by the first pass.
  struct PlannedText {
    Integer index = 0;  // in the list, before any change
    Ref<TextNode> node;
    std::size_t firstPiece = 0;
    std::size_t pieceCount = 0;
    Integer parent = 0;             // in parents_
    Integer previousOfParent = -1;  // the parent's text planned before this one, in texts_
  };
  // An element holding planned texts.
  struct Parent {
    Ref<MarkupNode> element;
    Integer position = 0;  // in the list, before any change
    Boolean deferred = false;
    Integer lastText = -1;  // its text planned last, in texts_
  };

  // The index of the reference whose text is t's bytes start..start+length-1.
  Integer ReferenceAt(const Tessel& t, Integer start, Integer length);
  // Plans one text node: cuts it, expands and parses its references. nil or the error
  // that ends the splitting.
  VerdictRef Plan(Integer index, const Ref<Node>& list, const Ref<TextNode>& node,
                            Int64 documentBytes);
  // Whether the checks of el answer the same for el and for its copy when runs of text
  // in its content change.
  Boolean TextBlind(const Ref<MarkupNode>& el, DTDNameTable& collectionOf);
  // The same for the collection at pos of ActiveRules.
  Boolean CollectionTextBlind(Integer pos);
  // Puts the planned text into its element's copy (made at copyAt in the list when
  // missing) and records the new nodes.
  void Apply(const PlannedText& text, const Ref<MarkupNode>& parent, Integer copyAt);
  // Parses an entity's text into holder; nil, or the parse error marked as coming from
  // entity (holder is then disposed of).
  static VerdictRef ParseEntityText(DTDManager& manager, const Tessel& text,
                                              const Ref<MarkupNode>& holder,
                                              const Ref<OffsetTable>& offsets,
                                              const Ref<DTDEntity>& entity);
  // Gives a copy its final content.
  void FinishCopy(const Ref<MarkupNode>& copy);
  // Caps the bytes that entity texts may add in this validation.
  void BeginBatch(Int64 documentBytes);
  // Gives each copy its final content and compacts the list in one pass.
  void EndBatch(const Ref<Node>& list);

  DTDManager& m_;
  Array<Ref<Node>>& holders_;
  Array<Ref<Node>> newNodes_;
  Array<NodeOrigin> oldNodes_;
  Array<Ref<Node>> contexts_;
  Array<Ref<OffsetTable>> holderOffsets_;

  std::vector<Reference> references_;
  DTDNameTable referenceOf_;  // reference text -> index in references_
  std::unordered_map<Tessel, ParsedText, TesselHash, TesselEqual> parsed_;
  std::vector<Piece> pieces_;
  std::vector<PlannedText> texts_;
  std::vector<Parent> parents_;
  DTDPointerTable parentOf_;            // element -> index in parents_
  std::vector<signed char> textBlind_;  // per collection: -1 not known yet

  // Where each node of the list stands, which entries leave it, the copy of each element,
  // and the content each text node is replaced by in its copy.
  Ref<Node> list_;
  Integer originalUbound_ = -1;
  std::vector<bool> removed_;
  std::unordered_map<const Node*, Ref<MarkupNode>> copyOf_;          // element -> its copy
  std::unordered_map<const Node*, std::vector<NodeRef>> content_;  // text node -> nodes
  std::vector<Ref<MarkupNode>> copies_;                                 // in order of creation

  Boolean batchStarted_ = false;
  // The document map's expansion count and limit before this validation.
  Int64 savedExpanded_ = 0;
  Int64 savedLimit_ = 0;
};
