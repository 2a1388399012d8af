// The markup scanner and the parser front ends: XML source text becomes a tree of
// MarkupNode and TextNode nodes under the receiver, in one forward pass over the bytes.
// Nothing is resolved or unescaped: every stored value is the source's bytes, so that the
// tree writer gives them back unchanged. The first well-formedness error ends the scan
// with a fixed message and a byte position.

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/runtime/RuntimeHost.h"
#include "platform/bytes/ByteFlags.h"
#include "xml/XMLCharClass.h"
#include "xml/XMLSourceChecker.h"
#include "xml/XMLSourceDocument.h"
#include "xml/TextNode.h"
#include "xml/XmlText.h"
#include "xml/MarkupNode.h"

namespace {

constexpr const char* kBadSource = "Bad XML source; ";
// The context named when a run-time failure inside the scan is reported to the user.
constexpr const char* kScanFailureContext = "XML_Element.ParseMainSub";
constexpr const char* kMsgTagNotClosed = "Tag didn't close.";
constexpr const char* kMsgStopped = "The reading was stopped.";
constexpr const char* kMsgCDataEndInText =
    "']]>' is not allowed in plain text sections, except to mark the end of a CDATA section.";
constexpr const char* kMsgAmpLiteral = "'&' literals aren't allowed in plain text sections.";
constexpr const char* kMsgEmptyEntity = "Empty entitys are not allowed.";
constexpr const char* kMsgBadTag = "Bad tag.";
constexpr const char* kMsgCloseOnlyName =
    "Close tags may only have the name. Not attributes or anything else.";
constexpr const char* kMsgCommentNotClosed = "Comment doesn't close.";
constexpr const char* kMsgCDataNotClosed = "CDATA doesn't close.";
constexpr const char* kMsgCDataForm = "CData sections must be formed like: <![CDATA[]]> ";
constexpr const char* kMsgMarkedNotClosed = "'<![' tag didn't close.";
constexpr const char* kMsgSubsetNotClosed = "'<!' tag had '[' but not ']'.";
constexpr const char* kMsgDeclNoData = "'<!' tag contained no data";
constexpr const char* kMsgDeclSpace = "'<!' tag had a space between the start and it's name";
constexpr const char* kMsgPINotClosed = "Invalid Processing Instruction, no end '?>'.";
constexpr const char* kMsgDataless = "Dataless Tag.";
constexpr const char* kMsgLtInTag = "Element contained '<' inside it.";
constexpr const char* kMsgCloseNotOpenTop =
    "Close-tag '&*;' doesn't have a matching Open-tag. This unmatched close-tag is not inside any elements.";
constexpr const char* kMsgCloseNotOpenInside =
    "Close-tag '&*;' doesn't have a matching Open-tag. It is inside element '&*;' .&*;";
constexpr const char* kMsgCaseHint =
    " It appears you have mixed up the case of the end tag, it should be '&*;'.";
constexpr const char* kMsgWhiteBeforeXmlDecl = "White space before the '<?xml...' tag is not allowed.";
constexpr const char* kMsgNoCloseTag = "Tag '&*;' doesn't have Close-tag.";
constexpr const char* kMsgNoName = "Tag had no name: the name must follow the '<' directly.";
// Tag content.
constexpr const char* kMsgNotQuoted = "Tag value isn't quoted.";
constexpr const char* kMsgNoCloseQuote = "No close quote.";
constexpr const char* kMsgNoEquals = "Tag attribute name didn't have an equals character following.";
constexpr const char* kMsgOneEquals =
    "Tag attributes must have only one equals character between the name and value. White space is allowed "
    "between the equals and name and value.";
constexpr const char* kMsgNoAttribName = "Tag had an attribute value, but no attribute name";
constexpr const char* kMsgXmlSpaceValue = "xml:space value must be 'default' or 'preserve'.";
constexpr const char* kMsgDuplicateAttrib = "You can't have two attributes with the same name.";
constexpr const char* kMsgNoWhiteBetween = "Unexpected character, or lack of white space between attributes.";

// Text runs up to this long are shared by the nodes that hold the same bytes; a longer one is
// copied (or, when it is a large part of the source, shares the source's bytes).
constexpr Integer kSharedTextBytes = 64;

// Constructs between two looks at the tick counter.
constexpr Integer kParseProgressStride = 45;
// Tags read between two looks at the stop request of the thread's work.
constexpr Integer kStopLookStride = 1024;

// A well-formedness error: the message and the position reported with it.
struct ScanFailure {
  Tessel message;
  Integer position;
};

[[noreturn]] void Fail(const char* message, Integer position) {
  throw ScanFailure{Tessel(message), position};
}
[[noreturn]] void Fail(const Tessel& message, Integer position) { throw ScanFailure{message, position}; }

// The searches the scanner makes, run straight on the source's bytes with the conventions
// of Tessel's searches: 1-based inclusive ranges clamped to the text, 0 for "not found".
class SourceBytes {
 public:
  SourceBytes(const char* data, Integer length) : d_(data), n_(length) {}

  Integer Length() const { return n_; }
  unsigned char At(Integer p) const { return static_cast<unsigned char>(d_[p - 1]); }
  std::string_view View(Integer start, Integer count) const {
    return std::string_view(d_ + start - 1, static_cast<std::size_t>(count));
  }

  [[gnu::always_inline]] Integer InByte(Integer from, Integer to, unsigned char c) const {
    if (!Clamp(from, to)) return 0;
    const char* r = Find(d_ + from - 1, d_ + to, c);
    return r ? static_cast<Integer>(r - d_) + 1 : 0;
  }
  [[gnu::always_inline]] Integer InStr(Integer from, Integer to, std::string_view find) const {
    if (!Clamp(from, to)) return 0;
    const std::size_t span = static_cast<std::size_t>(to - from + 1);
    if (find.size() > span) return 0;
    // The patterns are a few bytes long: finding their first byte is cheaper than setting up
    // a general substring search, above all in text that holds none.
    const char* p = d_ + from - 1;
    const char* const last = p + (span - find.size());
    while (p <= last) {
      p = Find(p, last + 1, find[0]);
      if (!p) return 0;
      if (std::memcmp(p + 1, find.data() + 1, find.size() - 1) == 0) return static_cast<Integer>(p - d_) + 1;
      ++p;
    }
    return 0;
  }
  // How many times c occurs in the range.
  Integer CountByte(Integer from, Integer to, unsigned char c) const {
    if (!Clamp(from, to)) return 0;
    Integer count = 0;
    const char* p = d_ + from - 1;
    const char* const end = d_ + to;
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(static_cast<char>(c));
    for (; p < end && d_ + n_ - p >= 16; p += 16) {
      unsigned mask = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), needle)));
      if (end - p < 16) mask &= (1u << (end - p)) - 1;
      for (; mask; mask &= mask - 1) ++count;  // few bits are set
    }
