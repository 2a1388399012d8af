// Document: what one open document is, apart from any window that shows it.
//
// What the file is: the file, its stamp as read or last saved, the encoding it was read or
// last saved in, whether it starts with a byte-order mark, and its line end. What the
// document is: the tree (root), or, while a view holds it as text, that text (read through a
// DocumentTextSource the view installs); the text the tree was parsed from (the kept
// source) and whether either was edited since. Its history: the snapshots Undo and Redo walk
// and which of them the file holds.
//
// Its verbs never ask the person anything: Save answers what it needs to know (characters
// the encoding cannot hold, a file changed on disk) and writes nothing until it is told; the
// window asks and calls again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/PackedText.h"
#include "document/SnapshotPacker.h"
#include "platform/bytes/FastString.h"
#include "platform/runtime/Array.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "services/Settings.h"
#include "text/Encoding.h"
#include "xml/MarkupNode.h"
#include "xml/OffsetTable.h"
#include "xml/ParseObserver.h"
#include "xml/Verdict.h"

// The document's text while a view holds it (the source view): read through here, never
// copied on every key.
class DocumentTextSource {
 public:
  virtual ~DocumentTextSource() = default;
  // The whole text, its line ends as the view keeps them.
  virtual String Text() = 0;
  // Its length, and the part from start of length, in the view's own units.
  virtual Integer Length() = 0;
  virtual String Mid(Integer start, Integer length) = 0;
  // The text as it is now, with every line end written as lineEnd, as a save writes it: made
  // when the answer is called, on whatever thread calls it (a validation's worker); nil when
  // that work was told to stop.
  virtual std::function<Tessel()> TextWithLineEnds(const String& lineEnd) = 0;
};

class Document {
 public:
  Document() = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // ---- The file ----
  const Ref<FileRef>& File() const { return file_; }
  void SetFile(const Ref<FileRef>& file) { file_ = file; }
  // The file as it was when it was read or last saved (device, inode, size, modification
  // time to the nanosecond); all zero for a document that has no file yet.
  const FileRef::Stamp& StampRead() const { return stampRead_; }
  void SetStampRead(const FileRef::Stamp& stamp) { stampRead_ = stamp; }
  // Whether the file on disk is not the one read or last saved: another file put in its
  // place, or its size or modification time changed, later or earlier.
  Boolean ChangedOnDisk() const;
  // The encoding the document was read in or last saved in (nil: UTF-8).
  const Ref<Encoding>& FileEncoding() const { return encoding_; }
  // The person chose UTF-8: saves write it, whatever the file was read in (a choice that
  // stays unsaved until the next save).
  void ChooseUTF8();
  // Whether a save writes a byte-order mark (the Unicode forms only).
  Boolean ByteOrderMark() const { return byteOrderMark_; }
  void SetByteOrderMark(Boolean on) { byteOrderMark_ = on; }
  // The line end a save writes: 0 CR, 1 LF, 2 CR LF.
  Integer LineEndKind() const { return lineEndKind_; }
  void SetLineEndKind(Integer kind) { lineEndKind_ = kind >= 0 && kind <= 2 ? kind : 1; }
  String LineEnd() const;

  // ---- Load ----
  // What reading a file gave, before anything of the document is touched: a load that ends
  // early (the person is asked about a broken file and says no) leaves it as it was.
  struct Reading {
    Tessel text;
    Ref<Encoding> encoding;
    Boolean byteOrderMark = false;
    // Taken before the read: a change made while it reads is seen at the next save.
    FileRef::Stamp stamp;
    // The reader's complaint: a file it refused (text empty, no encoding), bytes that do
    // not decode (text nil), or bytes to repair (text the good part).
    VerdictRef error;
  };
  static Reading Read(const Ref<FileRef>& file);
  // The file becomes the document's: its stamp, encoding, byte-order mark and line end
  // (the text's own; LF for a text with none or mixed ones).
  void Load(const Ref<FileRef>& file, const Reading& read);

