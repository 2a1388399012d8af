// DTDManager: one parsed DTD together with the state of the validation that uses it:
// the declarations in text order, the per-element rule collections, the notation and
// entity lists, the ID tables and the document's entity map.
//
// The application's manager is a subclass: it answers the events below (loading external
// entities, progress of a parse, clean-up of its per-entity tables) and overrides
// EntityNeedsUpdate. An event that a subclass does not answer keeps its default, which
// is what "no handler" means: nothing, False or nil.
//
// Make a manager with NewDTDManager<T>(), which runs Constructor() after creation (the
// events of Constructor reach the subclass only once it is fully built).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dtd/DTDNameTable.h"
#include "platform/runtime/Array.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"
#include "xml/Dtd.h"
#include "xml/DTDRule.h"
#include "xml/Verdict.h"
#include "xml/XMLSourceChecker.h"

class DTDEntity;
class DTDElement;
class DTDRuleCollection;
class DTDNotation;
class Node;
class XMLEntities;
class OffsetTable;
class NamedList;
class TextNode;
class MarkupNode;

// What a node made during a validation stands for: a node of the document (the element a
// copy is of, the text node a piece was cut from) or the entity whose text it was parsed
// from (nil when none is known).
struct NodeOrigin {
  NodeOrigin() = default;
  template <class T>
  NodeOrigin(const Ref<T>& object) {
    if constexpr (std::is_convertible_v<T*, Node*>)
      node = object;
    else
      entity = object;
  }
  Ref<Node> node;
  Ref<DTDEntity> entity;
};

class DTDManager : public DTDManagerBase {
 public:
  // Creation: every list empty, every other field nil, False or 0.
  DTDManager();
  ~DTDManager() override;
  DTDManager(const DTDManager&) = delete;
  DTDManager& operator=(const DTDManager&) = delete;

  // ---- Fields (VirtualException, the first error recorded during the current parse, is
  // DTDManagerBase's) ----

  // Every declaration and text section, in text order; a parse appends its derived
  // allowed-attributes rules at the end.
  Array<DTDRuleRef> Rules;
  // The root element name of the DOCTYPE.
  Tessel RuleRootName;
  // The DOCTYPE carries an internal subset.
  Boolean InBuiltDTD = false;
  // Parameter entities are substituted one entity at a time instead of re-mapping the
  // rest of the text through the whole map.
  Boolean FastMode = false;
  // Element type and attribute-list declarations must follow the grammar of XML 1.0 to the
  // letter (a verdict's parse); otherwise they are read leniently, as the editor needs.
  Boolean StrictSyntax = false;
  // The path of the file the text given to ParseDTD was read from (the DTD's file, or the
  // document's for its internal subset); empty when not known. The declarations read get
  // it, or the file of the external entity they are read from, as DTDEntity::DeclaredIn.
  String SourceFile;
  // One DTDRuleCollection per element name, parallel to AllowedEleNames.
  Array<DTDRuleRef> ActiveRules;
  Integer UpdateFrequency = 0;
  // The internal subset parsed last now stands in the document at path (a cached manager
  // taken for another document): the entities that subset declares itself read their
  // relative system identifiers against path from now on.
  void SubsetMovedTo(const String& path);
  // The general entity declarations, internal and external, in text order.
  Array<Ref<DTDEntity>> DocEntities;
  // The external parameter entity declarations, in text order.
  Array<Ref<DTDEntity>> ExternalDTDEntities;

  // ---- Frame ----
  // ClearData, RuleRootName := empty, then the Substructor event.
  virtual void Constructor();
  virtual Integer UboundRules() const;
  // Resets the parsed content (rules, collections, ID tables, notations, entity lists
  // and the document map); UpdateFrequency := 10.
  virtual void ClearData();
  // Parses DTD text into this manager (internal: the text is a DOCTYPE's internal
  // subset) with this manager active for the length of the parse.
  virtual VerdictRef ParseDTD(const Tessel& text, Boolean internal);
  // The first break of a validity constraint that the parses of the declarations met (the
  // internal subset's before the external DTD's), a new verdict each time it is asked for; nil
  // when there is none. Such a break ends no parse: a validation tells it after the breaks
  // of well-formedness it finds in the document, which outrank it.
  VerdictRef DeclarationsInvalid() const;
  // Appends rule to Rules; nil is ignored.
  virtual void AddRule(const DTDRuleRef& rule);

