#include "document/Document.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <stop_token>
#include <map>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/runtime/SmallBlocks.h"
#include "platform/runtime/StrComp.h"
#include "platform/runtime/TextConverter.h"
#include "platform/bytes/ByteFlags.h"
#include "services/EditorAppCore.h"
#include "services/Numbers.h"
#include "services/Settings.h"
#include "services/SourceText.h"
#include "text/DeclaredEncoding.h"
#include "text/EncodingServices.h"
#include "text/FileFastString.h"
#include "text/Files.h"
#include "validation/DocumentValidation.h"
#include "validation/ValidationEvents.h"
#include "validation/ValidationJob.h"
#include "xml/XmlText.h"

namespace {

const char* const kFileType = "Arbolet Document";
// Snapshots are taken only while this much memory (KB) is free.
constexpr Integer kUndoFreeKB = 700;

// The code point of the UTF-8 sequence at text[i] and its length (1 for a stray byte).
Integer CodePointAt(const String& text, std::size_t i, std::size_t& length) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = b(i);
  length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  if (i + length > text.size() || c < 0xC0) {
    length = 1;
    return c;
  }
  Integer cp = length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (b(i + k) & 0x3F);
  return cp;
}

// The byte ranges [first, second) of text where a character reference would not be read as
// the character it stands for: comments, processing instructions, CDATA sections, the document
// type declaration, and names (of elements, attributes and entity references). References are
// read in character data and attribute values only.
std::vector<std::pair<std::size_t, std::size_t>> PlacesWithoutReferences(std::string_view t) {
  std::vector<std::pair<std::size_t, std::size_t>> places;
  const std::size_t n = t.size();
  const auto until = [&](std::size_t from, std::string_view end) {
    const std::size_t at = t.find(end, from);
    return at == std::string_view::npos ? n : at + end.size();
  };
  const auto add = [&](std::size_t from, std::size_t to) {
    if (from < to) places.emplace_back(from, std::min(to, n));
  };
  // An entity reference's name, from its "&" to its ";" (or to what cannot be in a name).
  const auto reference = [&](std::size_t at) {
    std::size_t end = t.find_first_of(";&<>\"' \t\r\n", at + 1);
    end = end == std::string_view::npos ? n : end + (t[end] == ';' ? 1 : 0);
    add(at, end);
    return end;
  };
  for (std::size_t i = 0; i < n;) {
    if (t[i] == '&') {
      i = reference(i);
    } else if (t[i] != '<') {
      ++i;
    } else if (t.compare(i, 4, "<!--") == 0 || t.compare(i, 2, "<?") == 0 ||
               t.compare(i, 9, "<![CDATA[") == 0) {
      const std::size_t end = until(i + 2, t[i + 1] == '?' ? "?>" : t[i + 2] == '-' ? "-->" : "]]>");
      add(i, end);
      i = end;
    } else if (t.compare(i, 2, "<!") == 0) {
      // The document type declaration, its internal subset and the comments in it.
      std::size_t j = i + 2;
      int depth = 0;
      char quote = 0;
      while (j < n) {
        const char c = t[j];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (t.compare(j, 4, "<!--") == 0) {
          j = until(j + 4, "-->");
          continue;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '[') {
          ++depth;
        } else if (c == ']') {
          --depth;
        } else if (c == '>' && depth <= 0) {
          ++j;
          break;
        }
        ++j;
      }
      add(i, j);
      i = j;
    } else {
      // A tag: its names, and the references' names in its attribute values.
      std::size_t from = i;
      std::size_t j = i + 1;
      while (j < n && t[j] != '>') {
        if (t[j] == '"' || t[j] == '\'') {
          add(from, j + 1);
          const char quote = t[j];
          std::size_t k = j + 1;
          while (k < n && t[k] != quote) k = t[k] == '&' ? reference(k) : k + 1;
          j = from = k;
        }
        ++j;
      }
      add(from, j + 1);
      i = j + 1;
    }
  }
  return places;
}

String HexRef(Integer cp) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "&#x%X;", static_cast<unsigned>(cp));
  return buffer;
}

// The characters of text that out cannot hold: fits gets each non-ASCII code point's
// answer, outcome the count, the first ten and whether one stands where a reference is not
// read as the character.
void FindUnencodable(const String& text, const Ref<TextEncoding>& out, std::map<Integer, Boolean>& fits,
                     Document::SaveOutcome& outcome) {
  std::vector<std::pair<std::size_t, std::size_t>> places;
  std::size_t place = 0;
  bool placesFound = false;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const Integer cp = CodePointAt(text, i, length);
    auto found = fits.find(cp);
    if (found == fits.end()) {
      TextConversionError error;
      ConvertEncoding(text.substr(i, length), out, nullptr, &error);
      found = fits.emplace(cp, !error.Failed()).first;
      if (!found->second && ++outcome.missingCount <= 10)
        outcome.missing += (outcome.missing.empty() ? "" : " ") + text.substr(i, length);
    }
    if (!found->second && !outcome.inPlaceWithoutReferences) {
      if (!placesFound) {
        places = PlacesWithoutReferences(text);
        placesFound = true;
      }
      while (place < places.size() && places[place].second <= i) ++place;
      outcome.inPlaceWithoutReferences = place < places.size() && places[place].first <= i;
    }
    i += length;
  }
}