  // ---- The tree or the text ----
  const MarkupNodeRef& Root() const { return root_; }
  // Puts root in place; answers the tree it replaces (the caller tears it down once no view
  // shows it). Nothing is bound to a kept source.
  MarkupNodeRef SetRoot(const MarkupNodeRef& root);
  // While source is set, the document is that text (the tree, if any, is older).
  void SetTextSource(DocumentTextSource* source) { textSource_ = source; }
  // Whether the text was edited since the view took it from the tree.
  Boolean SourceEdited() const { return sourceEdited_; }
  void SetSourceEdited(Boolean edited) { sourceEdited_ = edited; }
  // The document's text as Save writes it, before line ends and encoding; false, text
  // untouched, when the tree could not be rendered.
  Boolean Text(String& text);
  String Text();
  // Whether a save would write an empty document.
  Boolean IsEmpty();
  // node rendered with the white-space setting; the whole document writes what was not
  // edited as it was read. False, out as it was, when the render failed. progress gets the
  // render's progress.
  Boolean Render(const MarkupNodeRef& node, const OffsetTableRef& positions, FastString& out,
                 const ParseObserverRef& progress = nullptr);
  // How many times the whole tree has been rendered: the costly step of a change of a large
  // document, which its snapshot and its validation share.
  Integer WholeRenders() const { return wholeRenders_; }
  // The current snapshot's text when it was taken of the tree as it is now, in the form the
  // whole tree's render takes now (the white-space setting, the indent, the line end): the
  // render without making it. Nil otherwise.
  Tessel TreeAsSnapshot();
  // Where node starts in the whole tree's render (a byte offset, as the render's position
  // table gives it); -1 when the tree does not hold it. The place noted with the current
  // snapshot when node is the one it watched and the snapshot is the tree's (TreeAsSnapshot);
  // else a render that goes only as far as node, and writes nothing kept.
  Integer RenderedStart(const NodeRef& node);
  // node indented by the source view's indent.
  Boolean NiceRender(const MarkupNodeRef& node, const OffsetTableRef& positions, FastString& out,
                     const ParseObserverRef& progress = nullptr);
  // Parses text into node with the white-space setting.
  static void Parse(const MarkupNodeRef& node, const Tessel& text, VerdictRef& err,
                    const OffsetTableRef& positions = nullptr, const ParseObserverRef& progress = nullptr);

  // ---- The kept source ----
  // Binds the tree to the text it was just parsed from: the renders of the whole document
  // then write unedited nodes as the bytes they were read from. Nil text unbinds. atRest (a
  // file just read): while the tree stays unedited and the first snapshot is that text, the
  // text is held packed, with that snapshot, once the packer has packed it (a large text
  // only); it is unpacked when it is next wanted and then stays whole.
  void KeepSource(const Tessel& text, Boolean atRest = false);
  const Tessel& KeptSource() { return KeptWhole(); }
  // Whether the kept source is held packed alone now.
  Boolean KeptSourcePacked() const { return keptSource_.IsNil() && !keptPacked_.Empty(); }
  // Whether the tree is, unedited, the text it is bound to: every change of it marks it
  // edited (NoteTreeEdited), and the mark alone answers.
  Boolean TreeIsKeptSource();
  void NoteTreeEdited();
  // The tree was disposed while the text stands for it (the source view, edited): the pages
  // the allocator keeps for the next tree go back to the system, on the packer's thread, as
  // none is made until the text is parsed again.
  void GiveBackTreePages();
  // Counts the tree's states: every change of the tree is followed by its snapshot, which
  // counts unless the tree is as the current snapshot holds it (an edit merely noted does not
  // count: the same change marks the document modified more than once); a tree put in place
  // (a snapshot brought back, a parsed text) counts. What was taken from the tree at one count
  // is of an older tree at another.
  std::uint64_t TreeGeneration() const { return treeGeneration_; }

  // ---- The declared encoding ----
  // The encoding a save writes in (nil: UTF-8): the declaration's; without one naming an
  // encoding, UTF-16 for a document read in it that keeps its byte-order mark, else UTF-8.
  // unknownName gets a declared name no converter knows.
  Ref<Encoding> SaveEncoding(String& unknownName);
  // The XML declaration, parsed on its own, from the text or the tree: the one at the very
  // start (after a byte-order mark) and nowhere else, named exactly "xml"; nil when there is
  // none. From the text, start is its first byte, from 1, and length its bytes (UTF-8).
  MarkupNodeRef Declaration(Integer& start, Integer& length);
  MarkupNodeRef Declaration();
  // Sets decl's encoding to name (UTF-8: no encoding pseudo-attribute).
  static void SetDeclaredEncoding(const MarkupNodeRef& decl, const String& name);