#endif
    for (; p < end; ++p) count += static_cast<unsigned char>(*p) == c;
    return count;
  }
  Boolean MidEquals(Integer start, std::string_view x) const {
    return start >= 1 && static_cast<Int64>(start) - 1 + static_cast<Int64>(x.size()) <= n_ &&
           std::memcmp(d_ + start - 1, x.data(), x.size()) == 0;
  }
  Integer InWhite(Integer from, Integer to) const {
    if (!Clamp(from, to)) return 0;
    for (Integer p = from; p <= to; ++p)
      if (IsXMLWhite(At(p))) return p;
    return 0;
  }
  Integer OutWhite(Integer from, Integer to) const {
    if (!Clamp(from, to)) return 0;
    for (Integer p = from; p <= to; ++p)
      if (!IsXMLWhite(At(p))) return p;
    return 0;
  }
  Integer OutRevWhite(Integer from, Integer to) const {
    if (!Clamp(from, to)) return 0;
    for (Integer p = to; p >= from; --p)
      if (!IsXMLWhite(At(p))) return p;
    return 0;
  }
  // The first character in the range that is in the set given by an ASCII byte table plus,
  // when nbsp is set, the no-break space (C2 A0, which must start within the range).
  Integer InSet(Integer from, Integer to, const ByteFlags& table, bool nbsp) const {
    if (!Clamp(from, to)) return 0;
    for (Integer p = from; p <= to; ++p) {
      const unsigned char c = At(p);
      if (table[c] || (nbsp && IsNoBreakSpace(p))) return p;
    }
    return 0;
  }
  // The first character in the range that is not a space, TAB or no-break space.
  Integer OutInlineWhite(Integer from, Integer to) const {
    if (!Clamp(from, to)) return 0;
    for (Integer p = from; p <= to; ++p) {
      const unsigned char c = At(p);
      if (c == ' ' || c == '\t') continue;
      if (IsNoBreakSpace(p)) {
        ++p;
        continue;
      }
      return p;
    }
    return 0;
  }

 private:
  bool Clamp(Integer& from, Integer& to) const {
    if (from < 1) from = 1;
    if (to > n_) to = n_;
    return from <= to;
  }
  bool IsNoBreakSpace(Integer p) const { return At(p) == 0xC2 && p < n_ && At(p + 1) == 0xA0; }

  // The first c in [p, end), which lies in the text; null when there is none. Markup is
  // dense: the byte sought is mostly a few bytes away, where a call to memchr costs more
  // than the search. The first bytes are compared here, sixteen at a time while they lie
  // inside the text; a longer run goes to memchr.
  [[gnu::always_inline]] const char* Find(const char* p, const char* end, unsigned char c) const {
#if defined(__SSE2__)
    const char* const textEnd = d_ + n_;
    const __m128i needle = _mm_set1_epi8(static_cast<char>(c));
    for (int block = 0; block < 4 && p < end && textEnd - p >= 16; ++block, p += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, needle)));
      if (mask) {
        const char* hit = p + __builtin_ctz(mask);
        return hit < end ? hit : nullptr;
      }
    }
#endif
    if (p >= end) return nullptr;
    return static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)));
  }

  const char* d_;
  Integer n_;
};

// The part of a text run (1-based, p..e, its first byte that is not white space f, 0 when
// there is none) that is kept where white space is not: one white byte on each side of the
// text, and leading white space that holds a line end from its first line end on. Sets s
// and e to the part's first and last bytes.
[[gnu::always_inline]] inline void TrimmedRun(const SourceBytes& bytes, Integer p, Integer f, Integer& s, Integer& e) {
  if (f > 1) {
    if (f > p) f = f - 1;
    const Integer r = bytes.OutInlineWhite(p, f - 1);
    if (r != 0) f = r;
  }
  s = f;
  Integer r = bytes.OutRevWhite(p, e);
  if (r < e) r = r + 1;
  e = r;
}

// Reference breakers: white space, "&" (and the no-break space).
constexpr ByteFlags kReferenceBreakers = kXMLWhite | ByteFlags("&");
// Keyword enders: white space, "[" (and the no-break space).
constexpr ByteFlags kKeywordEnders = kXMLWhite | ByteFlags("[");
constexpr ByteFlags kQuotes("'\"");
// The bytes that end an attribute name of the usual form: white space, "=" and quotes.
constexpr ByteFlags kNameStops = kXMLWhite | ByteFlags("='\"");

// Remembers where the next occurrence of a search string at or after some position lies,
// so that look-aheads to the end of the source are not repeated construct after construct.
class NextOccurrence {
 public:
  explicit NextOccurrence(std::string_view find) : find_(find) {}
  Integer From(const SourceBytes& bytes, Integer start) {
    // The answer for an earlier start holds for every start up to the occurrence found.
    if (from_ == 0 || start < from_ || (found_ != 0 && start > found_)) {
      from_ = start;
      found_ = bytes.InStr(start, kToEnd, find_);
    }
    return found_;
  }

 private:
  std::string_view find_;
  Integer from_ = 0;   // the start of the last search; 0 before the first
  Integer found_ = 0;  // the first occurrence at or after from_; 0 when none
};

// Names, short attribute values, short texts and indentation repeat throughout a document: each
// distinct short value is made once per parse and shared by the nodes that carry it
// (stored values never change), which saves an allocation and its memory per use. A slot
// keeps the first value that lands in it, so values that never repeat cost one hash.
// Values of up to 16 bytes are keyed by the bytes themselves, read as two words, so that a
// look-up neither calls memcmp nor touches the value's object.
class NameCache {
 public:
  // Set when a look-up makes a new value (a value seen for the first time, mostly): the
  // caller clears it and checks what is new.
  bool made = false;

  // The values looked up lie in the text that ends at textEnd.
  NameCache(Integer form, std::size_t maxCached, const char* textEnd)
      : form_(form), maxCached_(maxCached), textEnd_(textEnd), slots_(kSlots) {}

  // Inlined: a parse makes several look-ups per tag.
  [[gnu::always_inline]] Tessel Get(std::string_view bytes) {
    const std::size_t n = bytes.size();
    if (n > 16 || n > maxCached_) return GetLong(bytes);
    std::uint64_t a, b;
    Words(bytes, &a, &b);
    Slot& slot = slots_[Index(a, b, n)];
    if (slot.a == a && slot.b == b && slot.length == n) return slot.value;
    return Miss(slot, a, b, bytes);
  }

 private:
  static constexpr int kSlotBits = 10;
  static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;

  struct Slot {
    std::uint64_t a = 0, b = 0;            // the bytes (up to 16), or a hash of them
    std::size_t length = ~std::size_t{0};  // no value yet
    Tessel value;
  };

  static std::size_t Index(std::uint64_t a, std::uint64_t b, std::size_t n) {
    return static_cast<std::size_t>(((a ^ (b * 0xC2B2AE3D27D4EB4Full) ^ n) * 0x9E3779B97F4A7C15ull) >>
                                    (64 - kSlotBits));
  }