// text with each character fits says no to written as a character reference.
void WriteAsReferences(String& text, std::map<Integer, Boolean>& fits) {
  String replaced;
  replaced.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      replaced.push_back(text[i++]);
      continue;
    }
    const Integer cp = CodePointAt(text, i, length);
    if (fits[cp])
      replaced.append(text, i, length);
    else
      replaced += HexRef(cp);
    i += length;
  }
  text.swap(replaced);
}

// Calls at(i) for the offset i of each byte c of v in [from, to), found by memchr.
template <class At>
void EachByte(std::string_view v, char c, std::size_t from, std::size_t to, At at) {
  while (from < to) {
    const void* hit = std::memchr(v.data() + from, c, to - from);
    if (!hit) return;
    const std::size_t i = static_cast<std::size_t>(static_cast<const char*>(hit) - v.data());
    at(i);
    from = i + 1;
  }
}

// The offset of the first byte c of v from from on; v.size() when there is none.
std::size_t NextByte(std::string_view v, char c, std::size_t from) {
  const void* hit = from < v.size() ? std::memchr(v.data() + from, c, v.size() - from) : nullptr;
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - v.data()) : v.size();
}

// text with every line end (CR LF, CR or LF) written as lineEnd, as a save writes it: text
// itself (an object of its own on the same bytes) when it holds no other line end. The line
// ends are found by memchr, a kind at a time, so that the text's other bytes cost no more
// than a search; a text of one-byte line ends made into the other kind is copied whole and
// its line ends written over. Looks at the calling job's stop request between slices; nil
// when it says stop.
Tessel WithLineEnds(const Tessel& text, const String& lineEnd) {
  const std::string_view v = text.View();
  const std::size_t n = v.size();
  const std::stop_token stop = ValidationJobs::Token();
  constexpr std::size_t kSlice = std::size_t{1} << 20;
  // The CRs, the CR LF pairs among them and (unless the save writes LF, where a lone LF
  // stays as it is and takes no more room) the LFs.
  const bool countLFs = lineEnd != "\n";
  std::size_t crs = 0, pairs = 0, lfs = 0;
  for (std::size_t from = 0; from < n; from += kSlice) {
    if (stop.stop_requested()) return Tessel();
    const std::size_t to = std::min(n, from + kSlice);
    EachByte(v, '\r', from, to, [&](std::size_t i) {
      ++crs;
      if (i + 1 < n && v[i + 1] == '\n') ++pairs;
    });
    if (countLFs) EachByte(v, '\n', from, to, [&](std::size_t) { ++lfs; });
  }
  const bool other = (pairs > 0 && lineEnd != "\r\n") || (crs > pairs && lineEnd != "\r") ||
                     (countLFs && lfs > pairs && lineEnd != "\n");
  if (!other) return text.ObjectCopy();
  char* out = nullptr;
  const std::size_t ends = crs + (countLFs ? lfs : pairs) - pairs;
  Tessel result = Tessel::FromRep(TesselRep::Uninitialised(n - pairs + ends * (lineEnd.size() - 1), &out));
  if (lineEnd.size() == 1 && pairs == 0) {
    // One byte for one: the text as it is, its line ends of the other kind written over.
    for (std::size_t from = 0; from < n; from += kSlice) {
      if (stop.stop_requested()) return Tessel();
      const std::size_t to = std::min(n, from + kSlice);
      std::memcpy(out + from, v.data() + from, to - from);
      for (const char c : {'\r', '\n'})
        if (c != lineEnd[0]) EachByte(v, c, from, to, [&](std::size_t i) { out[i] = lineEnd[0]; });
    }
    return result;
  }
  // The runs between line ends copied whole, each line end written as lineEnd.
  std::size_t nextCR = NextByte(v, '\r', 0), nextLF = NextByte(v, '\n', 0);
  for (std::size_t i = 0, look = 0; i < n;) {
    if (i >= look) {
      if (stop.stop_requested()) return Tessel();
      look = i + kSlice;
    }
    const std::size_t end = std::min(nextCR, nextLF);
    std::memcpy(out, v.data() + i, end - i);
    out += end - i;
    if (end == n) break;
    std::memcpy(out, lineEnd.data(), lineEnd.size());
    out += lineEnd.size();
    i = end + (end == nextCR && end + 1 < n && v[end + 1] == '\n' ? 2 : 1);
    if (nextCR < i) nextCR = NextByte(v, '\r', i);
    if (nextLF < i) nextLF = NextByte(v, '\n', i);
  }
  return result;
}

// A break of an edited text against its encoding, " At byte N" of the text judged (UTF-8,
// with the save's line ends), named instead at the byte of the file a save writes from it:
// in the encoding out (nil: UTF-8), after the byte-order mark when one is written. CharPos
// stays the place in the text judged, where the window shows it.
void NameThePlaceAsSaved(::Verdict& verdict, std::string_view judged, const Ref<TextEncoding>& out, bool mark) {
  if (verdict.CharPos < 0 || static_cast<std::size_t>(verdict.CharPos) > judged.size() || verdict.Reason.IsNil())
    return;
  const String said = " At byte " + std::to_string(verdict.CharPos) + ",";
  const std::string_view reason = verdict.Reason.View();
  const std::size_t at = reason.find(said);
  if (at == std::string_view::npos) return;
  const String before = (mark ? String("\xEF\xBB\xBF") : String()) +
                        String(judged.substr(0, static_cast<std::size_t>(verdict.CharPos)));
  std::size_t saved = before.size();
  if (out && out != Encodings::UTF8()) {
    const Ref<TextConverter> converter = GetTextConverter(Encodings::UTF8(), out);
    if (!converter) return;
    const String bytes = converter->ConvertAll(before);
    if (converter->HasError()) return;
    saved = bytes.size();
  }
  verdict.Reason = Tessel(String(reason.substr(0, at)) + " At byte " + std::to_string(saved) + "," +
                         String(reason.substr(at + said.size())));
}

}  // namespace