  // ---- Per-element rule collections ----
  // Files rule into the collection of its name (created in name order when missing).
  virtual VerdictRef AddActiveRule(const DTDRuleRef& rule);

  // ---- Entity lists and maps ----
  // A new map of the loaded entities of one kind.
  virtual Ref<XMLEntities> BuildNewXMLEntities(Boolean parameter);
  // text with the references of the loaded entities of one kind replaced.
  virtual Tessel EntityToNative(const Tessel& text, Boolean parameter);
  // Whether the document map must be made again: an entity the document needs must be
  // reloaded, or the map was made for other entities (MapFitsTheDocument); failed is set when
  // one could not be brought up to date.
  virtual Boolean DocEntitiesChanged(Boolean& failed);
  virtual Boolean ExternalDTDEntitiesChanged(Boolean& failed);
  // The document entity that a reference text ("&" name ";") names; nil when none.
  virtual Ref<DTDEntity> GetDocEntitiesForText(const Tessel& reference);

  // ---- ID tables ----
  virtual void AddAttribID(const Tessel& eleName, const Tessel& attName);
  virtual void AddAttribIDRef(const Tessel& eleName, const Tessel& attName);
  // The number of elements of the document's ID list whose attribute attName has
  // exactly value. attName "****" counts the elements whose ID-typed attribute has
  // value (the lookup of an IDREF); value "****" matches any value. 0 outside a
  // validation (no ID list).
  virtual Integer VerifyAttID(const Tessel& attName, const Tessel& value);
  // The number of the next walk over this manager's rules (never 0): what the rules' quick
  // tables are stamped with (Dtd::CheckEpochScope). One walk at a time uses a manager.
  std::uint64_t NewCheckEpoch() { return ++pLastCheckEpoch; }

  // ==== Built with the DTD text parser, DOCTYPE extraction, rendering and the
  // validation walk. Until they land these answer an error or an empty result. ====
  virtual VerdictRef ValidateXML(const Ref<MarkupNode>& root);
  // The validity constraints of XML 1.0 on the declarations themselves (attribute defaults
  // and types, IDs, notations, mixed content), checked on the complete DTD so that a
  // notation may be declared after its first use. Nil when they all hold. Declarations
  // that passed are not checked again while the same objects stand in the lists.
  virtual VerdictRef CheckDeclarations();
  // An unparsed (NDATA) entity of that name is declared.
  Boolean IsUnparsedEntity(std::string_view name) const;
  // An attribute value normalised as XML 1.0 says (tokenized: for a type other than CDATA),
  // references to the internal general entities replaced by their text; raw itself when it
  // needs nothing.
  Tessel NormalizedValue(const Tessel& raw, Boolean tokenized) const;
  // The entity must be read for the document in validation: a parsed entity that is
  // internal, or external and referred to (all of them when the references aren't known).
  Boolean EntityNeeded(const Ref<DTDEntity>& entity) const;
  // A reference the document itself makes to a general entity: the name, the element whose
  // attribute value or content holds it, and which of the two.
  struct DocumentReference {
    std::string name;
    Ref<MarkupNode> element;
    Boolean inAttribute = false;
  };
  // Notes the general entities the tree refers to (in text and attribute values), and
  // those their values refer to in turn. The walk looks at the cancel keys once a tick; false
  // when the look says stop (the references are then not known). references (when given)
  // receives each name the attribute values refer to and each name the content refers to,
  // once each, with the first element that does, in the order of the document.
  Boolean CollectReferencedEntities(const Ref<MarkupNode>& root, std::vector<DocumentReference>* references = nullptr);
  // The document's own references (as CollectReferencedEntities gives them) to the entities
  // of the DTD. One in an attribute value is read as XML 1.0 reads an attribute value: an
  // entity that is external or unparsed, or whose replacement text holds "<", directly or
  // through the entities it refers to, breaks well-formedness; so does one in content to an
  // unparsed entity. The first break in the order given, nil when none.
  VerdictRef CheckDocumentReferences(const std::vector<DocumentReference>& references) const;
  // The references inside the tags of the texts of the entities the document refers to
  // (internal ones, and with filesRead the external ones read) are read as the document's
  // own attribute values are: the first break, marked NotWellFormed and naming the entity
  // whose text holds it; nil when none. checked holds the entities whose texts were checked
  // (and are passed over), and takes those checked now.
  struct EntityTagChecks {
    std::unordered_set<const DTDEntity*> entities;
    // The names found sound in a tag: a name reads the same in every tag, so each is read once.
    std::unordered_set<std::string> soundNames;
  };
  VerdictRef CheckReferencesInEntityTags(Boolean filesRead, EntityTagChecks& checked) const;
  // What an attribute value's check needs to know of the declaration of an entity: true.
  static Boolean KnownEntityOf(const DTDEntity& entity, XMLSourceChecker::KnownEntity& known);
  // Follows the references noted into the texts of the external entities among them that
  // have been read, and into the values of the internal entities named there, noting the
  // names met. True when a new name was noted (the entity map is then brought up to date
  // again, which reads the files named).
  Boolean CollectNestedReferences();
  // WFC No Recursion over the entities read for the document: none of those it refers to
  // may refer to itself, directly or through others, whether its text is the DTD's or a
  // file's; nor may their texts refer in content to an unparsed entity (WFC Parsed Entity).
  // Answers the break (marked NotWellFormed), nil when there is none.
  VerdictRef CheckEntityRecursion() const;
  // The constraints between the document and the declarations that no element's rules
  // check: every entity referred to is declared, and a standalone document relies on no
  // default or entity of the external subset. root is the document node (the element
  // with single).
  VerdictRef CheckDocumentAgainstDeclarations(const Ref<MarkupNode>& root, Boolean single);
  virtual VerdictRef ExtractXMLDTD(const Ref<MarkupNode>& root, Tessel& publicId,
                                             Tessel& systemId);
  virtual Tessel Render();
  virtual VerdictRef ValidateSingleXML(const Ref<MarkupNode>& element);
  virtual Tessel RenderActiveRules();
  virtual VerdictRef ValidateXML(const Ref<MarkupNode>& root,
                                           const Ref<OffsetTable>& positions);
  // ==== end ====