  Tessel GetLong(std::string_view bytes) {
    if (bytes.size() > maxCached_) return Make(bytes);
    const std::uint64_t h = Hash(bytes);
    Slot& slot = slots_[Index(h, 0, bytes.size())];
    if (slot.a == h && slot.b == 0 && slot.length == bytes.size() && slot.value.View() == bytes)
      return slot.value;
    return Miss(slot, h, 0, bytes);
  }

  [[gnu::always_inline]] Tessel Miss(Slot& slot, std::uint64_t a, std::uint64_t b, std::string_view bytes) {
    if (slot.value.IsNil()) {
      slot.a = a;
      slot.b = b;
      slot.length = bytes.size();
      slot.value = Make(bytes);
      return slot.value;
    }
    return Make(bytes);
  }

  // The bytes as two little-endian words padded with zeros.
  [[gnu::always_inline]] void Words(std::string_view bytes, std::uint64_t* a, std::uint64_t* b) const {
    const std::size_t n = bytes.size();
    if constexpr (std::endian::native == std::endian::little) {
      if (textEnd_ - bytes.data() >= 16) {
        // Whole loads inside the text, the bytes past the value masked off.
        std::memcpy(a, bytes.data(), 8);
        std::memcpy(b, bytes.data() + 8, 8);
        if (n < 8) {
          *a &= (std::uint64_t{1} << (8 * n)) - 1;
          *b = 0;
        } else if (n < 16) {
          *b &= (std::uint64_t{1} << (8 * (n - 8))) - 1;
        }
        return;
      }
    }
    char buffer[16] = {};
    std::memcpy(buffer, bytes.data(), n);
    std::memcpy(a, buffer, 8);
    std::memcpy(b, buffer + 8, 8);
  }

  // Eight bytes at a time: the values are short and hashed once per use.
  static std::uint64_t Hash(std::string_view bytes) {
    std::uint64_t h = bytes.size() * 0x9E3779B97F4A7C15ull;
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    for (; n >= 8; p += 8, n -= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      h = (h ^ word) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 32;
    }
    if (n > 0) {
      // The tail through whole loads (bytes assembled on the stack would stall the load).
      std::uint64_t word;
      if (n >= 4) {
        std::uint32_t head, tail;
        std::memcpy(&head, p, 4);
        std::memcpy(&tail, p + n - 4, 4);
        word = (static_cast<std::uint64_t>(head) << 32) | tail;
      } else {
        word = static_cast<unsigned char>(p[0]) |
               static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
               static_cast<std::uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16;
      }
      h = (h ^ word) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 32;
    }
    return h;
  }

  [[gnu::always_inline]] Tessel Make(std::string_view bytes) {
    made = true;
    Tessel t(bytes);
    if (form_ != 0) t.SetUTF(form_);
    return t;
  }

  Integer form_;
  std::size_t maxCached_;
  const char* textEnd_;
  std::vector<Slot> slots_;
};

}  // namespace

// One run of the markup scanner over a source, filling the receiver.
class XMLMarkupScanner {
 public:
  // checker: where the constraints the scan lets pass are noted; nil for a checker of the
  // scanner's own, whose note goes to a receiver that is an XMLSourceDocument.
  // written: the source is a tree this program wrote (an undo snapshot), read back as the
  // tree it was; see MarkupNode::ParseWritten.
  XMLMarkupScanner(MarkupNode& receiver, const Tessel& source, Boolean keepWhite, Array<Integer>& positions,
                   const ParseObserverRef& callBack, Boolean dummy, XMLSourceChecker* checker = nullptr,
                   Boolean written = false)
      : receiver_(receiver),
        source_(source.IsNil() ? Tessel::New() : source),
        bytes_(source_.Data(), source_.Length()),
        keepWhite_(keepWhite),
        positions_(positions),
        callBack_(callBack),
        dummy_(dummy),
        names_(source_.UTF(), 48, source_.Data() + source_.Length()),
        values_(source_.UTF(), 16, source_.Data() + source_.Length()),
        texts_(source_.UTF(), kSharedTextBytes, source_.Data() + source_.Length()),
        nested_(checker != nullptr),
        written_(written),
        checking_(checker != nullptr || DownCast<XMLSourceDocument>(&receiver) != nullptr) {
    if (!checker && checking_) {
      ownChecker_ = std::make_unique<XMLSourceChecker>(source_.Data(), source_.Length());
      checker = ownChecker_.get();
    }
    check_ = checker;
  }

  VerdictRef Run() {
    try {
      SetUp();
      MainLoop();
      return Finish();
    } catch (const ScanFailure& failure) {
      LinkPending();
      DropDetached();
      VerdictRef e = receiver_.ParseErrorHandler(failure.message, failure.position);
      if (e) e->SetLineAndColumn(source_.View());
      return e;
    } catch (const RuntimeException& e) {
      XmlText::XMLMsgException(e, kScanFailureContext);
      return Stopped(String("an unexpected ") + e.KindName() + " exception");
    } catch (const std::bad_alloc& e) {
      XmlText::XMLMsgException(e, kScanFailureContext);
      return Stopped("a lack of memory");
    }
  }

 private:
  // A run-time failure inside the scan ends it like a well-formedness error: the caller
  // gets an error instead of a half-built tree.
  VerdictRef Stopped(const String& cause) {
    try {
      LinkPending();
      DropDetached();
      return receiver_.ParseErrorHandlerStr("the reading stopped on " + cause + ".", L_ > 0 ? L_ - 1 : 0);
    } catch (...) {
      auto e = New<Verdict>(L_ > 0 ? L_ - 1 : 0,
                                      String(kBadSource) + "the reading stopped on " + cause + ".");
      return e;
    }
  }

  void SetUp() {
    receiver_.DeleteProgeny();
    receiver_.Initialise(Tessel::New(), false);
    receiver_.ClearSpan();
    recording_ = !(positions_.Count() == 1 && positions_[0] == 0);
    if (recording_) {
      positions_.Clear();
      // Room for a node per 8 bytes of source, taken at once: the appends then fill the table's
      // fresh memory a page at a time as the scan goes, where the doubling of a large table
      // would copy it whole, onto pages all new, in one step.
      positions_.Reserve(bytes_.Length() / 8 + 1);
    }
    current_ = &receiver_;
    keepMode_ = keepWhite_;
    if (callBack_) deadline_ = Ticks() + 0.75 * callBack_->TicksPerUpdate;
  }

  void MainLoop() {
    const Integer n = bytes_.Length();
    Integer p = 1;
    while (p <= n) {
      Integer L = bytes_.InByte(p, n, '<');
      const bool last = L == 0;
      if (last) L = n + 1;
      L_ = L;
      if (p < L) TextRun(p, L - 1);
      if (last) break;
      G_ = bytes_.InByte(L + 1, n, '>');
      if (G_ == 0) Fail(kMsgTagNotClosed, L - 1);
      p_ = G_ + 1;
      Integer reported = L + 1;
      const unsigned char c1 = bytes_.At(L + 1);
      if (c1 == '/') {
        EndTag();
        reported = L + 2;
      } else if (c1 == '!') {
        if (bytes_.At(L + 2) == '-' && bytes_.At(L + 3) == '-') {
          Comment();
        } else if (bytes_.At(L + 2) == '[') {
          if (bytes_.MidEquals(L + 3, "CDATA["))
            CData();
          else
            MarkedSection();
        } else {
          Declaration();
        }
      } else {
        StartTagOrPI(c1 == '?');
      }
      p = p_;
      Progress(reported);
    }
  }