// ---- The file ---------------------------------------------------------------------------------

Boolean Document::ChangedOnDisk() const {
  if (!file_ || stampRead_ == FileRef::Stamp()) return false;
  const FileRef::Stamp now = file_->FileStamp();
  return now != FileRef::Stamp() && now != stampRead_;
}

String Document::LineEnd() const { return EncodingServices::LineEndText(lineEndKind_); }

Document::Reading Document::Read(const Ref<FileRef>& file) {
  Reading read;
  read.stamp = file->FileStamp();
  read.text = Files::ReadDocumentToEdit(file, read.encoding, read.error);
  read.byteOrderMark = static_cast<bool>(Files::HasBOM(file));
  return read;
}

void Document::Load(const Ref<FileRef>& file, const Reading& read) {
  file_ = file;
  stampRead_ = read.stamp;
  encoding_ = read.encoding;
  byteOrderMark_ = read.byteOrderMark;
  unsavedChoice_ = false;
  const Integer kind = EditorAppCore::DetectLineType(read.text.IsNil() ? Tessel("") : read.text);
  SetLineEndKind(kind < 0 ? 1 : kind);
}

void Document::ChooseUTF8() {
  if (!encoding_ || encoding_->UTF == 8) return;
  encoding_ = nullptr;
  unsavedChoice_ = true;
}

// ---- The tree or the text ---------------------------------------------------------------------

MarkupNodeRef Document::SetRoot(const MarkupNodeRef& root) {
  MarkupNodeRef old = root_;
  root_ = root;
  ForgetKeptSource();
  NoteTreeEdited();
  ++treeGeneration_;
  return old == root ? nullptr : old;
}

void Document::NoteTreeEdited() {
  treeEditedSinceKept_ = true;
  treeIsSnapshot_ = false;
  watched_ = nullptr;
  watchedStart_ = -1;
}

SnapshotPacker& Document::Packer() {
  if (!packer_) packer_ = std::make_unique<SnapshotPacker>([this] { TakePacked(); });
  return *packer_;
}

void Document::GiveBackTreePages() { Packer().GiveBackPages(); }

Boolean Document::Text(String& text) {
  if (textSource_) {
    text = textSource_->Text();
    return true;
  }
  FastString out;
  if (root_ && !Render(root_, nullptr, out)) return false;
  text = String(out.View());
  return true;
}

String Document::Text() {
  String text;
  Text(text);
  return text;
}

Boolean Document::IsEmpty() {
  if (textSource_) return textSource_->Length() == 0;
  return !root_ || root_->UboundChild() < 0;
}

Boolean Document::Render(const MarkupNodeRef& node, const OffsetTableRef& positions, FastString& out,
                         const ParseObserverRef& progress) {
  if (node && node == root_) ++wholeRenders_;
  return RenderUncounted(node, positions, out, progress);
}

Boolean Document::RenderUncounted(const MarkupNodeRef& node, const OffsetTableRef& positions, FastString& out,
                                  const ParseObserverRef& progress) {
  if (node && node == root_ && keptSourceNumber_ != 0 && !KeptWhole().IsNil()) {
    // The whole document: what was not edited is written as it was read.
    if (Settings::ViewIgnoreWhiteSpace)
      return node->RenderKeepingSource(keptSource_, keptSourceNumber_, keptReadKeepingWhite_,
                                       Numbers::InNumericLimits(0, Settings::SourceViewIndent, 6),
                                       SourceText::XIndentC(), Tessel(LineEnd()), positions, out, progress);
    return node->RenderKeepingSource(keptSource_, keptSourceNumber_, keptReadKeepingWhite_, 0, 32, Tessel(),
                                     positions, out, progress);
  }
  if (Settings::ViewIgnoreWhiteSpace) return NiceRender(node, positions, out, progress);
  return node->Render(0, 0, 32, Tessel(), false, 0, positions, progress, out);
}

Document::RenderForm Document::FormNow() const {
  return {Settings::ViewIgnoreWhiteSpace, Numbers::InNumericLimits(0, Settings::SourceViewIndent, 6),
          SourceText::XIndentC(), lineEndKind_};
}

void Document::NoteTreeIsSnapshot() {
  treeIsSnapshot_ = true;
  snapshotForm_ = FormNow();
}

Tessel Document::TreeAsSnapshot() {
  if (!treeIsSnapshot_ || !root_ || position_ < 0 || position_ >= SnapshotCount() || snapshotForm_ != FormNow())
    return Tessel();
  return SnapshotText(position_);
}