  // ---- Save ----
  struct SaveRequest {
    Ref<FileRef> target;
    // The encoding to write (nil: UTF-8).
    Ref<Encoding> encoding;
    // The file on disk the person agreed to write over (its stamp when asked).
    FileRef::Stamp overwrite;
    // Characters the encoding cannot hold are written as character references.
    Boolean references = false;
  };
  struct SaveOutcome {
    enum class Result { kSaved, kChangedOnDisk, kUnencodable, kRenderFailed, kOpenFailed, kFailed };
    Result result = Result::kFailed;
    // kChangedOnDisk: the file found on disk, to give back as SaveRequest::overwrite.
    FileRef::Stamp seen;
    // kUnencodable: how many characters, the first ten of them, and whether one stands
    // where a reference is not read as the character (then only UTF-8 keeps the text).
    Integer missingCount = 0;
    String missing;
    Boolean inPlaceWithoutReferences = false;
    // kOpenFailed: the error number.
    Integer openError = 0;
  };
  // Writes the document to request.target in its encoding, byte-order mark and line end
  // through the safe writer; on kSaved the target is the document's file, with its stamp.
  // Anything else wrote nothing.
  SaveOutcome Save(const SaveRequest& request);
  // The encoding's converter, with an explicit byte order for the Unicode forms; nil when
  // there is none.
  static Ref<TextEncoding> OutputEncoding(const Ref<Encoding>& enc);

  // ---- The verdict ----
  // What the whole document's verdict judges, taken now: the file while nothing is edited,
  // else the text a save would write (made later, by Judge). Judge may run on another thread.
  // The tree is rendered now, unless the current snapshot was taken of it as it is (its text
  // serves); the line ends a save writes are put in by text, on the thread that judges.
  struct VerdictInput {
    Ref<FileRef> file;
    // The file's bytes are judged (nothing is edited).
    Boolean readFile = false;
    // The text a save would write, in UTF-8 (when the file is not read).
    std::function<Tessel()> text;
    Ref<Encoding> encoding;
    // A save writes a byte-order mark.
    Boolean byteOrderMark = false;
  };
  VerdictInput ForVerdict();
  // The text input stands for, in UTF-8, and the encoding it was read in; an error when it
  // can't be read (or was stopped). Touches nothing of the document.
  static VerdictRef ReadForVerdict(const VerdictInput& input, Tessel& judged, Ref<Encoding>& encoding);
  // The verdict on input, as the command line gives it; judged gets the text judged (UTF-8),
  // parsed the tree judged (to be disposed of), positions its nodes' byte offsets. Touches
  // nothing of the document.
  static VerdictRef Judge(const VerdictInput& input, Boolean useDTD, Tessel& judged, MarkupNodeRef& parsed,
                          const OffsetTableRef& positions, const ParseObserverRef& progress);
  // Both at once.
  VerdictRef Verdict(Boolean useDTD, Tessel& judged, MarkupNodeRef& parsed, const OffsetTableRef& positions,
                     const ParseObserverRef& progress);