  // The nodes below the receiver are plain MarkupNode objects made by the scan, and an open
  // one is never an empty-element tag, so their hooks for a new child would do nothing: nodes
  // are linked to them directly. The receiver, which may be of a subclass, is filled through
  // its own operations.
  // trimmed: the text is the bytes trimmed as TrimmedRun trims them (else all of them). A
  // text node notes no offsets: it stands where its neighbours leave room (TextReadAt).
  [[gnu::always_inline]] void AddText(Tessel text, bool trimmed = false) {
    if (current_ == &receiver_) {
      if (TextNodeRef node = receiver_.NewTextChild(text)) node->SetReadTrimmed(trimmed);
      return;
    }
    if (::IsEmpty(text)) return;
    TextNodeRef node = New<TextNode>();
    node->Text = std::move(text);
    node->SetReadTrimmed(trimmed);
    Link(node);
  }

  // A node below the receiver waits in pending_ until its parent's end tag, which gives the
  // parent's Child array its final size in one allocation.
  void Link(const NodeRef& node) {
    node->Parent = NodeRef(current_);
    pending_.push_back(node);
  }

  // Moves the children waiting from index from on into element's Child.
  void TakePending(MarkupNode& element, std::size_t from) {
    const std::size_t count = pending_.size() - from;
    if (count == 0) return;
    element.Child.Reserve(element.Child.Count() + static_cast<Integer>(count));
    for (std::size_t i = from; i < pending_.size(); ++i) element.Child.Append(std::move(pending_[i]));
    pending_.resize(from);
  }

  // The scan stopped: every open element takes the children read so far, so that the tree
  // is what it would be had they been linked one by one.
  void LinkPending() {
    for (std::size_t i = open_.size(); i-- > 0;)
      if (open_[i]) TakePending(*open_[i], pendingFrom_[i]);
  }

  void Record(Integer position) {
    if (recording_) positions_.Append(position);
  }

  void Progress(Integer reported) {
    ++counter_;
    // Work told to stop (a validation job's, whose document is closed) ends its parse here.
    if (counter_ % kStopLookStride == 0 && WorkStopRequested()) Fail(kMsgStopped, reported - 1);
    if (!callBack_ || counter_ % kParseProgressStride != 0) return;
    if (Ticks() > deadline_) {
      callBack_->SendParseProgress(reported, bytes_.Length(), Tessel::New());
      deadline_ = Ticks() + static_cast<double>(callBack_->TicksPerUpdate);
    }
  }

  // The bytes p..e before a "<" (or the end).
  void TextRun(Integer p, Integer e) {
    Integer f = bytes_.OutWhite(p, e);
    if (f == 0 && current_ == &receiver_ && !receiver_.IsParent()) leadingWhite_ = true;
    if (f == 0 && !keepMode_) {
      // White space dropped: an element holding nothing else still isn't empty, and a
      // standalone document's element content holds it all the same.
      whiteIn_ = current_;
      if (checking_ && check_->Standalone() && current_ != &receiver_ &&
          (droppedWhiteIn_.empty() || droppedWhiteIn_.back() != current_))
        droppedWhiteIn_.push_back(current_);
      return;
    }
    Integer s = p;
    if (!keepMode_) TrimmedRun(bytes_, p, f, s, e);
    const Integer cdataEnd = bytes_.InStr(s, e, "]]>");
    if (cdataEnd > 0) Fail(kMsgCDataEndInText, cdataEnd - 2);
    if (checking_) check_->Text(s, e);
    Record(s);
    const std::string_view run = bytes_.View(s, e - s + 1);
    AddText(f == 0                                                     ? values_.Get(run)
            : run.size() <= static_cast<std::size_t>(kSharedTextBytes) ? texts_.Get(run)
                                                                       : source_.Mid(s, e - s + 1),
            !keepMode_);
    // Every "&" must open a reference: "&", bytes without white space or "&", ";".
    Integer a = s;
    for (;;) {
      const Integer amp = bytes_.InByte(a, e, '&');
      if (amp == 0) break;
      const Integer semi = bytes_.InByte(amp, e, ';');
      if (semi == 0 || bytes_.InSet(amp + 1, semi, kReferenceBreakers, true) > 0)
        Fail(kMsgAmpLiteral, amp - 1);
      if (semi == amp + 1) Fail(kMsgEmptyEntity, amp - 1);
      if (checking_) {
        check_->Reference(amp, semi, false);
        if (bytes_.At(amp + 1) != '#' && (referenceIn_.empty() || referenceIn_.back() != current_) &&
            !XMLCharClass::IsPredefinedEntity(bytes_.View(amp + 1, semi - amp - 1)))
          referenceIn_.push_back(current_);
      }
      a = semi + 1;
    }
  }

  void Comment() {
    const Integer L = L_;
    const Integer d = bytes_.InStr(L + 4, kToEnd, "-->");
    if (d == 0) Fail(kMsgCommentNotClosed, L - 1);
    p_ = d + 3;
    if (checking_) check_->Comment(L, d);
    Record(L);
    AddText(source_.Mid(L, d + 3 - L));
  }

  void CData() {
    const Integer L = L_;
    const Integer d = bytes_.InStr(L + 4, kToEnd, "]]>");
    if (d == 0) Fail(kMsgCDataNotClosed, L - 1);
    p_ = d + 3;
    if (checking_) check_->CData(L, d);
    Record(L);
    AddText(source_.Mid(L, d + 3 - L));
  }

  void MarkedSection() {
    const Integer L = L_;
    const Integer k = bytes_.OutWhite(L + 3, kToEnd);
    const Integer e = k == 0 ? 0 : bytes_.InSet(k + 1, kToEnd, kKeywordEnders, true);
    Record(k);
    FastString nameBuffer;
    nameBuffer.AppendData("![");
    if (e > k) nameBuffer.AppendData(bytes_.View(k, e - k));
    nameBuffer.AppendByte('[');
    const Tessel name = nameBuffer.GetResult(source_);
    if (name.Equals("![CDATA[")) Fail(kMsgCDataForm, L - 1);
    if (k == 0 || e == 0) Fail(kMsgMarkedNotClosed, L - 1);
    const Integer b = bytes_.At(e) == '[' ? e : nextOpenBracket_.From(bytes_, e);
    if (b == 0) Fail(kMsgMarkedNotClosed, L - 1);
    // The matching "]]>", nested sections counted.
    Integer depth = 1;
    Integer s = b;
    Integer c = 0;
    do {
      if (c < s) c = nextSectionEnd_.From(bytes_, s);
      if (c == 0) Fail(kMsgMarkedNotClosed, L - 1);
      const Integer o = bytes_.InStr(s, c - 1, "<![");
      if (o > 0) {
        ++depth;
        s = o + 3;
      } else {
        --depth;
        s = c + 3;
      }
    } while (depth > 0);
    MarkupNodeRef node = New<MarkupNode>();
    node->Initialise(name, true);
    node->UnParsedDataSet(source_.Mid(b + 1, c - 1 - b));
    p_ = c + 3;
    Attach(node, false, keepMode_, keepMode_);
  }