namespace {

// A position table that keeps only the entry it wants; with stop, it ends the render that
// fills it once it has that entry.
class OneEntryTable : public OffsetTable {
 public:
  struct Reached {};
  OneEntryTable(Integer wanted, bool stop) : wanted_(wanted), stop_(stop) {}
  void Append(Integer value) override {
    if (count_++ != wanted_) return;
    found = value;
    if (stop_) throw Reached();
  }
  Integer found = -1;

 private:
  const Integer wanted_;
  const bool stop_;
  Integer count_ = 0;
};

// The entry of node in the table of root's render: entry i belongs to the i-th node below
// the top, in document order; -1 when root does not hold node.
Integer EntryOf(const MarkupNodeRef& root, const NodeRef& node) {
  return root && node ? root->FindInProgeny(node) - 1 : -1;
}

}  // namespace

Integer Document::RenderedStart(const NodeRef& node) {
  if (node && node == watched_ && watchedStart_ >= 0 && !TreeAsSnapshot().IsNil()) return watchedStart_;
  const Integer index = EntryOf(root_, node);
  if (index < 0) return -1;
  const Ref<OneEntryTable> table = New<OneEntryTable>(index, true);
  FastString out;
  try {
    RenderUncounted(root_, table, out, nullptr);
  } catch (const OneEntryTable::Reached&) {
  }
  return table->found;
}

Boolean Document::NiceRender(const MarkupNodeRef& node, const OffsetTableRef& positions, FastString& out,
                             const ParseObserverRef& progress) {
  return node->Render(Numbers::InNumericLimits(0, Settings::SourceViewIndent, 6), 0, SourceText::XIndentC(),
                      Tessel(LineEnd()), false, 0, positions, progress, out);
}

void Document::Parse(const MarkupNodeRef& node, const Tessel& text, VerdictRef& err,
                     const OffsetTableRef& positions, const ParseObserverRef& progress) {
  node->Parse(text, !Settings::ViewIgnoreWhiteSpace, positions, err, progress);
}

// ---- The kept source --------------------------------------------------------------------------

void Document::ForgetKeptSource() {
  keptSource_ = Tessel();
  keptSourceNumber_ = 0;
  keptPacked_ = PackedText();
  keptMayRest_ = false;
}

void Document::KeepSource(const Tessel& text, Boolean atRest) {
  ForgetKeptSource();
  if (!root_ || text.IsNil()) return;
  keptSourceNumber_ = MarkupNode::NewSourceNumber();
  root_->BindSource(keptSourceNumber_);
  keptSource_ = text;
  // Every tree is parsed in the white-space mode the settings name, just before it is bound.
  keptReadKeepingWhite_ = !Settings::ViewIgnoreWhiteSpace;
  treeEditedSinceKept_ = false;
  // A small text is not worth the unpacking.
  constexpr Integer kRestFrom = Integer{1} << 20;
  keptMayRest_ = atRest && text.Length() >= kRestFrom;
}

const Tessel& Document::KeptWhole() {
  if (!keptSource_.IsNil() || keptPacked_.Empty()) return keptSource_;
  // Wanted again: whole from now on, shared with the current snapshot as before.
  keptMayRest_ = false;
  keptSource_ = keptPacked_.Unpack();
  if (keptSource_.IsNil()) {
    // It did not unpack: the tree is written anew.
    keptSourceNumber_ = 0;
  } else if (position_ >= 0 && position_ < SnapshotCount()) {
    Kept& current = history_[static_cast<std::size_t>(position_)];
    if (current.text.IsNil() && current.packed.SameAs(keptPacked_)) current.text = keptSource_;
  }
  keptPacked_ = PackedText();
  return keptSource_;
}

void Document::RestKeptSource(Kept& current) {
  if (!keptMayRest_ || treeEditedSinceKept_ || textSource_ || !SharesKeptSource(current)) return;
  if (current.packed.Empty()) {
    if (current.packAsked) return;
    current.packAsked = true;
    Packer().Pack(current.id, current.text);
    return;
  }
  keptPacked_ = current.packed;
  LetGo(std::move(current.text));
  LetGo(std::move(keptSource_));
  // The tree is built: the allocator's pages taken ahead for more nodes go back too.
  SmallBlocks::ReleaseUncutPages();
}

Boolean Document::TreeIsKeptSource() {
  // Every change of the tree notes it edited, so an unedited tree is its text without a walk
  // over its nodes.
  return root_ && keptSourceNumber_ != 0 && !treeEditedSinceKept_ && !KeptWhole().IsNil();
}

// ---- The declared encoding --------------------------------------------------------------------

Ref<Encoding> Document::SaveEncoding(String& unknownName) {
  unknownName.clear();
  const MarkupNodeRef decl = Declaration();
  const String name = decl ? decl->AttribGet("encoding").ToString() : String();
  // Nothing names an encoding: every reader takes the file for UTF-8, or for UTF-16 after its
  // byte-order mark. A document read in UTF-16 stays so while it keeps its mark; any other
  // is written in UTF-8.
  if (name.empty()) return encoding_ && encoding_->UTF == 16 && byteOrderMark_ ? encoding_ : nullptr;
  Ref<Encoding> enc = DeclaredEncoding::Named(name);
  if (!enc) {
    unknownName = name;
    return nullptr;
  }
  if (enc->UTF == 8) return nullptr;
  // A Unicode form keeps the byte order the file was read in.
  if (enc->UTF > 8 && encoding_ && encoding_->UTF == enc->UTF && encoding_->BE != enc->BE) return encoding_;
  return enc;
}

