// The validation verdict: ValidateRoot judges a parsed document (or
// one element of it) and answers none (valid) or an Verdict whose Reason is
// the verdict text; the callers sort documents by that text, so it is fixed byte for
// byte. Also the single-entry DTD cache that the verdict fills and reuses.
#pragma once

#include <memory>

#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"
#include "xml/Verdict.h"

class Encoding;
class AppDtdManager;
class MarkupNode;
class OffsetTable;

namespace DocumentValidation {

// ---- The single-entry DTD cache ----
// The last external DTD parsed for a validation. An entry never changes once it is in the
// cache; the manager in it is used (validated with, rendered) only under the ValidationGuard.
struct CachedDTD {
  // The manager of the DTD.
  Ref<AppDtdManager> manager;
  // The file that manager parsed (the DTD file or its flattened copy).
  Ref<FileRef> file;
  // What identified that file's content right after the parse (device and inode, size,
  // modification time in nanoseconds): a DTD saved again within the same second differs.
  FileRef::Stamp stamp;
  // The raw content of the DOCTYPE of the document that filled the cache.
  Tessel internalData;
};
// The entry in the cache now (nil: the cache is empty), taken under a short lock: any thread
// may look (the menus' enabling pass does while a job replaces the entry).
std::shared_ptr<const CachedDTD> DTDCache();
// Puts entry in the cache (nil empties it). Under the ValidationGuard only.
void SetDTDCache(std::shared_ptr<const CachedDTD> entry);

// ---- Verdict texts ----
inline constexpr const char* kWellFormed = "well-formed";
// The classes of verdicts: the source breaks XML 1.0, or is well-formed only as a fragment.
inline constexpr const char* kBadlyFormed = "Badly-Formed: ";
inline constexpr const char* kFragmentPrefix = "Only-An-XML-Fragment: ";
inline constexpr const char* kOnlyExclamIsDoctype =
    "Badly-Formed: The only exclam tag (<!tag>) allowed in an XML document is a '<!DOCTYPE>' tag.";
inline constexpr const char* kMultipleDoctypes =
    "Badly-Formed: Your XML contains multiple '<!DOCTYPE>' tags in it.";
inline constexpr const char* kDoctypeNotAtRoot =
    "Badly-Formed: Your XML contains a '<!DOCTYPE>' tag that is not at the document root.";
inline constexpr const char* kDoctypeBeforeDeclaration =
    "Badly-Formed: Your XML contains a DOCTYPE before the <?xml version='1.0'?> element.";
inline constexpr const char* kDoctypeAfterRoot = "Badly-Formed: Your XML contains a DOCTYPE after the root.";
inline constexpr const char* kMultipleRoots =
    "Only-An-XML-Fragment: Your XML is well-formed. However it contains multiple roots, and is only valid "
    "as an XML fragment.";
inline constexpr const char* kTextOutsideRoot =
    "Only-An-XML-Fragment: Your XML is well formed. However it contains text outside of the root and is only "
    "valid as an XML fragment.";
inline constexpr const char* kNoRoot =
    "Only-An-XML-Fragment: Your XML is well-formed. However it contains no root and is only valid as an XML "
    "fragment.";
inline constexpr const char* kNoDeclaration =
    "Only-An-XML-Fragment: Your XML is well-formed. However it contains no <?xml version='xxx'?> processing "
    "instruction at the beginning and is only valid as an XML fragment.";
inline constexpr const char* kTwoDeclarations = "Your XML contains two '<?xml?>' tags.";
inline constexpr const char* kEncodingMismatch =
    "The <?xml?> tag contains an encoding that does not match that of the file. The file's encoding "
    "appears to be ";
inline constexpr const char* kVersionFirst = "<?xml?> must contain 'version' as it's first attribute.";
// The prefixes (CR is byte 13).
inline constexpr const char* kDTDProblem =
    "Your XML is a well-formed document, but could not be verified because there was a problem with the DTD "
    "itself.\r\rReason: ";
inline constexpr const char* kDTDProblemSingle =
    "Could not verify because there was a problem with the DTD itself.\r\rReason: ";
inline constexpr const char* kInvalid =
    "XML-Validity: Your XML is a well-formed document, but it conflicts with the DTD:\r\r";
inline constexpr const char* kInvalidSingle = "XML-Validity: Conflicts with the DTD:\r\r";
// The reason given when an external file the DTD or the document needs can't be found.
inline constexpr const char* kMissingEntityFile = "Unable to locate a necessary file.";
// The verdict of a validation the person (or a close, a quit) told to stop.
inline constexpr const char* kUserCancelled = "User cancelled the validation.";
// The reason for another validation that was running on this thread when one was asked for.
inline constexpr const char* kValidationRunning =
    "Another validation is waiting for an answer. Validate again once it has finished.";

// The missing-DTD reason for an identifier.
String MissingDTDReason(const Tessel& identifier);

// The verdict: none when root (the document node, or with singleElement one element)
// conforms to its DTD. useDTD false stops at "well-formed"; file is the document's file
// (its folder is searched for relative references); positions the parse's offsets;
// dontAsk forbids questions about missing files; encoding the one the file was read in.
VerdictRef ValidateRoot(const Ref<MarkupNode>& root, Boolean useDTD, Boolean singleElement,
                        const Ref<FileRef>& file, const Ref<OffsetTable>& positions, Boolean dontAsk,
                        const Ref<Encoding>& encoding);
VerdictRef ValidateRoot(const Ref<MarkupNode>& root, Boolean useDTD, Boolean singleElement,
                        const Ref<FileRef>& file, const Ref<OffsetTable>& positions,
                        const Ref<Encoding>& encoding);

// The XML declaration's encoding does not contradict the encoding the text was read in.
Boolean MatchEncoding(const Ref<Encoding>& encoding, const Ref<MarkupNode>& declaration);

}  // namespace DocumentValidation