 protected:
  // ---- Fields ----
  // During a validation: the list node of the nodes to check.
  Ref<MarkupNode> DocProgenyList;
  // ID and IDREF attribute names per element name.
  Array<Ref<NamedList>> AttribIDs;
  Array<Ref<NamedList>> AttribIDRefs;
  // During a validation: the elements whose ID attributes are checked, in document order.
  Ref<MarkupNode> DocIDProgenyList;
  // The names of the elements that have ID attributes, in order of first registration.
  Array<Tessel> AttribIDEleNames;
  // The document's general-entity map.
  Ref<XMLEntities> XMLMapper;
  // The notation declarations, in text order.
  Array<Ref<DTDNotation>> AllDTDNotas;
  // The names of the collections in ActiveRules, in byte order.
  Array<Tessel> AllowedEleNames;
  // The validation walk has rebuilt the document's entity map.
  Boolean LoadedInternalDocEntities = false;

  // ---- Frame ----
  // A trimmed DTDText for a non-empty text.
  virtual void NewDTDTextSection(const Tessel& text);
  // Joins text to a text section that ends the rule list, else NewDTDTextSection.
  virtual void AppendDTDTextSection(const Tessel& text);

  // ---- Per-element rule collections and the root check ----
  // list := the element declarations of Rules, in rule order.
  virtual void GetDTDElements(Array<Ref<DTDElement>>& list);
  // nil when RuleRootName is a declared element name; else the text to show for it.
  virtual Tessel DTDRootIsOK(Boolean flag);

  // ---- Notations ----
  // True when every notation name that rule asks for is declared in notations; else
  // False with missing := an undeclared one.
  virtual Boolean NDataRuleIsValid(const DTDRuleRef& rule, Tessel& missing,
                                   const Array<Ref<DTDNotation>>& notations);