  // ---- History ----
  // Whether the document differs from its file (or, without one, holds anything to save).
  Boolean Modified() const { return modified_; }
  void SetModified(Boolean modified) { modified_ = modified; }
  // A choice a save writes that neither the snapshots nor the text hold (the line end, the
  // byte-order mark, the file touched) was made since the file was read or saved: the
  // document stays modified whatever the snapshot or the text, until it is saved.
  Boolean UnsavedChoice() const { return unsavedChoice_; }
  void NoteUnsavedChoice() { unsavedChoice_ = true; }
  // The view's own payload kept with a snapshot (the tree view's expansion), given back with
  // it and never read here; asked for only when a snapshot is kept.
  using ViewPayload = std::function<Tessel()>;
  // The tree as it now is becomes the newest snapshot (the redo branch goes); known: its
  // text when the caller holds it. False when no snapshot was taken. progress gets the
  // progress of the tree's render. The current snapshot is held whole, and so are the two
  // beside it (those Undo and Redo bring back next: unpacked ahead on the packer's thread
  // when they were packed); the others are held packed, unless they share their bytes with
  // the kept source. The snapshots stay within the undo budget: past it the whole copies of
  // those packed go first, then the oldest snapshots. watch: a node whose place in the text
  // the render notes on its way (the selection a switch to the source view carries).
  Boolean Snapshot(const Tessel& known = Tessel(), const ViewPayload& view = nullptr,
                   const ParseObserverRef& progress = nullptr, const NodeRef& watch = nullptr);
  void ClearHistory();
  // Clears the history and takes the first snapshot.
  void StartHistory(const Tessel& known = Tessel(), const ViewPayload& view = nullptr);
  Integer SnapshotCount() const { return static_cast<Integer>(history_.size()); }
  // Snapshot index's text (unpacked when it is held packed; nil when that fails).
  Tessel SnapshotText(Integer index) const;
  const Tessel& SnapshotView(Integer index) const { return history_[static_cast<std::size_t>(index)].view; }
  void SetSnapshotView(Integer index, const Tessel& view);
  // The bytes the snapshots hold: packed forms and whole texts, bytes shared by several once,
  // those the kept source holds (whole or packed) not at all: the document holds them anyway.
  std::size_t HistoryBytes() const;
  // The most bytes the snapshots may hold (Settings::kUndoBudgetBytes unless set).
  std::size_t UndoBudget() const { return undoBudget_; }
  void SetUndoBudget(std::size_t bytes) { undoBudget_ = bytes; }
  // Whether snapshot index is held whole (packed or not beside it).
  Boolean SnapshotWhole(Integer index) const { return !history_[static_cast<std::size_t>(index)].text.IsNil(); }
  // Waits for the snapshots on their way to being packed or unpacked and takes them in.
  void SettleHistory();
  // The current snapshot, brought within the history (-1: none).
  Integer Position();
  // The snapshot Undo or Redo brings back; -1 when there is none.
  Integer UndoIndex();
  Integer RedoIndex();
  // Brings back snapshot index as the tree: false, nothing changed, when it does not parse.
  // old gets the tree it replaces, for the caller to tear down once no view shows it.
  // Modified afterwards: whether the snapshot is not the file's, or a choice is unsaved.
  // progress gets the progress of the snapshot's parse.
  Boolean StepTo(Integer index, MarkupNodeRef& old, const ParseObserverRef& progress = nullptr);
  Boolean Undo(MarkupNodeRef& old) { return StepTo(UndoIndex(), old); }
  Boolean Redo(MarkupNodeRef& old) { return StepTo(RedoIndex(), old); }
  // The current snapshot is the file's state (none while an edited text is newer than the
  // snapshots); the document is unmodified.
  void MarkSaved();

 private:
  Ref<FileRef> file_;
  FileRef::Stamp stampRead_;
  Ref<Encoding> encoding_;
  Boolean byteOrderMark_ = false;
  Integer lineEndKind_ = 1;

  MarkupNodeRef root_;
  DocumentTextSource* textSource_ = nullptr;
  Boolean sourceEdited_ = false;
  // The text root was parsed from, and the number root is bound to it by (0: none). While it
  // is held packed, keptSource_ is nil and keptPacked_ holds it.
  Tessel keptSource_;
  std::uint32_t keptSourceNumber_ = 0;
  // The kept source was parsed keeping all its white space (the setting when it was kept).
  Boolean keptReadKeepingWhite_ = false;
  PackedText keptPacked_;
  // The kept source may be held packed once packed (see KeepSource's atRest).
  Boolean keptMayRest_ = false;
  // The kept source whole, unpacked when it was held packed.
  const Tessel& KeptWhole();
  // No kept source, whole or packed; the tree bound to none.
  void ForgetKeptSource();
  // Set by every change of the tree since KeepSource bound it.
  Boolean treeEditedSinceKept_ = true;
  std::uint64_t treeGeneration_ = 0;
  Integer wholeRenders_ = 0;
  // The current snapshot was taken of the tree as it is (or brought back as it): its text is
  // the tree's render, in the form it was taken in.
  Boolean treeIsSnapshot_ = false;
  // What shapes the whole tree's render beside the tree: the white-space setting, the
  // source view's indent and indent byte, the line end.
  struct RenderForm {
    Boolean ignoreWhiteSpace = false;
    Integer indent = 0;
    Integer indentByte = 0;
    Integer lineEndKind = 0;
    bool operator==(const RenderForm&) const = default;
  };
  RenderForm FormNow() const;
  RenderForm snapshotForm_;
  // The node the current snapshot's render watched and where it starts in that text (-1:
  // none noted).
  NodeRef watched_;
  Integer watchedStart_ = -1;
  // The current snapshot is the tree's render, as it is written now.
  void NoteTreeIsSnapshot();
  // Render without counting a whole render.
  Boolean RenderUncounted(const MarkupNodeRef& node, const OffsetTableRef& positions, FastString& out,
                          const ParseObserverRef& progress);