  void Declaration() {
    const Integer L = L_;
    Integer G = G_;
    Integer w = bytes_.InWhite(L + 1, kToEnd);
    if (w == 0 || w > G) {
      w = G;
    } else if (bytes_.View(L + 1, w - L - 1) == "!DOCTYPE") {
      G = DocTypeEnd(w);
      if (G > 0 && checking_) check_->DocType(w, G);
    } else {
      // An internal subset: the declaration ends at the first ">" after the first "]"
      // after a "[" that comes before the first ">".
      const Integer br = bytes_.InByte(w, G - 1, '[');
      if (br > 0) {
        const Integer x = bytes_.InByte(br, kToEnd, ']');
        if (x == 0) Fail(kMsgSubsetNotClosed, br - 1);
        G = bytes_.InByte(x, kToEnd, '>');
      }
    }
    if (G == 0) Fail(kMsgMarkedNotClosed, L - 1);
    if (G == L + 2) Fail(kMsgDeclNoData, L - 1);
    if (w == L + 2) Fail(kMsgDeclSpace, L - 1);
    p_ = G + 1;
    Record(L);
    MarkupNodeRef node = New<MarkupNode>();
    node->Initialise(names_.Get(bytes_.View(L + 1, w - L - 1)), true);
    node->UnParsedDataSet(source_.Mid(w + 1, G - 1 - w));
    Attach(node, false, keepMode_, keepMode_);
  }

  // The ">" that ends a document type declaration whose keyword ends at w: quoted literals
  // are passed over, and an internal subset ends at the "]" that closes it, not at one
  // inside a literal, a comment or a processing instruction. 0 when there is none.
  Integer DocTypeEnd(Integer w) {
    const Integer n = bytes_.Length();
    Integer i = w;
    while (i <= n) {
      const unsigned char c = bytes_.At(i);
      if (c == '"' || c == '\'') {
        const Integer close = bytes_.InByte(i + 1, n, c);
        if (close == 0) return 0;
        i = close + 1;
      } else if (c == '>') {
        return i;
      } else if (c == '[') {
        const Integer x = SubsetEnd(i);
        if (x == 0) Fail(kMsgSubsetNotClosed, i - 1);
        return bytes_.InByte(x, n, '>');
      } else {
        ++i;
      }
    }
    return 0;
  }

  Integer SubsetEnd(Integer open) {
    const Integer n = bytes_.Length();
    Integer i = open + 1;
    while (i <= n) {
      const unsigned char c = bytes_.At(i);
      if (c == ']') return i;
      if (c == '"' || c == '\'') {
        const Integer close = bytes_.InByte(i + 1, n, c);
        if (close == 0) return 0;
        i = close + 1;
      } else if (c == '<' && bytes_.MidEquals(i, "<!--")) {
        const Integer close = bytes_.InStr(i + 4, n, "-->");
        if (close == 0) return 0;
        i = close + 3;
      } else if (c == '<' && bytes_.MidEquals(i, "<?")) {
        const Integer close = bytes_.InStr(i + 2, n, "?>");
        if (close == 0) return 0;
        i = close + 2;
      } else {
        ++i;
      }
    }
    return 0;
  }

  [[gnu::always_inline]] void StartTagOrPI(bool isPI) {
    while (!StartTagOrPIUpTo(isPI)) {
      // A ">" inside a quoted value: the tag is read again up to its real end.
      if (recording_) positions_.Pop();
      namesTag_ = 0;  // the names filed belong to the node given up
      G_ = tagEndsAt_;
      p_ = G_ + 1;
    }
  }

  // The tag in hand, up to the ">" at G_; false when it ends later (at tagEndsAt_).
  [[gnu::always_inline]] bool StartTagOrPIUpTo(bool isPI) {
    const Integer L = L_;
    Integer G = G_;
    const bool empty = bytes_.At(G - 1) == '/';
    if (empty) G = G - 1;
    if (isPI) {
      if (bytes_.At(G - 1) == '?') {
        G = G - 1;
      } else {
        const Integer q = bytes_.InStr(L + 2, kToEnd, "?>");
        if (q == 0) Fail(kMsgPINotClosed, L - 1);
        p_ = q + 2;
        G = q;
      }
    }
    if (G <= L + (isPI ? 2 : 1)) Fail(kMsgDataless, L - 1);
    if (!isPI) {
      // The search for "<" checks the characters and references it passes.
      const Integer f = checking_ ? check_->TagBytes(L + 1, G - 1) : bytes_.InByte(L + 1, G - 1, '<');
      if (f > 0) Fail(kMsgLtInTag, f - 1);
    } else {
      // The XML declaration stands first (after a byte-order mark, if one was kept).
      const bool first = !nested_ && (L == 1 || (L == 4 && bytes_.MidEquals(1, "\xEF\xBB\xBF")));
      if (checking_) check_->ProcessingInstruction(L, G, first);
    }
    Record(L);
    const Boolean pushMode = keepMode_;
    Boolean contentKeep = keepMode_;
    MarkupNodeRef node = TagContent(L, G, isPI, empty, contentKeep);
    if (!node) return false;
    Attach(node, !isPI && !empty, pushMode, contentKeep);
    return true;
  }