MarkupNodeRef Document::Declaration(Integer& start, Integer& length) {
  if (!textSource_) return root_ ? root_->XMLDeclaration() : nullptr;
  DocumentTextSource& source = *textSource_;
  // Only the very start of the text, after a byte-order mark, holds the declaration, as a
  // reader of the saved file takes it: "<?xml" and white space. A "<?xml" anywhere else
  // (quoted in a comment, a CDATA section or a processing instruction, or after other text)
  // names nothing. The text is read a piece at a time, each larger than the last, up to the
  // declaration's end.
  const Integer total = source.Length();
  Integer read = std::min<Integer>(256, total);
  String text = source.Mid(0, read);
  const std::size_t at = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  if (!DeclaredEncoding::OpensWithDeclaration(std::string_view(text).substr(at))) return nullptr;
  std::size_t end = text.find("?>", at + 5);
  for (Integer piece = 4096; end == String::npos && read < total; piece = piece < total / 16 ? piece * 16 : total) {
    const Integer upTo = std::min(piece, total);
    // "?>" cut by the last piece's end is found from its "?".
    const std::size_t from = text.size() - 1;
    text += source.Mid(read, upTo - read);
    read = upTo;
    end = text.find("?>", from);
  }
  if (end == String::npos) return nullptr;
  start = static_cast<Integer>(at) + 1;
  length = static_cast<Integer>(end + 2 - at);
  MarkupNodeRef doc;
  VerdictRef err;
  if (!XmlText::ParseXMLSource(Tessel(text.substr(at, end + 2 - at)), doc, err) || err || !doc)
    return nullptr;
  return doc->XMLDeclaration();
}

MarkupNodeRef Document::Declaration() {
  Integer start = 0, length = 0;
  return Declaration(start, length);
}

void Document::SetDeclaredEncoding(const MarkupNodeRef& decl, const String& name) {
  if (!decl || !decl->IsPI()) return;
  const String value = StrComp(name, "UTF-8", 1) == 0 ? String() : name;
  if (!decl->AttribExists(Tessel("encoding"))) {
    if (!value.empty()) decl->AttribAdd(String("encoding"), value);
  } else if (!value.empty()) {
    decl->AttribAlter(Tessel("encoding"), Tessel(value));
  } else {
    decl->AttribDelete(Tessel("encoding"));
  }
}

// ---- Save -------------------------------------------------------------------------------------

Ref<TextEncoding> Document::OutputEncoding(const Ref<Encoding>& enc) {
  if (!enc) return nullptr;
  switch (enc->UTF) {
    case 8:
      return Encodings::UTF8();
    case 16:
      return enc->BE ? Encodings::UTF16BE() : Encodings::UTF16LE();
    case 32:
      return enc->BE ? Encodings::UTF32BE() : Encodings::UTF32LE();
    default:
      return enc->PlatformEncoding(true);
  }
}

Document::SaveOutcome Document::Save(const SaveRequest& request) {
  using Result = SaveOutcome::Result;
  SaveOutcome outcome;
  const Ref<FileRef>& target = request.target;
  const Ref<Encoding>& enc = request.encoding;
  // The file as it was read or last saved, or as it was when the person chose to write over
  // another program's change. A change is answered before anything else; once the person
  // chose to write over one, another file found right before the new one takes its place
  // (changed while a question was up or while the text was written) is answered too.
  FileRef::Stamp expected;
  if (target == file_) {
    expected = request.overwrite != FileRef::Stamp() ? request.overwrite : stampRead_;
    if (request.overwrite == FileRef::Stamp() && ChangedOnDisk()) {
      outcome.result = Result::kChangedOnDisk;
      outcome.seen = target->FileStamp();
      return outcome;
    }
  }

  // The whole text, before the writer opens: characters the encoding cannot hold are
  // answered first, and a tree that cannot be rendered leaves the file as it was.
  String text;
  if (!Text(text)) {
    outcome.result = Result::kRenderFailed;
    return outcome;
  }
  const Ref<TextEncoding> out = OutputEncoding(enc);
  if (enc && enc->UTF == 0) {
    std::map<Integer, Boolean> fits;
    FindUnencodable(text, out, fits, outcome);
    if (outcome.missingCount > 0) {
      if (!request.references || outcome.inPlaceWithoutReferences) {
        outcome.result = Result::kUnencodable;
        return outcome;
      }
      WriteAsReferences(text, fits);
    }
  }

  FileFastString writer;
  writer.ConfirmReplace = [&] {
    if (expected == FileRef::Stamp()) return true;
    const FileRef::Stamp now = target->FileStamp();
    if (now == FileRef::Stamp() || now == expected) return true;
    outcome.seen = now;
    return false;
  };
  if (!writer.Open(target, kFileType)) {
    outcome.result = Result::kOpenFailed;
    outcome.openError = writer.OpenErrorCode();
    return outcome;
  }
  if (out && !writer.SetOutEncoding(out)) {
    writer.Close();
    return outcome;
  }
  // A byte-order mark only for the Unicode forms, written once through the converter: UTF-8
  // has one when the document has; UTF-16 and UTF-32 always start with theirs, as every
  // reader that takes such a file for what it is needs.
  const bool wide = enc && (enc->UTF == 16 || enc->UTF == 32);
  if (wide || (byteOrderMark_ && (!enc || enc->UTF == 8))) writer.AppendData(Tessel("\xEF\xBB\xBF"));
  writer.WriteLine(Tessel(text), LineEnd());
  text.clear();
  if (!writer.Close()) {
    if (outcome.seen != FileRef::Stamp()) outcome.result = Result::kChangedOnDisk;
    return outcome;
  }
  file_ = target;
  encoding_ = enc;
  if (wide) byteOrderMark_ = true;
  stampRead_ = file_->FileStamp();
  outcome.result = Result::kSaved;
  return outcome;
}

