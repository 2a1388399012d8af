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
#pragma once

#include <unordered_map>
#include <vector>

#include "dtd/DTDManager.h"
#include "platform/runtime/Array.h"
#include "platform/runtime/Ref.h"
#include "xml/DTDEntity.h"
#include "xml/TreeVar.h"
#include "xml/XMLIntegerArray.h"
#include "xml/XMLParseException.h"
#include "xml/XMLText.h"
#include "xml/XML_Element.h"

class DTDEntitySplitter {
 public:
  // holders: the validation's disposal list; every tree parsed from an entity's text is
  // added to it.
  DTDEntitySplitter(DTDManager& manager, Array<Ref<TreeVar>>& holders);
  // Releases the copies (their child arrays hold document nodes and the pieces point
  // back at them).
  ~DTDEntitySplitter();
  DTDEntitySplitter(const DTDEntitySplitter&) = delete;
  DTDEntitySplitter& operator=(const DTDEntitySplitter&) = delete;

  // Splits the text nodes of the manager's DocProgenyList, from the last to the first, in
  // one pass over the list; nil, or the error of an entity text that does not parse or of
  // an expansion past the limit.
  XMLParseExceptionRef SplitTexts();

  // Points err at what node, a node that is not in the document's tree, stands for, and
  // completes reason. walkNode and walkPositions receive an external entity's tree and
  // its position table.
  void Trace(const Ref<TreeVar>& node, const XMLParseExceptionRef& err, Tessel& reason,
             Ref<TreeVar>& walkNode, Ref<XMLIntegerArray>& walkPositions);

  // The bookkeeping that keeps a whole splitting pass linear: where each node of the list
  // stands, which entries leave it, the copy of each element, and the content each text
  // node is replaced by in its copy. Without a batch, ReplaceXMLInList edits the list
  // and the copy at once.
  struct Batch {
    Integer originalUbound = -1;
    std::vector<bool> removed;
    std::unordered_map<const TreeVar*, Ref<XML_Element>> copyOf;          // element -> its copy
    std::unordered_map<const TreeVar*, std::vector<TreeVarRef>> content;  // text node -> nodes
    std::vector<Ref<XML_Element>> copies;                                 // in order of creation
    // Each replacement text is parsed once; further references get copies of its nodes.
    struct ParsedText {
      Ref<XML_Element> tree;
      Ref<XMLIntegerArray> offsets;
    };
    std::unordered_map<Tessel, ParsedText, TesselHash, TesselEqual> parsed;
    // The declaration each reference text names.
    std::unordered_map<Tessel, Ref<DTDEntity>, TesselHash, TesselEqual> declared;
  };

  // The body of DTDManager::ReplaceXMLInList: puts the copy of textNode's element into
  // list in the element's place, takes textNode out of list, and records the new nodes.
  static XMLParseExceptionRef Replace(DTDManager& manager, Integer index, const Ref<TreeVar>& list,
                                      const Ref<TreeVar>& textNode, const Array<Ref<XMLText>>& pieces,
                                      Array<Ref<TreeVar>>& newNodes, Array<Ref<RefObject>>& oldNodes,
                                      Array<Ref<TreeVar>>& contexts, Array<Ref<TreeVar>>& holders,
                                      Array<Ref<XMLIntegerArray>>& holderOffsets, Batch* batch);

 private:
  // Caps the bytes that entity texts may add in this validation.
  void BeginBatch(const Ref<TreeVar>& list);
  // Gives each copy its final content and compacts the list in one pass.
  void EndBatch(const Ref<TreeVar>& list);

  DTDManager& m_;
  Array<Ref<TreeVar>>& holders_;
  Array<Ref<XMLText>> pieces_;
  Array<Ref<TreeVar>> newNodes_;
  Array<Ref<RefObject>> oldNodes_;
  Array<Ref<TreeVar>> contexts_;
  Array<Ref<XMLIntegerArray>> holderOffsets_;
  Batch batch_;
  Boolean batchStarted_ = false;
  // The document map's expansion count and limit before this validation.
  Int64 savedExpanded_ = 0;
  Int64 savedLimit_ = 0;
};