  // The content of a start tag or processing instruction, bytes L + 1 .. G - 1: the name,
  // then attributes as name and quoted value. A processing instruction whose data is not
  // in that form keeps it raw, as one attribute named by the data with an empty value. Nil
  // when the tag ends after G (a ">" inside a quoted value): see tagEndsAt_.
  MarkupNodeRef TagContent(Integer L, Integer G, bool isPI, bool empty, Boolean& contentKeep) {
    const Integer cs = L + 1;
    const Integer ce = G - 1;
    MarkupNodeRef node = New<MarkupNode>();
    const Integer w = bytes_.InWhite(cs, ce);
    // A name (a processing instruction's target) must follow "<" ("<?") directly.
    if (w == cs + (isPI ? 1 : 0)) Fail(kMsgNoName, L - 1);
    // What MarkupNode::Initialise does, for the plain MarkupNode made here.
    names_.made = false;
    node->Text = names_.Get(bytes_.View(cs, (w == 0 ? ce + 1 : w) - cs));
    if (names_.made && !isPI && checking_) check_->Name(cs, (w == 0 ? ce + 1 : w) - 1);
    node->IsEmpty = isPI || empty;
    if (w == 0) return node;
    const Integer first = bytes_.OutWhite(w + 1, ce);
    Integer n = first == 0 ? w : first - 1;
    ReserveAttributes(*node, w, ce);
    bool raw = false;
    // A processing instruction reports none of the attribute errors: its data stays raw.
    auto problem = [&](const char* message, Integer position) {
      if (!isPI) Fail(message, position);
      node->UnParsedDataSet(source_.Mid(w + 1, ce - w));
      raw = true;
    };
    for (;;) {
      Integer a, q, cq, len;
      Attribute simple;
      const int form = SimpleAttribute(n + 1, ce, &simple);
      if (form == 0) break;
      if (form > 0) {
        a = simple.a;
        q = simple.q;
        cq = simple.cq;
        n = simple.next;
        len = q - 1 - a;
      } else {
        a = bytes_.OutWhite(n + 1, ce);
        q = bytes_.InSet(a, ce, kQuotes, false);
        if (q == 0) {
          problem(kMsgNotQuoted, L - 1);
          break;
        }
        cq = bytes_.InByte(q + 1, ce, bytes_.At(q));
        if (cq == 0 && !isPI) {
          // A ">" inside a quoted value (legal there) ended the tag too soon: it ends at the
          // first ">" after the value's closing quote.
          const Integer close = bytes_.InByte(q + 1, kToEnd, bytes_.At(q));
          const Integer gt = close == 0 ? 0 : bytes_.InByte(close + 1, kToEnd, '>');
          if (gt > 0) {
            tagEndsAt_ = gt;
            return nullptr;
          }
        }
        if (cq == 0) {
          problem(kMsgNoCloseQuote, q - 1);
          break;
        }
        n = bytes_.InWhite(cq + 1, ce);
        const Integer eq = bytes_.InByte(a, q, '=');
        if (eq == 0) {
          problem(kMsgNoEquals, a + 1);
          break;
        }
        if (eq < q - 1 && bytes_.OutWhite(eq + 1, q - 1) > 0) {
          problem(kMsgOneEquals, a + 1);
          break;
        }
        const Integer nw = bytes_.InWhite(a, eq - 1);
        if (nw == 0) {
          len = eq - a;
          if (len <= 0) {
            problem(kMsgNoAttribName, eq - 2);
            break;
          }
        } else {
          if (bytes_.OutWhite(nw, eq - 1) > 0) {
            problem(kMsgOneEquals, a + 1);
            break;
          }
          len = nw - a;
        }
      }
      const std::string_view attribName = bytes_.View(a, len);
      Tessel value = values_.Get(bytes_.View(q + 1, cq - 1 - q));
      if (!keepWhite_ && attribName == "xml:space") {
        const std::string_view v = value.View();
        if (v == "default" || v == "preserve") {
          contentKeep = v == "preserve";
        } else if (!written_) {
          problem(kMsgXmlSpaceValue, a - 1);
          break;
        }
      }
      names_.made = false;
      Tessel name = names_.Get(attribName);
      if (names_.made && !isPI && checking_) check_->Name(a, a + len - 1);
      if (IsDuplicate(*node, name)) {
        problem(kMsgDuplicateAttrib, a - 1);
        break;
      }
      node->AttribAppend(std::move(name), std::move(value));
      if (cq < ce && !IsXMLWhite(bytes_.At(cq + 1))) {
        problem(kMsgNoWhiteBetween, cq);
        break;
      }
      if (n == 0) break;
    }
    // A single attribute with an empty value is how raw data is held; such a processing
    // instruction is kept raw, so that it is written back as it was read.
    if (isPI && !raw && node->AttribNames().Count() == 1 && IsEmpty(node->AttribVals()[0]))
      node->UnParsedDataSet(source_.Mid(w + 1, ce - w));
    return node;
  }

  // Room for as many attributes as the tag has "=" bytes, so that the two arrays are
  // allocated once per tag.
  void ReserveAttributes(MarkupNode& node, Integer from, Integer to) {
    const Integer equals = bytes_.CountByte(from, to, '=');
    attributesReserved_ = equals;
    node.attribs_.Reserve(2 * equals);
  }

  // Where an attribute starts (a), its opening and closing quotes (q, cq), and the white byte
  // after it (0 at the end of the tag).
  struct Attribute {
    Integer a = 0, q = 0, cq = 0, next = 0;
  };

  // The usual form of an attribute, looked for from position from up to ce: white space, a
  // name without white space, quotes or "=", then "=", a quoted value, and white space or the
  // end of the tag. Answers 1 with the attribute (the general scan finds the same), 0 when only
  // white space is left, -1 for any other form (the general scan takes it).
  int SimpleAttribute(Integer from, Integer ce, Attribute* out) const {
    Integer p = from;
    while (p <= ce && IsXMLWhite(bytes_.At(p))) ++p;
    if (p > ce) return 0;
    const Integer a = p;
    while (p <= ce && !kNameStops[bytes_.At(p)]) ++p;
    if (p == a || p >= ce || bytes_.At(p) != '=') return -1;
    const Integer q = p + 1;
    const unsigned char quote = bytes_.At(q);
    if (quote != '"' && quote != '\'') return -1;
    const Integer cq = bytes_.InByte(q + 1, ce, quote);
    if (cq == 0 || (cq < ce && !IsXMLWhite(bytes_.At(cq + 1)))) return -1;
    *out = Attribute{a, q, cq, cq < ce ? cq + 1 : 0};
    return 1;
  }

  // The node (the tag in hand) has an attribute of that name. Names of one parse share their
  // objects, so most comparisons of the few attributes of a tag stop at the identity; a tag
  // with many attributes is checked through a set of its names, so that the check stays
  // linear in their count.
  bool IsDuplicate(const MarkupNode& node, const Tessel& name) {
    constexpr Integer kCompared = 8;
    if (node.AttribNames().Count() < kCompared) {
      for (const Tessel& other : node.AttribNames())
        if (other.SameObject(name) || other.View() == name.View()) return true;
      return false;
    }
    if (namesTag_ != L_) {
      namesTag_ = L_;
      // Twice as many slots as the tag can have attributes (its "=" bytes), a power of two.
      std::size_t slots = 16;
      while (slots < 2 * static_cast<std::size_t>(attributesReserved_ + 1)) slots *= 2;
      nameSlots_.assign(slots, NameSlot{});
      for (Integer i = 0; i < node.AttribNames().Count(); ++i) AddName(node, node.AttribNames()[i].View(), i);
    }
    return AddName(node, name.View(), node.AttribNames().Count());
  }