// ---- The verdict ------------------------------------------------------------------------------

Document::VerdictInput Document::ForVerdict() {
  VerdictInput input;
  input.file = file_;
  if (!modified_ && file_ && file_->Exists() && !ChangedOnDisk()) {
    input.readFile = true;
    return input;
  }
  String unknownName;
  input.encoding = SaveEncoding(unknownName);
  input.byteOrderMark = byteOrderMark_;
  if (textSource_) {
    input.text = textSource_->TextWithLineEnds(LineEnd());
    return input;
  }
  // The tree is the window's, and no other thread reads it: its text is taken now, from the
  // snapshot just taken of it or by a render. The line ends are put in by the job.
  Tessel text;
  if (treeIsSnapshot_ && position_ >= 0 && position_ < SnapshotCount())
    text = history_[static_cast<std::size_t>(position_)].text;
  if (text.IsNil()) {
    String rendered;
    Text(rendered);
    text = Tessel(rendered);
  }
  // An object of its own: the job's parse sets its form.
  input.text = [text = text.ObjectCopy(), lineEnd = LineEnd()] { return WithLineEnds(text, lineEnd); };
  return input;
}

VerdictRef Document::ReadForVerdict(const VerdictInput& input, Tessel& judged, Ref<Encoding>& encoding) {
  encoding = input.encoding;
  judged = Tessel("");
  if (input.readFile) {
    VerdictRef error;
    const Tessel text = Files::ReadDocumentText(input.file, encoding, error);
    if (error) return error;
    if (Exists(text)) judged = text;
  } else {
    judged = input.text ? input.text() : Tessel("");
    if (judged.IsNil()) {
      judged = Tessel("");
      return New<::Verdict>(String(DocumentValidation::kUserCancelled));
    }
    // The text as the file a save writes is read: in the encoding its declaration names, a
    // character it lacks named at the byte of that file (as a byte the encoding lacks is
    // named when the file is read).
    if (VerdictRef broken = DeclaredEncoding::CheckText(judged.View())) {
      NameThePlaceAsSaved(*broken, judged.View(), OutputEncoding(encoding),
                          input.byteOrderMark && (!encoding || encoding->UTF >= 8));
      return broken;
    }
  }
  return nullptr;
}

VerdictRef Document::Judge(const VerdictInput& input, Boolean useDTD, Tessel& judged, MarkupNodeRef& parsed,
                           const OffsetTableRef& positions, const ParseObserverRef& progress) {
  Ref<Encoding> encoding;
  if (VerdictRef error = ReadForVerdict(input, judged, encoding)) return error;
  return ValidationEvents::SourceVerdict(judged, input.file, encoding, false, &parsed, positions, progress,
                                         useDTD);
}

VerdictRef Document::Verdict(Boolean useDTD, Tessel& judged, MarkupNodeRef& parsed,
                             const OffsetTableRef& positions, const ParseObserverRef& progress) {
  return Judge(ForVerdict(), useDTD, judged, parsed, positions, progress);
}

// ---- History ----------------------------------------------------------------------------------

void Document::ClearHistory() {
  if (packer_) packer_->Clear();
  history_.clear();
  position_ = -1;
  treeIsSnapshot_ = false;
  watched_ = nullptr;
  watchedStart_ = -1;
}

void Document::StartHistory(const Tessel& known, const ViewPayload& view) {
  ClearHistory();
  Snapshot(known, view);
}

Tessel Document::SnapshotText(Integer index) const {
  const Kept& kept = history_[static_cast<std::size_t>(index)];
  return kept.text.IsNil() ? kept.packed.Unpack() : kept.text;
}

std::size_t Document::HistoryBytes() const { return HeldBytes(true); }

std::size_t Document::HeldBytes(Boolean withCurrent) const {
  std::unordered_set<const TesselRep*> seen;
  const Boolean skip = !withCurrent && position_ >= 0 && position_ < SnapshotCount();
  if (skip) {
    const Kept& current = history_[static_cast<std::size_t>(position_)];
    if (!current.text.IsNil()) seen.insert(current.text.Rep());
  }
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < history_.size(); ++i) {
    if (skip && static_cast<Integer>(i) == position_) continue;
    const Kept& kept = history_[i];
    // What the kept source holds, whole or packed, the document holds anyway.
    if (!kept.packed.SameAs(keptPacked_)) bytes += kept.packed.HeldBytes();
    if (!kept.text.IsNil() && !SharesKeptSource(kept) && seen.insert(kept.text.Rep()).second)
      bytes += static_cast<std::size_t>(kept.text.Length());
  }
  return bytes;
}

Boolean Document::BesideCurrent(std::size_t index) const {
  return position_ >= 0 && (index + 1 == static_cast<std::size_t>(position_) ||
                            index == static_cast<std::size_t>(position_) + 1);
}