  Boolean modified_ = false;
  Boolean unsavedChoice_ = false;
  // One snapshot: the rendered tree, whole (sharing its bytes with the text it equals: the kept
  // source, the view's text), packed, or both; the view's payload with it and its id.
  struct Kept {
    Tessel text;
    PackedText packed;
    Tessel view;
    Integer id = 0;
    // Its text went to the packer (a text that does not shrink stays whole, asked once).
    Boolean packAsked = false;
    // Its packed form went to the packer to be unpacked ahead.
    Boolean unpacking = false;
  };
  // Holds the kept source packed, with the current snapshot, once that snapshot is packed
  // (has it packed first), while the tree is unedited and no view holds the text.
  void RestKeptSource(Kept& current);
  // Whether snapshot index is one Undo or Redo brings back next.
  Boolean BesideCurrent(std::size_t index) const;
  Boolean SharesKeptSource(const Kept& kept) const;
  // Holds each snapshot as it is wanted: has those beside the current one unpacked ahead, the
  // others but the current one packed (except those whose bytes the kept source holds anyway),
  // and drops the whole copies of those packed that are not beside the current one. The work
  // is done on the packer's thread and taken in by TakePacked.
  void Arrange();
  // Has kept unpacked ahead when it is held packed alone and the budget has room for it.
  void UnpackAhead(Kept& kept);
  Boolean RoomFor(const PackedText& packed) const;
  // Has the snapshots beside index unpacked ahead.
  void UnpackBeside(Integer index);
  // HistoryBytes, the current snapshot's own bytes left out unless withCurrent.
  std::size_t HeldBytes(Boolean withCurrent) const;
  // Drops the whole copies of the snapshots packed but the current one's (over the budget).
  void DropWholeCopies();
  // Lets a whole text go (a large one on the packer's thread); text is nil after.
  void LetGo(Tessel&& text);
  // Takes in what the packer finished: a packed form while its snapshot still holds the text
  // it was packed from, a text unpacked ahead while its snapshot is still beside the current
  // one (and within the budget); false when there was nothing.
  Boolean TakeFinished();
  // Takes in what the packer finished and arranges the snapshots again.
  void TakePacked();
  std::vector<Kept> history_;
  Integer position_ = -1;
  Integer nextId_ = 0;
  // The id of the snapshot the file holds (-1: none of them).
  Integer savedId_ = -1;
  std::size_t undoBudget_ = Settings::kUndoBudgetBytes;
  // Made at the first pack; last, so that its worker is gone before the history.
  std::unique_ptr<SnapshotPacker> packer_;
  // The packer, made when it is first wanted.
  SnapshotPacker& Packer();

 public:
  // What a document held when it closed: its tree, its snapshots, its kept source (whole and
  // packed) and its packer with what it works on. Nothing of it is the document's any more, so
  // it may be torn down on another thread: PutAway tears the tree down, and the rest goes with
  // the object.
  class Leftovers {
   public:
    Leftovers() = default;
    Leftovers(Leftovers&&) = default;
    Leftovers& operator=(Leftovers&&) = default;
    ~Leftovers();
    void PutAway();
    const MarkupNodeRef& Root() const { return root_; }

   private:
    friend class Document;
    MarkupNodeRef root_;
    std::vector<Kept> history_;
    Tessel keptSource_;
    PackedText keptPacked_;
    // Last, so that it goes first: its worker may still read a snapshot's text.
    std::unique_ptr<SnapshotPacker> packer_;
  };
  // Takes everything large out of the document (the document closes): afterwards it holds no
  // tree, no history and no kept source, and its packer has stopped calling it.
  Leftovers TakeLeftovers();
};