  // Files the name of attribute index in the table of the tag's names (open addressing);
  // true when an attribute of that name is there already.
  bool AddName(const MarkupNode& node, std::string_view name, Integer index) {
    const std::size_t hash = std::hash<std::string_view>()(name);
    const auto key = static_cast<std::uint32_t>(hash >> 32) | 1u;
    const std::size_t mask = nameSlots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      NameSlot& slot = nameSlots_[i];
      if (slot.key == 0) {
        slot = NameSlot{key, static_cast<std::uint32_t>(index)};
        return false;
      }
      if (slot.key == key && node.AttribNames()[static_cast<Integer>(slot.index)].View() == name) return true;
    }
  }

  void Attach(const MarkupNodeRef& node, bool opens, Boolean pushMode, Boolean contentKeep) {
    // The construct runs from its "<" up to where the scan goes on; an open element's end
    // is set when its end tag is read.
    node->Span.Set(L_ - 1, p_ - 1);
    if (leadingWhite_ && !written_ && current_ == &receiver_ && node->IsPI() && node->Text.Equals("?xml") &&
        !receiver_.IsNonWhiteSpaceParent())
      Fail(kMsgWhiteBeforeXmlDecl, L_ - 1);
    if (!dummy_) {
      if (current_ == &receiver_)
        receiver_.AppendAsMyChild(node);
      else
        Link(node);
    }
    if (!opens) return;
    current_ = node.Get();
    pendingFrom_.push_back(pending_.size());  // first: open_ is never longer
    open_.push_back(node);
    tagStarts_.push_back(L_ + 1);
    if (!keepWhite_) modes_.push_back(pushMode);
    keepMode_ = contentKeep;
  }

  void EndTag() {
    const Integer L = L_;
    const Integer G = G_;
    // The usual end tag holds just the open element's name, which has neither white space nor
    // "<": the checks below would all pass.
    if (!open_.empty() && bytes_.At(G - 1) != '/') {
      const std::string_view open = open_.back()->Text.View();
      if (static_cast<Integer>(open.size()) == G - L - 2 && bytes_.MidEquals(L + 2, open)) {
        CloseTop();
        return;
      }
    }
    if (bytes_.At(G - 1) == '/') Fail(kMsgBadTag, L - 1);
    const Integer w = bytes_.InWhite(L + 2, G);
    if (w > 0 && bytes_.OutWhite(w + 1, G - 1) > 0) Fail(kMsgCloseOnlyName, L);
    const Integer f = bytes_.InByte(L + 2, G - 1, '<');
    if (f > 0) Fail(kMsgLtInTag, f - 1);
    const std::string_view name = bytes_.View(L + 2, (w > 0 ? w : G) - (L + 2));
    if (!open_.empty() && open_.back()->Text.View() == name) {
      CloseTop();
      return;
    }
    const Tessel nameText = source_.Mid(L + 2, static_cast<Integer>(name.size()));
    if (open_.empty()) Fail(XmlText::XMLMsg(kMsgCloseNotOpenTop, nameText), L - 1);
    const MarkupNodeRef& top = open_.back();
    const Tessel hint =
        top->Text.Equals(nameText, true) ? XmlText::XMLMsg(kMsgCaseHint, top->Text) : Tessel::New();
    Fail(XmlText::XMLMsg(kMsgCloseNotOpenInside, nameText, top->Name(), hint), L - 1);
  }

  void CloseTop() {
    TakePending(*open_.back(), pendingFrom_.back());
    MarkupNodeRef closed = std::move(open_.back());
    closed->Span.Set(closed->Span.Start(), G_);
    if (whiteIn_ == closed.Get() && !closed->IsParent() && !dummy_) whiteOnly_.push_back(closed.Get());
    open_.pop_back();
    pendingFrom_.pop_back();
    tagStarts_.pop_back();
    if (!keepWhite_) {
      keepMode_ = modes_.back();
      modes_.pop_back();
    }
    current_ = open_.empty() ? &receiver_ : open_.back().Get();
    if (dummy_) closed->Dispose();
  }

  VerdictRef Finish() {
    if (!open_.empty()) {
      Fail(XmlText::XMLMsg(kMsgNoCloseTag, open_.back()->Text), tagStarts_.back() - 2);
    }
    if (!nested_) {
      if (auto* document = DownCast<XMLSourceDocument>(&receiver_)) {
        document->Violation = check_->Message();
        document->ViolationPos = check_->Position();
        if (document->ViolationPos >= 0)
          Verdict::LineAndColumnOf(source_.View(), document->ViolationPos,
                                             document->ViolationLine, document->ViolationColumn);
        document->UnseenContent =
            std::unordered_set<const MarkupNode*>(whiteOnly_.begin(), whiteOnly_.end());
        document->UnseenContent.insert(referenceIn_.begin(), referenceIn_.end());
        document->DroppedWhite =
            std::unordered_set<const MarkupNode*>(droppedWhiteIn_.begin(), droppedWhiteIn_.end());
      }
    }
    receiver_.Text = Tessel::New();
    receiver_.Span.Set(0, bytes_.Length());
    receiver_.XMLStructureAnalyse(true);
    return VerdictRef();
  }

  // Elements built in dummy mode belong to no tree: tear them down with the scan.
  void DropDetached() {
    if (!dummy_) return;
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) (*it)->Dispose();
    open_.clear();
  }

  MarkupNode& receiver_;
  Tessel source_;
  SourceBytes bytes_;
  const Boolean keepWhite_;
  Array<Integer>& positions_;
  ParseObserverRef callBack_;
  const Boolean dummy_;
  NameCache names_;
  NameCache values_;
  // Text runs (not white space only) of up to kSharedTextBytes: the words of inline markup,
  // table cells, list items.
  NameCache texts_;
  const bool nested_;
  const bool written_;
  // The constraints the scan lets pass are checked: the tree is parsed for a verdict (its
  // document node keeps the first break), or is an entity's replacement text. The editor's
  // parses skip the checks.
  const bool checking_;
  std::unique_ptr<XMLSourceChecker> ownChecker_;
  XMLSourceChecker* check_ = nullptr;
  // The attribute names of the tag that starts at namesTag_, once it has many.
  Integer namesTag_ = 0;
  // Where the tag in hand really ends, when a ">" inside a quoted value came first.
  Integer tagEndsAt_ = 0;
  // The element in which white space was last dropped, and the elements that held nothing
  // else.
  const MarkupNode* whiteIn_ = nullptr;
  std::vector<const MarkupNode*> whiteOnly_;
  // In a standalone document (a verdict's parse): the elements in which white space was dropped.
  std::vector<const MarkupNode*> droppedWhiteIn_;
  // The elements whose content refers to general entities (a verdict's parse only).
  std::vector<const MarkupNode*> referenceIn_;
  Integer attributesReserved_ = 0;
  struct NameSlot {
    std::uint32_t key = 0;  // 0: empty
    std::uint32_t index = 0;
  };
  std::vector<NameSlot> nameSlots_;
  NextOccurrence nextOpenBracket_{"["};
  NextOccurrence nextSectionEnd_{"]]>"};

  bool recording_ = false;
  MarkupNode* current_ = nullptr;
  Boolean keepMode_ = true;
  bool leadingWhite_ = false;
  // The open elements, innermost last, with the position after each one's "<" and, in
  // loose mode, the white-space mode to return to at its end tag.
  std::vector<MarkupNodeRef> open_;
  // The children of the open elements not yet linked, and where each open element's start.
  std::vector<NodeRef> pending_;
  std::vector<std::size_t> pendingFrom_;
  std::vector<Integer> tagStarts_;
  std::vector<Boolean> modes_;
  Integer counter_ = 0;
  double deadline_ = 0;
  // The construct in hand: its "<", the first ">" after it, and where the scan goes on.
  Integer L_ = 0;
  Integer G_ = 0;
  Integer p_ = 1;
};