Boolean Document::SharesKeptSource(const Kept& kept) const {
  return !keptSource_.IsNil() && !kept.text.IsNil() && kept.text.Rep() == keptSource_.Rep();
}

void Document::Arrange() {
  for (std::size_t i = 0; i < history_.size(); ++i) {
    Kept& kept = history_[i];
    if (static_cast<Integer>(i) == position_) {
      RestKeptSource(kept);
      continue;
    }
    if (SharesKeptSource(kept)) {
      // Whole anyway: no packed copy beside it (packed again once the kept source is another).
      kept.packed = PackedText();
      kept.packAsked = false;
      continue;
    }
    if (!kept.text.IsNil() && kept.packed.Empty() && !kept.packAsked) {
      kept.packAsked = true;
      Packer().Pack(kept.id, kept.text);
    }
    if (BesideCurrent(i))
      UnpackAhead(kept);
    else if (!kept.packed.Empty())
      LetGo(std::move(kept.text));
  }
}

void Document::LetGo(Tessel&& text) {
  // Freeing a large block gives its pages back to the system, which takes a while: the
  // packer's thread does it. Small ones go here, into this thread's own blocks.
  constexpr Integer kLarge = Integer{1} << 20;
  if (packer_ && !text.IsNil() && text.Length() >= kLarge)
    packer_->Release(std::move(text));
  text = Tessel();
}

Boolean Document::RoomFor(const PackedText& packed) const {
  return HistoryBytes() + static_cast<std::size_t>(packed.Length()) <= undoBudget_;
}

void Document::UnpackAhead(Kept& kept) {
  if (!kept.text.IsNil() || kept.unpacking || !packer_ || !RoomFor(kept.packed)) return;
  kept.unpacking = true;
  packer_->Unpack(kept.id, kept.packed);
}

void Document::UnpackBeside(Integer index) {
  for (const Integer i : {index - 1, index + 1})
    if (i >= 0 && i < SnapshotCount()) UnpackAhead(history_[static_cast<std::size_t>(i)]);
}

void Document::DropWholeCopies() {
  for (std::size_t i = 0; i < history_.size(); ++i) {
    Kept& kept = history_[i];
    if (static_cast<Integer>(i) != position_ && !kept.packed.Empty() && !SharesKeptSource(kept))
      LetGo(std::move(kept.text));
  }
}

void Document::TakePacked() {
  if (TakeFinished()) Arrange();
}

Boolean Document::TakeFinished() {
  if (!packer_) return false;
  std::vector<SnapshotPacker::Packed> done = packer_->Take();
  for (SnapshotPacker::Packed& one : done) {
    for (std::size_t i = 0; i < history_.size(); ++i) {
      Kept& kept = history_[i];
      if (kept.id != one.id) continue;
      if (one.unpacked) {
        kept.unpacking = false;
        if (kept.text.IsNil() && (BesideCurrent(i) || static_cast<Integer>(i) == position_) && RoomFor(kept.packed))
          kept.text = one.text;
      } else if (kept.text.Rep() == one.text.Rep()) {
        // A text that does not pack stays whole.
        if (kept.packed.Empty()) kept.packed = std::move(one.packed);
      } else if (kept.packed.Empty()) {
        // The snapshot holds another copy of its text now: that one is packed.
        kept.packAsked = false;
      }
      break;
    }
  }
  // What was not taken in (a text unpacked for a snapshot no longer beside the current one),
  // and the handles to the texts packed.
  for (SnapshotPacker::Packed& one : done) LetGo(std::move(one.text));
  return !done.empty();
}

void Document::SettleHistory() {
  if (!packer_) return;
  packer_->Settle();
  TakeFinished();
  // What is taken in may be arranged anew (a whole copy dropped, a text that changed packed).
  Arrange();
  packer_->Settle();
  TakeFinished();
}

