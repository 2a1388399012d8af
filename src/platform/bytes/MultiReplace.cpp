/*
 * Implements MultiReplace: search strings and replacements are held in a ByteKeyTable, and Pass
 * walks the text once using that table's trie directly. The trie's first-byte table lets the pass
 * skip bytes that start no key. At each candidate the pass takes the longest key and, with
 * XMLEntity on, a numeric reference. It writes the bytes passed over plus the winner's
 * replacement, then resumes after the match. ReplaceAll and ReplaceAllInto differ only in where
 * the output goes and what they give when nothing matched.
 */
#include "platform/bytes/MultiReplace.h"

#include <cstring>

#include "platform/bytes/TesselTrie.h"
#include "platform/bytes/Utf8.h"

namespace {

using Byte = unsigned char;

// The XML character ranges a decoded reference must fall in.
bool IsXMLChar(std::int64_t cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
         (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

int HexDigit(Byte b) {
  if (b >= '0' && b <= '9') return b - '0';
  if (b >= 'a' && b <= 'f') return b - 'a' + 10;
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  return -1;
}

}  // namespace

MultiReplace::MultiReplace() : dictionary_(New<ByteKeyTable>()) {}

void MultiReplace::Add(const TesselArg& find, const TesselArg& replacement) {
  if (find.Size() == 0) return;
  // A replacement that is a Tessel object is stored by its rep; any other form is copied into a
  // new Tessel.
  TesselRep* given = replacement.Rep();
  Tessel repl = given ? Tessel::FromRep(given) : Tessel(replacement.View());
  dictionary_->SetValue(find, repl);
}

Integer MultiReplace::ReferenceAt(const char* p, const char* end, Integer* codePoint) noexcept {
  const Byte* s = reinterpret_cast<const Byte*>(p);
  const Byte* e = reinterpret_cast<const Byte*>(end);
  // Four bytes is the shortest reference, such as "&#9;". Shorter input, or a second byte other
  // than "#", is no reference.
  if (e - s < 4 || s[1] != '#') return 0;
  const Byte* q = s + 2;
  int base = 10;
  if (*q == 'x') {
    base = 16;
    ++q;
  }
  std::int64_t v = 0;
  const Byte* digits = q;
  for (; q < e; ++q) {
    int d = base == 16 ? HexDigit(*q) : (*q >= '0' && *q <= '9' ? *q - '0' : -1);
    if (d < 0) break;
    v = v * base + d;
    if (v > 0x10FFFF) v = 0x110000;  // stays out of range without overflowing
  }
  // Example: "&#x41;" stops at ";" with v 0x41, giving length 6. No digits, no ";" before end, or
  // a value outside the XML ranges gives 0.
  if (q == digits || q >= e || *q != ';' || !IsXMLChar(v)) return 0;
  *codePoint = static_cast<Integer>(v);
  return static_cast<Integer>(q - s + 1);
}

Boolean MultiReplace::Pass(std::string_view text, FastString& out) const {
  const TesselTrie& trie = *dictionary_->trie_;
  const Byte* base = reinterpret_cast<const Byte*>(text.data());
  const Byte* end = base + text.size();
  // This is a local copy of the first-byte table, so adding "&" for references leaves the trie
  // unchanged. The variable only holds the one possible first byte when exactly one exists, and -1
  // otherwise.
  ByteFlags first = trie.first;
  int count = trie.firstCount, only = trie.onlyFirst;
  if (xmlEntity_ && !first['&']) {
    first.Set('&');
    ++count;
    only = count == 1 ? '&' : -1;
  }
  const Byte* run = base;  // start of the bytes not yet copied
  for (const Byte* p = base; p < end;) {
    p = TesselTrie::SkipToCandidate(p, end, first, count, only);
    if (p == end) break;
    std::int32_t entry;
    std::int32_t keyLength = trie.MatchAt(p, end, nullptr, &entry);
    Integer cp = 0;
    Integer refLength = (xmlEntity_ && *p == '&') ? ReferenceAt(reinterpret_cast<const char*>(p),
                                                                reinterpret_cast<const char*>(end), &cp)
                                                  : 0;
    if (keyLength == 0 && refLength == 0) {
      ++p;
      continue;
    }
    // Room is reserved on the first match only: about the text plus an eighth. A text with no
    // match reserves nothing.
    if (run == base) out.SetSize(out.Length() + static_cast<Integer>(text.size() + text.size() / 8 + 16));
    out.AppendData(std::string_view(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run)));
    // A tie goes to the table key. A key whose entry carries no text is replaced by nothing.
    if (keyLength >= refLength) {
      const TesselRep* r = trie.entries[static_cast<std::size_t>(entry)].text;
      if (r) out.AppendData(std::string_view(r->Bytes(), static_cast<std::size_t>(r->Length())));
      p += keyLength;
    } else {
      out.AppendUTF8(cp);
      p += refLength;
    }
    run = p;
  }
  if (run == base) return false;  // nothing matched and nothing was appended
  out.AppendData(std::string_view(reinterpret_cast<const char*>(run), static_cast<std::size_t>(end - run)));
  return true;
}

void MultiReplace::ReplaceAllInto(const TesselArg& text, FastString& out) const {
  if (!Pass(text.View(), out)) out.AppendData(text);
}

Tessel MultiReplace::ReplaceAll(const Tessel& text) const {
  if (text.IsNil()) return Tessel::New();
  FastString out;
  if (!Pass(text.View(), out)) return text.ObjectCopy();
  return out.GetResult(text);
}
