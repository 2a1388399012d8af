#include "validation/DocumentValidation.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "dtd/DTDKeyboardHost.h"
#include "dtd/DTDMessageError.h"
#include "platform/runtime/RuntimeException.h"
#include "platform/runtime/RuntimeHost.h"
#include "text/Encoding.h"
#include "text/FileResourceLocator.h"
#include "text/Files.h"
#include "validation/DtdResolver.h"
#include "validation/AppDtdManager.h"
#include "validation/TextOf.h"
#include "validation/ValidationHost.h"
#include "xml/DTDEntity.h"
#include "xml/OffsetTable.h"
#include "xml/XMLSourceDocument.h"
#include "xml/TextNode.h"
#include "xml/XmlText.h"
#include "xml/MarkupNode.h"

namespace DocumentValidation {

namespace {

const char kContext[] = "ValidateRootMainSub";
// Nodes walked between two readings of the clock.
constexpr std::size_t kClockStride = 256;

VerdictRef MakeVerdict(const char* text, const Ref<Node>& node = nullptr) {
  VerdictRef v = New<Verdict>(String(text));
  v->XML = node;
  return v;
}

String Lower(String s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Keeps a folder among the default search folders until the end of the validation.
class SearchFolder {
 public:
  void Add(const Ref<FileRef>& folder) {
    folder_ = folder;
    Files::AddToDefaultFind(folder_);
  }
  ~SearchFolder() { Files::RemoveFromDefaultFind(folder_); }

 private:
  Ref<FileRef> folder_;
};

// Steps 3 and 4: the checks of exclamation nodes and of the top-level children. Answers
// the verdict, or nil when the document may go on to the DTD phase.
VerdictRef CheckDocumentLevel(const Ref<MarkupNode>& root, const Ref<Encoding>& encoding, Boolean& rootSeen,
                              Boolean& declarationSeen) {
  Boolean doctypeSeen = false;
  // The exclamation nodes in post-order (each after its children), found walking the tree
  // forward, the way it lies in memory; they are checked from the last one.
  std::vector<MarkupNode*> exclams;
  struct Frame {
    Node* node;
    Integer next;
  };
  std::vector<Frame> walk{{root.Get(), 0}};
  // The cancel keys are looked at once a tick, the clock read once every few hundred nodes.
  Integer lookAt = Ticks();
  for (std::size_t steps = 1; !walk.empty(); ++steps) {
    if (steps % kClockStride == 0 && Ticks() >= lookAt) {
      lookAt = Ticks() + 1;
      if (Dtd::CancelKeysHeld()) return MakeVerdict(kUserCancelled);
    }
    Frame& top = walk.back();
    if (top.next < top.node->Children().Count()) {
      Node* child = top.node->Children().data()[top.next++].Get();
      walk.push_back({child, 0});
      continue;
    }
    Node* done = top.node;
    walk.pop_back();
    // Only an element's stored name starts with "!"; a text's stored form starts with "<"
    // (and text nodes, most of a document, are told by their class alone).
    if (done->ClassOf() == Node::Class::kText) continue;
    const Tessel& stored = done->Text;
    if (stored.IsNil() || stored.Length() == 0 || stored.Data()[0] != '!') continue;
    auto* element = DownCast<MarkupNode>(done);
    if (element && element->IsExclam()) exclams.push_back(element);
  }
  for (auto it = exclams.rbegin(); it != exclams.rend(); ++it) {
    Ref<MarkupNode> node(*it);
    if (!node->IsDTD()) return MakeVerdict(kOnlyExclamIsDoctype, node);
    if (doctypeSeen) return MakeVerdict(kMultipleDoctypes, node);
    if (node->Parent.Get() != root.Get()) return MakeVerdict(kDoctypeNotAtRoot, node);
    if (node->AttribCount() == 0) node->AttribAdd(Tessel(" "), Tessel::New());
    doctypeSeen = true;
  }

  NodeRef examined;
  for (Integer i = 0; i <= root->UboundChild(); ++i) {
    const NodeRef& child = root->Child[i];
    if (Ref<MarkupNode> el = TryCast<MarkupNode>(child)) {
      examined = el;
      if (el->IsPI() && el->Name().Equals("xml")) {
        if (declarationSeen) return MakeVerdict(kTwoDeclarations, el);
        if (encoding && !MatchEncoding(encoding, el)) {
          VerdictRef v = New<Verdict>(String(kEncodingMismatch) + encoding->UTFStartName());
          v->XML = el;
          return v;
        }
        if (el->AttribNameToNum("version") != 0) return MakeVerdict(kVersionFirst, el);
        if (!rootSeen) declarationSeen = true;
      } else if (el->IsDTD()) {
        if (!declarationSeen) return MakeVerdict(kDoctypeBeforeDeclaration, el);
        if (rootSeen) return MakeVerdict(kDoctypeAfterRoot, el);
      } else if (el->IsPI()) {
        // another processing instruction: allowed anywhere
      } else {
        if (rootSeen) return MakeVerdict(kMultipleRoots, el);
        rootSeen = true;
      }
    } else if (Ref<TextNode> text = TryCast<TextNode>(child)) {
      if (!text->IsExComment() && !text->IsWhiteSpace()) return MakeVerdict(kTextOutsideRoot, examined);
    }
  }
  return nullptr;
}

// The first break of well-formedness the parse of the document's source let pass, as a
// verdict; nil when there is none (or the tree was not parsed for a verdict).
VerdictRef SourceViolation(const Ref<MarkupNode>& docRoot) {
  Ref<XMLSourceDocument> document = TryCast<XMLSourceDocument>(docRoot);
  if (!document || !document->HasViolation()) return nullptr;
  String at = " At byte " + std::to_string(document->ViolationPos);
  if (document->ViolationLine > 0)
    at += ", line " + std::to_string(document->ViolationLine) + ", column " +
          std::to_string(document->ViolationColumn);
  VerdictRef v =
      New<Verdict>(document->ViolationPos, String(kBadlyFormed) + document->Violation.ToString() + at + ".");
  v->Line = document->ViolationLine;
  v->Column = document->ViolationColumn;
  return v;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The reason of a parse error in the text of an entity the document refers to: it names
// the entity and where in its text the error lies (a note after a blank line stays last).
void NameTheEntity(Verdict& e, const DTDEntity& entity) {
  static constexpr std::string_view kScanPrefix = "Bad XML source; ";
  std::string_view reason = e.Reason.IsNil() ? std::string_view() : e.Reason.View();
  const std::size_t noteAt = std::min(reason.find("\r\r"), reason.size());
  const std::string_view note = reason.substr(noteAt);
  reason = reason.substr(0, noteAt);
  if (StartsWith(reason, kScanPrefix)) reason.remove_prefix(kScanPrefix.size());
  String out =
      "The replacement text of entity '" + TextOf(entity.Name) + "' isn't well-formed: " + String(reason);
  if (e.CharPos >= 0 && e.Line > 0)
    out += " At byte " + std::to_string(e.CharPos) + ", line " + std::to_string(e.Line) + ", column " +
           std::to_string(e.Column) + " of its text.";
  e.Reason = Tessel(out + String(note));
}

VerdictRef ValidateRootMainSub(const Ref<MarkupNode>& root, Boolean useDTD, Boolean singleElement,
                               const Ref<FileRef>& file, const Ref<OffsetTable>& positions, Boolean dontAsk,
                               const Ref<Encoding>& encoding) {
  Ref<MarkupNode> docRoot = Cast<MarkupNode>(root->Root());
  Ref<MarkupNode> docType = docRoot->DocType();
  const Tessel docTypeText = docType ? docType->UnparsedData() : Tessel::New();
  Boolean rootSeen = false;
  Boolean declarationSeen = false;

  VerdictRef fragment;
  if (singleElement && root.Get() != docRoot.Get()) {
    rootSeen = true;
    declarationSeen = true;
  } else if (VerdictRef v = CheckDocumentLevel(root, encoding, rootSeen, declarationSeen)) {
    if (!StartsWith(v->Reason.View(), kFragmentPrefix)) return v;
    fragment = v;
  }
  // A break of well-formedness the parse let pass outweighs the verdicts on fragments.
  if (VerdictRef v = SourceViolation(docRoot)) return v;
  if (fragment) return fragment;

  if (!rootSeen) return MakeVerdict(kNoRoot);
  if (!useDTD || !docType) return MakeVerdict(declarationSeen ? kWellFormed : kNoDeclaration);

  // The DTD phase: one validation at a time on the cache and the search folders.
  const char* problem = singleElement ? kDTDProblemSingle : kDTDProblem;
  ValidationGuard::Hold hold;
  if (!hold.Acquired()) {
    VerdictRef busy = New<Verdict>(String(kValidationRunning));
    busy->Prepend(Tessel(problem));
    return busy;
  }

  SearchFolder docFolder;
  SearchFolder dtdFolder;
  if (file) docFolder.Add(file->Parent());

  Ref<AppDtdManager> manager = NewDTDManager<AppDtdManager>();
  manager->DontAskForResources = dontAsk;
  manager->StrictSyntax = true;
  // Relative system identifiers are read against the file that declares them.
  const String documentPath = file ? file->NativePath() : String();
  manager->SourceFile = documentPath;
  Boolean validated = false;
  // A parse that stopped at a break of XML 1.0 in the declarations (kErrDeclaration...).
  Integer declarationBreak = 0;
  const auto parsed = [&](const VerdictRef& e) {
    if (e && (e->ErrCode == kErrDeclarationNotWellFormed || e->ErrCode == kErrDeclarationInvalid))
      declarationBreak = e->ErrCode;
    return e;
  };
  Tessel publicId, systemId;
  VerdictRef error = parsed(manager->ExtractXMLDTD(docRoot, publicId, systemId));
  if (error) {
    error->XML = docType;
  } else {
    std::shared_ptr<const CachedDTD> cached = DTDCache();
    const Boolean useCache = cached && cached->manager && !cached->internalData.IsNil() &&
                             docTypeText.Equals(cached->internalData);
    Tessel data;
    Ref<FileRef> dtdFile;
    Ref<AppDtdManager> reused;
    // The cached manager's internal subset, the same text, is this document's now.
    if (useCache) cached->manager->SubsetMovedTo(documentPath);
    if (!DtdResolver::GetDTDData(publicId, systemId, data, dtdFile, useCache, true, dontAsk, &reused,
                                 documentPath)) {
      error = New<Verdict>(Exists(data) ? data.ToString()
                                        : MissingDTDReason(Exists(publicId) ? publicId : systemId));
    } else {
      if (data.Equals(DtdResolver::CacheMarker()) && reused) {
        manager = reused;
      } else if (dtdFile) {
        // The cached DTD is not this document's, and the one read now takes its place: unless the
        // cache is shown, it goes first (once no other validation holds it), and its memory
        // serves the new one.
        if (cached && !CurrentValidationHost().ShowsDTDCache()) {
          cached.reset();
          SetDTDCache(nullptr);
        }
        dtdFolder.Add(dtdFile->Parent());
        manager->FileName = dtdFile->Name();
        manager->SourceFile = dtdFile->NativePath();
        error = parsed(manager->ParseDTD(data, false));
        manager->SourceFile = documentPath;
        if (error) {
          error->ErrCode = 3;
        } else {
          Tessel ignoredPublic, ignoredSystem;
          manager->ExtractXMLDTD(docRoot, ignoredPublic, ignoredSystem);
          SetDTDCache(std::make_shared<const CachedDTD>(
              CachedDTD{manager, dtdFile, dtdFile->FileStamp(), docTypeText}));
        }
      }
      if (!error) {
        manager->DontAskForResources = dontAsk;
        error = singleElement ? manager->ValidateSingleXML(root) : manager->ValidateXML(root, positions);
        if (error) error->ErrCode = 3;
        validated = true;
      }
    }
  }

  if (error) {
    if (Ref<DTDEntity> entity = TryCast<DTDEntity>(error->ResourceLocator)) {
      if (entity->IsExternal) {
        error->ResourceLocator = New<FileResourceLocator>(DtdResolver::GetDTDFile(
            entity->ExternalRef, entity->ExternalUrl, false, dontAsk, entity->DeclaredInPath()));
      } else {
        // Markup an entity of the DTD's own text brought stands in this document, and no file
        // beside it holds that text: the verdict is the document's, placed at no byte of it
        // (a place in the entity's text is named in the reason).
        error->ResourceLocator = nullptr;
        error->IsFromEntity = false;
        error->CharPos = -1;
      }
    }
    // An external entity the document refers to is read during the validation: a file
    // that can't be found is a problem with the DTD, as it is while the DTD is read.
    // An entity the document refers to that doesn't parse, or refers to itself, makes the
    // document itself not well-formed.
    // A break of XML 1.0 in the declarations, met while they were read, is the document's.
    // A validation told to stop during its walk was cancelled: the document did not conflict
    // with anything.
    if (validated && error->Reason.Equals(kUserCancelled)) {
      error->XML = nullptr;
    } else if ((validated && error->NotWellFormed) || declarationBreak == kErrDeclarationNotWellFormed) {
      if (Ref<DTDEntity> entity = TryCast<DTDEntity>(error->ErrObj)) NameTheEntity(*error, *entity);
      error->Prepend(Tessel(kBadlyFormed));
    } else if ((validated && !error->Reason.Equals(kMissingEntityFile)) || declarationBreak == kErrDeclarationInvalid)
      error->Prepend(Tessel(singleElement ? kInvalidSingle : kInvalid));
    else
      error->Prepend(Tessel(problem));
  }
  return error;
}

}  // namespace

String MissingDTDReason(const Tessel& identifier) {
  return "Couldn't load the DTD: '" + TextOf(identifier) +
         "' . You will need to put the DTD file for this identifier into the 'DTDs' folder. After you have "
         "done "
         "that you need to set the DTD / Identifier match data, which is accessible from the 'DTD Matching' "
         "menu.";
}

VerdictRef ValidateRoot(const Ref<MarkupNode>& root, Boolean useDTD, Boolean singleElement,
                        const Ref<FileRef>& file, const Ref<OffsetTable>& positions, Boolean dontAsk,
                        const Ref<Encoding>& encoding) {
  try {
    return ValidateRootMainSub(root, useDTD, singleElement, file, positions, dontAsk, encoding);
  } catch (const std::exception& failure) {
    XmlText::XMLMsgException(failure, kContext);
    // A validation that broke off has not shown the document valid: it answers a DTD
    // problem naming what stopped it.
    const auto* runtime = dynamic_cast<const RuntimeException*>(&failure);
    const String kind = runtime ? runtime->KindName() : "Runtime";
    VerdictRef v = New<Verdict>(kind + " exception in: " + kContext);
    v->Prepend(Tessel(singleElement ? kDTDProblemSingle : kDTDProblem));
    return v;
  }
}

VerdictRef ValidateRoot(const Ref<MarkupNode>& root, Boolean useDTD, Boolean singleElement,
                        const Ref<FileRef>& file, const Ref<OffsetTable>& positions,
                        const Ref<Encoding>& encoding) {
  return ValidateRoot(root, useDTD, singleElement, file, positions, false, encoding);
}

Boolean MatchEncoding(const Ref<Encoding>& encoding, const Ref<MarkupNode>& declaration) {
  if (!declaration->AttribExists(Tessel("encoding"))) return true;
  // Names compared in lower case without hyphens: "utf8" names UTF-8 as "UTF-8" does.
  auto key = [](const String& name) {
    String k = Lower(name);
    k.erase(std::remove(k.begin(), k.end(), '-'), k.end());
    return k;
  };
  const String value = key(TextOf(declaration->AttribGet("encoding")));
  if (value == key(encoding->UTFStartName())) return true;
  return encoding->UTF == 0 && value.rfind("utf", 0) == String::npos;
}

}  // namespace DocumentValidation