Boolean Document::Snapshot(const Tessel& known, const ViewPayload& view, const ParseObserverRef& progress,
                          const NodeRef& watch) {
  const Integer limit = Settings::MaxXMLUndos;
  treeIsSnapshot_ = false;
  watched_ = nullptr;
  watchedStart_ = -1;
  if (limit == 0 || !root_) {
    ++treeGeneration_;
    return false;
  }
  // A tree just parsed from a text and bound to it is written as that text: the text itself
  // is the snapshot, without a render.
  Tessel state = known;
  if (state.IsNil()) {
    FastString out;
    const Integer entry = known.IsNil() ? EntryOf(root_, watch) : -1;
    const Ref<OneEntryTable> table = entry >= 0 ? New<OneEntryTable>(entry, false) : nullptr;
    // No snapshot rather than an empty one that Undo would bring back as the document.
    if (!Render(root_, table, out, progress)) {
      ++treeGeneration_;
      return false;
    }
    state = out.GetResult();
    if (table && table->found >= 0) {
      watched_ = watch;
      watchedStart_ = table->found;
    }
  }
  // A second snapshot of one change (the relay's after the tree's own) finds the document as
  // the current snapshot holds it: no snapshot that Undo would step over.
  if (position_ >= 0 && position_ < SnapshotCount()) {
    Kept& current = history_[static_cast<std::size_t>(position_)];
    const Tessel text = !current.text.IsNil()                  ? current.text
                        : current.packed.SameAs(keptPacked_) ? KeptWhole()
                                                             : current.packed.Unpack();
    if (!text.IsNil() && text.View() == state.View()) {
      current.view = view ? view() : Tessel();
      current.text = text;
      NoteTreeIsSnapshot();
      return true;
    }
  }
  ++treeGeneration_;
  // The redo branch goes.
  if (position_ >= 0 && position_ < SnapshotCount() - 1) history_.resize(static_cast<std::size_t>(position_) + 1);
  const auto dropOldest = [this] { history_.erase(history_.begin()); };
  if (limit > 0) {
    while (SnapshotCount() >= limit + 1) dropOldest();
  } else if (!history_.empty() && !EditorAppCore::FreeMemoryKBProceed(kUndoFreeKB)) {
    dropOldest();
  }
  if (!EditorAppCore::FreeMemoryKBProceed(kUndoFreeKB)) {
    position_ = SnapshotCount() - 1;
    return false;
  }
  TakeFinished();
  history_.push_back(Kept{std::move(state), PackedText(), view ? view() : Tessel(), nextId_++});
  position_ = SnapshotCount() - 1;
  NoteTreeIsSnapshot();
  // The one that was current goes to be packed, and stays whole beside the new one.
  Arrange();
  // The snapshots together stay within the memory budget; the newest is always kept. Bytes
  // shared by several snapshots count once. Texts on their way to being packed count whole
  // until the budget is passed: then they are waited for.
  if (HistoryBytes() > undoBudget_) {
    DropWholeCopies();
    if (HistoryBytes() > undoBudget_ && packer_) {
      packer_->Settle();
      TakeFinished();
      DropWholeCopies();
    }
    // A snapshot whose bytes the kept source holds frees nothing when it goes: once the others
    // all are such, they stay (the file's state after a first change, whatever its size).
    while (SnapshotCount() > 1 && HistoryBytes() > undoBudget_ && HeldBytes(false) > 0) {
      dropOldest();
      --position_;
    }
    Arrange();
  }
  return true;
}

void Document::SetSnapshotView(Integer index, const Tessel& view) {
  if (index >= 0 && index < SnapshotCount()) history_[static_cast<std::size_t>(index)].view = view;
}

Integer Document::Position() {
  const Integer upper = SnapshotCount() - 1;
  if (position_ < -1)
    position_ = 0;
  else if (position_ > upper)
    position_ = upper;
  return position_;
}

Integer Document::UndoIndex() {
  const Integer p = Position();
  return p > 0 ? p - 1 : -1;
}

Integer Document::RedoIndex() {
  const Integer p = Position();
  return p >= 0 && p < SnapshotCount() - 1 ? p + 1 : -1;
}

// The snapshot is parsed into a fresh node; the tree changes only when it parsed.
Boolean Document::StepTo(Integer index, MarkupNodeRef& old, const ParseObserverRef& progress) {
  old = nullptr;
  if (index < 0 || index >= SnapshotCount()) return false;
  // The texts unpacked ahead are taken in, and those beside the snapshot brought back are
  // unpacked while it is parsed.
  TakeFinished();
  // A snapshot the packer is unpacking is waited for rather than unpacked a second time here
  // (a pack under way gives way to the unpack).
  if (const Kept& wanted = history_[static_cast<std::size_t>(index)]; wanted.text.IsNil() && wanted.unpacking) {
    packer_->WaitUnpacked(wanted.id);
    TakeFinished();
  }
  UnpackBeside(index);
  const Tessel text = SnapshotText(index);
  if (text.IsNil()) return false;
  VerdictRef err;
  MarkupNodeRef parsed = New<MarkupNode>();
  // The snapshot is a tree this document held: read back as that tree, whatever it holds
  // that a file may not.
  parsed->ParseWritten(text, !Settings::ViewIgnoreWhiteSpace, err, progress);
  if (err) {
    parsed->Dispose();
    return false;
  }
  Kept& kept = history_[static_cast<std::size_t>(index)];
  kept.text = text;
  position_ = index;
  old = SetRoot(parsed);
  KeepSource(text);
  // The snapshot left is packed, unless it is the text the new tree is bound to.
  Arrange();
  NoteTreeIsSnapshot();
  // Back at the saved file's state the document is no longer modified, unless a choice of
  // the format waits for the save.
  modified_ = kept.id != savedId_ || unsavedChoice_;
  return true;
}

void Document::MarkSaved() {
  // While the text is edited the snapshots are of an older tree.
  const Boolean current = !textSource_ || !sourceEdited_;
  const Integer p = Position();
  savedId_ = current && p >= 0 ? history_[static_cast<std::size_t>(p)].id : -1;
  modified_ = false;
  unsavedChoice_ = false;
}

Document::Leftovers Document::TakeLeftovers() {
  Leftovers left;
  if (packer_) packer_->Detach();
  left.packer_ = std::move(packer_);
  left.keptSource_ = std::exchange(keptSource_, Tessel());
  left.keptPacked_ = std::exchange(keptPacked_, PackedText());
  left.history_ = std::exchange(history_, {});
  ClearHistory();
  left.root_ = SetRoot(nullptr);
  return left;
}

Document::Leftovers::~Leftovers() = default;

void Document::Leftovers::PutAway() {
  if (const MarkupNodeRef root = std::move(root_)) root->Dispose();
}