// ---- MarkupNode: the parser front ends ----------------------------------------------

VerdictRef MarkupNode::ParseMainSub(const Tessel& source, Boolean keepWhite,
                                               Array<Integer>& positions, const ParseObserverRef& callBack,
                                               Boolean dummy, Boolean written) {
  XMLMarkupScanner scanner(*this, source, keepWhite, positions, callBack, dummy, nullptr, written);
  return scanner.Run();
}

void XMLScanEntityText(const std::string& text, XMLSourceChecker& checker) {
  MarkupNodeRef holder = New<MarkupNode>();
  Array<Integer> unread;
  unread.Append(0);
  Tessel source{std::string_view(text)};
  source.SetUTF(8);
  XMLMarkupScanner scanner(*holder, source, true, unread, nullptr, true, &checker);
  VerdictRef failure = scanner.Run();
  if (failure && !checker.Broken()) {
    // The scan's own message, without the prefix every scan failure carries.
    String reason = failure->Reason.ToString();
    if (reason.rfind(kBadSource, 0) == 0) reason.erase(0, std::strlen(kBadSource));
    checker.NoteFailure(Tessel(reason), failure->CharPos);
  }
  holder->Dispose();
}

Integer MarkupNode::TextRunEnd(std::string_view source, Integer at, Integer limit) {
  const std::size_t lt = source.substr(0, static_cast<std::size_t>(limit)).find('<', static_cast<std::size_t>(at));
  return lt == std::string_view::npos ? limit : static_cast<Integer>(lt);
}

MarkupNode::TextPlace MarkupNode::TextReadAt(std::string_view source, const Node& text, Integer at, Integer limit) {
  if (text.Text.IsNil() || at < 0 || limit < at || static_cast<std::size_t>(limit) > source.size() ||
      source.size() > static_cast<std::size_t>(std::numeric_limits<Integer>::max()))
    return {};
  const std::string_view held = text.Text.View();
  if (held.empty()) return {};
  const auto from = static_cast<std::size_t>(at);
  if (held.front() == '<') {
    // A comment or CDATA section: its own bytes, after the white space the parse dropped.
    std::size_t start = from;
    while (start < static_cast<std::size_t>(limit) && IsXMLWhite(source[start])) ++start;
    if (held.size() > static_cast<std::size_t>(limit) - start || source.substr(start, held.size()) != held) return {};
    return {static_cast<Integer>(start), static_cast<Integer>(start + held.size())};
  }
  // Plain text: the whole run of text up to the next markup.
  const Integer to = TextRunEnd(source, at, limit);
  if (to == at) return {};
  bool same;
  if (!text.ReadTrimmed()) {
    same = held == source.substr(from, static_cast<std::size_t>(to - at));
  } else {
    const SourceBytes bytes(source.data(), static_cast<Integer>(source.size()));
    const Integer f = bytes.OutWhite(at + 1, to);
    if (f == 0) return {};
    Integer s = at + 1, e = to;
    TrimmedRun(bytes, at + 1, f, s, e);
    same = held == bytes.View(s, e - s + 1);
  }
  if (!same) return {};
  return {at, to};
}

VerdictRef MarkupNode::ParseMainSubWrapper(const Tessel& source, Boolean keepWhite,
                                                      OffsetTableRef positions,
                                                      const ParseObserverRef& callBack, Boolean written) {
  if (callBack) callBack->SendStartParse();
  if (!positions) {
    positions = New<OffsetTable>();
    positions->Append(0);
  }
  if (!source.IsNil()) source.SetUTF(8);
  VerdictRef result = ParseMainSub(source, keepWhite, positions->Data, callBack, false, written);
  if (callBack) callBack->SendEndParse();
  return result;
}

void MarkupNode::Parse(const Tessel& source, Boolean keepWhite, const OffsetTableRef& positions,
                        VerdictRef& err, const ParseObserverRef& callBack) {
  err = ParseMainSubWrapper(source, keepWhite, positions, callBack);
}

void MarkupNode::ParseWritten(const Tessel& source, Boolean keepWhite, VerdictRef& err,
                              const ParseObserverRef& callBack) {
  err = ParseMainSubWrapper(source, keepWhite, nullptr, callBack, true);
}

void MarkupNode::Parse(const Tessel& source, Boolean keepWhite, VerdictRef& err) {
  err = ParseMainSubWrapper(source, keepWhite, nullptr, nullptr);
}

void MarkupNode::Parse(const Tessel& source, VerdictRef& err) {
  err = ParseMainSubWrapper(source, true, nullptr, nullptr);
}

void MarkupNode::Parse(const Tessel& source) { ParseMainSubWrapper(source, true, nullptr, nullptr); }

void MarkupNode::ParseWhiteLoose(const Tessel& source, VerdictRef& err) {
  err = ParseMainSubWrapper(source, false, nullptr, nullptr);
}

void MarkupNode::ParseWhiteLoose(const Tessel& source) {
  ParseMainSubWrapper(source, false, nullptr, nullptr);
}

void MarkupNode::ParseDummy(const Tessel& source, Boolean keepWhite, VerdictRef& err) {
  Array<Integer> unread;
  err = ParseMainSub(source, keepWhite, unread, nullptr, true);
}

VerdictRef MarkupNode::ParseErrorHandler(const Tessel& message, Integer position) {
  Dispose();
  return New<Verdict>(position, String(kBadSource) + message.ToString());
}

VerdictRef MarkupNode::ParseErrorHandlerStr(const String& message, Integer position) {
  return ParseErrorHandler(Tessel(message), position);
}

namespace XmlText {

Boolean ParseXMLSource(const Tessel& source, MarkupNodeRef& doc, VerdictRef& err,
                       const OffsetTableRef& positions, const ParseObserverRef& callBack) {
  doc = nullptr;
  err = nullptr;
  if (IsEmpty(source)) {
    err = New<Verdict>(String("No XML source existed."));
    return false;
  }
  // A document node that keeps the first break of well-formedness the parse let pass.
  MarkupNodeRef e = New<XMLSourceDocument>();
  VerdictRef x;
  e->Parse(source, false, positions, x, callBack);
  if (!x) {
    doc = e;
    return true;
  }
  err = x;
  e->Dispose();
  return false;
}

Boolean ParseXMLSource(const Tessel& source, MarkupNodeRef& doc, VerdictRef& err) {
  return ParseXMLSource(source, doc, err, nullptr, nullptr);
}

Boolean ParseXMLSource(const Tessel& source, MarkupNodeRef& doc) {
  VerdictRef err;
  return ParseXMLSource(source, doc, err, nullptr, nullptr);
}

}  // namespace XmlText