  // ---- Entity lists and maps ----
  virtual void GetEntities(Array<Ref<DTDEntity>>& list, Boolean parameter);
  virtual void GetValueEntities(Array<Tessel>& names, Array<Tessel>& texts, Boolean parameter,
                                Boolean loaded);
  virtual void GetUnloadedEntityRefs(Array<Tessel>& list, Boolean parameter);
  virtual void NewXMLMapper();
  virtual Integer GetEntityNum(const Array<Ref<DTDEntity>>& list, const Ref<DTDEntity>& entity) const;
  // Whether this entity's source changed. Only a subclass can tell; the base reports
  // failure.
  virtual Boolean EntityNeedsUpdate(const Ref<DTDEntity>& entity, Boolean& failed);
  virtual void ClearExternalDTDEntities();
  virtual Boolean pEDECExits(const Array<Ref<DTDEntity>>& list, Boolean& changed);
  virtual void ClearDocEntities();
  // The document's entity map made anew with the entities the document in validation needs
  // (EntityNeeded), their texts checked; the first break ends it, and the map is then made
  // again at the next validation.
  virtual VerdictRef RebuildXMLDocMapperData();
  // The map holds what the document in validation needs: the last rebuild ended without a
  // break and mapped exactly the entities it needs now. A map made for another document of
  // the same DTD lacks what this one refers to, or holds what it doesn't, and so is made anew.
  Boolean MapFitsTheDocument() const;
  // After the rebuild: each entity of the map whose text refers in content to other
  // entities of the map gets its whole expansion, the texts of those entities in place of
  // its references, however deep (the same expansion the well-formedness check reads).
  // The break of a loop or of a reference to an unparsed entity (NotWellFormed), or the
  // refusal of an expansion past the map's limit; nil when none.
  VerdictRef ExpandNestedEntities();

  // ---- ID tables ----
  virtual Ref<NamedList> GetAttribIDArray(const Tessel& eleName);
  // The list of lists named name, appended when missing; index holds the lists by name.
  virtual Ref<NamedList> GOMXArray(Array<Ref<NamedList>>& lists, DTDNameTable& index, const Tessel& name);
  virtual Ref<NamedList> GetAttribIDRefArray(const Tessel& eleName);
  // DocIDProgenyList := a new list of the elements of DocProgenyList (in its order)
  // whose name has an ID attribute and that carry attributes; left empty when no ID
  // attribute is declared. The
  // validation walk builds it once, before the first element is checked, so that an
  // IDREF may point to an element further on. The lookup index of the ID checks is made
  // afresh in the same pass, which looks at the cancel keys once a tick: false when the look
  // says stop (the list and the index are then dropped).
  virtual Boolean BuildDocIDList();
  // Drops the lookup index of the ID checks. The validation
  // wrapper calls it when a validation ends, so that the index lets go of the ID list.
  void InvalidateIDIndex();

  // ==== Built with the DTD text parser, rendering, the validation walk and entity
  // expansion. ====
  virtual VerdictRef ParseDTDMainSub(const Tessel& text, Boolean internal);
  virtual VerdictRef ValidateXMLWrapper(const Ref<MarkupNode>& root, Boolean single,
                                                  const Ref<OffsetTable>& positions);
  virtual Tessel RenderMainSub(const Array<DTDRuleRef>& list);
  virtual VerdictRef ValidateXMLMainSub(const Ref<MarkupNode>& root, Boolean single,
                                                  Array<Ref<Node>>& holders,
                                                  const Ref<OffsetTable>& positions,
                                                  Ref<OffsetTable>& walkPositions,
                                                  Ref<Node>& walkNode);
  virtual VerdictRef ReplaceXMLInList(Integer index, const Ref<Node>& list,
                                                const Ref<Node>& textNode,
                                                const Array<Ref<TextNode>>& pieces,
                                                Array<Ref<Node>>& newNodes,
                                                Array<NodeOrigin>& oldNodes,
                                                Array<Ref<Node>>& contexts, Array<Ref<Node>>& holders,
                                                Array<Ref<OffsetTable>>& holderOffsets);
  virtual VerdictRef ReplaceXMLOrderingIsOK(const Ref<Node>& list,
                                                      const Array<Ref<Node>>& nodes);
  // One rule as DTD text, for validity messages.
  String uDTDrender(const DTDRuleRef& rule);
  // ==== end ====

  // ---- Events ----
  // An entity other than an internal parameter entity was declared; True: it could not
  // be loaded (EntityReadFailure says why when its file was there).
  virtual Boolean LoadEntity(const Ref<DTDEntity>& entity) {
    (void)entity;
    return false;
  }
  // Set by LoadEntity when it answers True for a file that is there but could not be read
  // as text: NotWellFormed with the bare break and its place (CharPos, Line, Column) when
  // the bytes break their encoding, else the reason naming the file. nil when the file was
  // not found.
  VerdictRef EntityReadFailure;
  // The error for an entity LoadEntity could not load (and EntityReadFailure cleared): a
  // break of well-formedness of a general entity whose bytes break their encoding, a
  // problem naming the file for one that could not be read, else "Unable to locate a
  // necessary file."
  VerdictRef EntityLoadError(const Ref<DTDEntity>& entity);
  virtual void MsgParseProgress(const Tessel& message) { (void)message; }
  // The last step of Constructor, for a subclass's own set-up.
  virtual void Substructor() {}
  virtual void BeginDTDParse() {}
  virtual void EndDTDParse() {}
  virtual void DocEntitiesCleared() {}
  virtual void ExternalDTDEntitiesCleared() {}
  // Declared for the subclass; the engine never raises it.
  virtual Ref<RefObject> GetResourceLocator(Integer index) {
    (void)index;
    return nullptr;
  }
  // Loads entity into mapper while the document map is rebuilt; non-nil ends the rebuild.
  virtual VerdictRef LoadMapperWithEnt(const Ref<DTDEntity>& entity,
                                                 const Ref<XMLEntities>& mapper) {
    (void)entity;
    (void)mapper;
    return nullptr;
  }
  // The keep-white-space flag for parsing an entity's replacement text into nodes.
  virtual Boolean EntityXMLKeepsWhiteSpace() { return false; }

 private:
  // The lookup index of the ID checks, for one document ID list: the values of each ID
  // attribute name and of the ID attributes are counted while BuildDocIDList fills the
  // list; any other part is counted in one pass over the list the first time a lookup
  // needs it (the values of another attribute name). Its keys point into the bytes of the
  // list's attribute names and values, which held keeps alive.
  struct IDIndex {
    Ref<MarkupNode> list;  // the ID list indexed (held, so its identity stays unique)
    Integer ubound = -1;
    DTDNameTable names;                 // attribute name -> its entry below
    std::vector<DTDNameTable> byValue;  // per name: value -> elements
    std::vector<Integer> withName;      // per name: elements with that attribute
    Boolean idBuilt = false;
    DTDNameTable byIDValue;  // ID-typed value -> elements
    Integer withID = 0;      // elements with an ID attribute
    std::vector<Tessel> held;
  };
  IDIndex& CurrentIDIndex();
  // The entry of names for attName, its values counted on first use.
  Integer IDIndexName(IDIndex& index, const Tessel& attName);
  // The values of the ID attributes, counted on first use.
  void IDIndexIDValues(IDIndex& index);
  // The entry of names for attName, made empty when missing.
  Integer IDIndexEntry(IDIndex& index, const Tessel& attName);
  // Counts one more element with value in counts.
  void IDIndexCount(IDIndex& index, DTDNameTable& counts, const Tessel& value);
  // Counts the attributes of el, an element of the ID list: under the entries of names
  // (every one, only that one, or none), each value once per element; and, with
  // idAttributes (the ID attribute names of el's type), the values of its ID attributes.
  static constexpr Integer kEveryEntry = -1;
  static constexpr Integer kNoEntry = -2;
  struct IDIndexScratch {
    std::vector<std::pair<Integer, std::string_view>> pairs;
    std::vector<Integer> entries;
    std::vector<std::string_view> idValues;
  };
  void IDIndexCountElement(IDIndex& index, const MarkupNode& el, Integer only,
                           const Array<Tessel>* idAttributes, IDIndexScratch& scratch);
  IDIndex pIDIndex;
  // The lists of AttribIDs and AttribIDRefs by element name: their index in the array (the
  // names of AttribIDs are those of AttribIDEleNames).
  DTDNameTable pIDLists;
  DTDNameTable pIDRefLists;

  // ---- DocEntities by name (DTDManagerEntities.cpp) ----
  // For each name the index of its last entry, and for each entry the index of the entry of
  // the same name before it (-1 for the first, and for an entry without a name). Entities are
  // only appended to DocEntities or all cleared (ClearDocEntities): the index takes the new
  // entries when it is next read. The keys are the bytes of the entities' names.
  mutable DTDNameTable pEntityLast;
  mutable std::vector<Integer> pEntityPrevious;
  // The index of the last entry of DocEntities named name; -1 when none. Earlier entries of
  // the name follow through EarlierDocEntity.
  Integer LastDocEntity(std::string_view name) const;
  Integer EarlierDocEntity(Integer index) const { return pEntityPrevious[static_cast<std::size_t>(index)]; }
  // The declaration of the general entity name that binds (the internal subset's, filed after
  // the external DTD's); nil when none.
  Ref<DTDEntity> BindingGeneralEntity(std::string_view name) const;
  // Finds the entities an attribute value's check reads through their binding declarations.
  XMLSourceChecker::EntityLookup AttributeEntities() const;

  // ---- The per-element rule collections (DTDManagerActiveRules.cpp) ----
  // Every collection of ActiveRules, in order of creation, and their index there by name.
  std::vector<Ref<DTDRuleCollection>> pCollections;
  DTDNameTable pCollectionIndex;
  // While a parse runs the collections it makes are filed into ActiveRules and
  // AllowedEleNames in name order once, at its end (one by one, each insertion would move
  // the rest of the lists): pFiledCollections of pCollections are filed.
  Boolean pDeferFiling = false;
  std::size_t pFiledCollections = 0;
  // The collection named name; nil when none.
  Ref<DTDRuleCollection> CollectionNamed(std::string_view name);
  // Each name of AllowedEleNames -> its index there, made again when the lists changed.
  DTDNameTable pPositions;
  Boolean pPositionsStale = true;
  DTDNameTable& CollectionPositions();
  // Files the collections made since the parse started, and ends the deferral.
  void FileNewCollections();

  // ---- Parsing, rendering and validation (DTDManagerParse*.cpp with DTDTextParser.h,
  // DTDManagerDoctype.cpp, DTDManagerRender.cpp, DTDManagerValidate.cpp, DTDEntityExpansion.cpp) ----
  // The DTD text parser and the entity splitting of a validation work on the manager's
  // lists and events.
  friend class DTDTextParser;
  friend class DTDEntitySplitter;
  // The internal subset last parsed into this manager and the rules that parse added.
  // Parsing the same subset again (once an external DTD has emptied the entity and
  // notation lists) files its entities and notations again instead of declaring its
  // elements a second time.
  Tessel pSubsetText;
  // The message of the first validity break the last parse of each kind met (nil: none).
  Tessel pSubsetInvalid;
  Tessel pExternalInvalid;
  // The general entities the document in validation refers to, directly or through the
  // values of entities it refers to: only those of them that are external are read.
  std::unordered_set<std::string> pReferencedEntities;
  Boolean pReferencesKnown = false;
  // The general entities the document map was last made with, ordered by address (held, so
  // that no other entity takes an address of theirs), and whether that making ended without
  // a break (a new map, empty, is complete).
  std::vector<Ref<DTDEntity>> pMappedEntities;
  Boolean pMapComplete = false;
  // The indices in DocEntities, ascending, of the entities of the names the document in
  // validation refers to (all of them when its references aren't known): only those can be
  // needed, or bind a name the expansion of the map looks up.
  std::vector<Integer> ReferencedDocEntities() const;
  // The entities of DocEntities the document in validation needs, ordered by address.
  std::vector<const DTDEntity*> NeededDocEntities() const;
  // The DOCTYPE read last names an external subset.
  Boolean pExternalSubset = false;
  Integer pSubsetFirstRule = -1;
  // The declarations (rules with their attribute definitions, notations, entities) and
  // the entities' values that last passed CheckDeclarations.
  std::vector<Ref<RefObject>> pPassedDeclarations;
  std::vector<Tessel> pPassedValues;
  Boolean pDeclarationsPassed = false;
  VerdictRef CheckDeclarationsAgain();
  Array<DTDRuleRef> pSubsetRules;
  // Those of them read from the texts of parameter entities: external markup declarations,
  // as the external subset's are.
  std::vector<DTDRuleRef> pSubsetRulesInEntities;
  // The SourceFile of that parse.
  String pSubsetFile;
  std::uint64_t pLastCheckEpoch = 0;
  // ---- end of parsing, rendering and validation ----
};

using DTDManagerRef = Ref<DTDManager>;

// A new manager of class T, constructed (Constructor() run) and ready for ParseDTD.
template <class T = DTDManager, class... Args>
Ref<T> NewDTDManager(Args&&... args) {
  Ref<T> manager = New<T>(std::forward<Args>(args)...);
  manager->Constructor();
  return manager;
}
