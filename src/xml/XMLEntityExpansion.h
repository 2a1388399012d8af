// XMLEntityExpansion: general entities read where they are referred to, the entities their
// replacement texts refer to included (an entity's text is read as content, so a reference
// in it is recognised and its entity's text read in turn). One gate decides for every
// reference met in content whether its entity's text is read: the source's
// well-formedness checker asks it while it scans entity texts, and the DTD engine's walk
// over the entities a document refers to asks it while it expands them for the validation.
// Both meet a reference to an entity whose text is still being read as a loop, and one to
// an unparsed entity as a break, in the same words.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/runtime/Types.h"
#include "xml/XMLCharClass.h"

namespace XMLEntityExpansion {

// "Entity 'name' refers to itself, directly or through other entities."
std::string LoopMessage(std::string_view name);
// The break of a reference in content to an unparsed entity.
std::string UnparsedMessage(std::string_view name);

// The offset just past the close of the CDATA section, comment or processing instruction
// that starts at text[lt] (a "<"), whose "&" is a character like any other; 0 when none
// starts there, npos when it doesn't close.
inline std::size_t VerbatimEnd(std::string_view text, std::size_t lt) {
  const std::string_view rest = text.substr(lt);
  const std::string_view close = rest.substr(0, 9) == "<![CDATA[" ? "]]>"
                                 : rest.substr(0, 4) == "<!--"    ? "-->"
                                 : rest.substr(0, 2) == "<?"      ? "?>"
                                                                  : std::string_view();
  if (close.empty()) return 0;
  const std::size_t end = text.find(close, lt + 2);
  return end == std::string_view::npos ? end : end + close.size();
}

// Calls found(name, at, inTag) for each general-entity reference in text read as content:
// at is the offset of its "&", inTag says it stands inside a tag (an attribute value).
// Character references and the predefined entities are left out; inside CDATA sections,
// comments and processing instructions "&" is a character like any other.
template <class Found>
void ForEachReference(std::string_view text, Found found) {
  // Most texts hold no reference at all: one fast search says so.
  if (text.empty() || !std::memchr(text.data(), '&', text.size())) return;
  bool inTag = false;
  char quote = 0;
  for (std::size_t a = text.find_first_of("&<>\"'"); a != std::string_view::npos;
       a = text.find_first_of("&<>\"'", a + 1)) {
    const char c = text[a];
    if (c == '"' || c == '\'') {
      if (inTag) quote = quote == 0 ? c : (quote == c ? 0 : quote);
      continue;
    }
    if (c == '>') {
      if (quote == 0) inTag = false;
      continue;
    }
    if (c == '<') {
      if (inTag) continue;
      const std::size_t end = VerbatimEnd(text, a);
      if (end == 0) {
        inTag = true;
        quote = 0;
        continue;
      }
      if (end == std::string_view::npos) return;
      a = end - 1;
      continue;
    }
    const std::size_t semi = text.find(';', a);
    if (semi == std::string_view::npos) return;
    const std::string_view name = text.substr(a + 1, semi - a - 1);
    if (name.empty() || name[0] == '#' || XMLCharClass::IsPredefinedEntity(name)) continue;
    found(name, a, inTag);
  }
}

// What the gate knows of an entity.
struct Entity {
  std::string_view text;  // its replacement text
  bool unparsed = false;  // declared with NDATA
  bool readable = true;   // its text is known (an external entity not read is passed over)
};

// The gate: whether the text of the entity a reference in content names is read now.
class Gate {
 public:
  enum class Answer {
    kRead,  // read its text, then call Leave
    kPass,  // nothing to read: undeclared, unreadable, or read already
    kBreak  // a break of well-formedness, worded in Message()
  };
  // entity: nil when the name is not declared.
  Answer Enter(std::string_view name, const Entity* entity);
  // The text of name, entered, has been read with all it refers to.
  void Leave(std::string_view name);
  // The text of name, entered, was not read to its end: entered again, it is read again.
  void Forget(std::string_view name);
  // The entity's text is being read.
  bool Open(std::string_view name) const;
  const std::string& Message() const { return message_; }

 private:
  enum class State : char { kReading, kDone };
  std::unordered_map<std::string, State> state_;
  std::string message_;
};

// The expansion of general entities for the validation walk: an entity's replacement
// text with each reference in content (outside tags, CDATA sections, comments and
// processing instructions) to a parsed entity replaced by that entity's expansion, depth
// first through the gate. References inside tags, and the runs of text between
// references, become what plain makes of them. Every byte an expansion adds beyond its
// text is charged; a charge refused stops the expansion.
class Expander {
 public:
  using Lookup = std::function<const Entity*(std::string_view name)>;
  // Appends what a run of text becomes to out; false when that is refused.
  using Plain = std::function<bool(std::string_view text, std::string& out)>;
  using Charge = std::function<bool(Int64 bytes)>;
  Expander(Lookup lookup, Plain plain, Charge charge);

  // The expansion of entity name into out; false when a reference breaks well-formedness
  // (Message() says how, Refused() is false) or the charge was refused (Refused()).
  bool Expand(std::string_view name, std::string& out);
  // Whether the text of name refers in content to another entity that is read.
  bool Nests(std::string_view name);
  const std::string& Message() const { return message_; }
  bool Refused() const { return refused_; }

 private:
  Lookup lookup_;
  Plain plain_;
  Charge charge_;
  Gate gate_;
  std::unordered_map<std::string, std::string> done_;
  std::string message_;
  bool refused_ = false;
};

// The first break among the references that the texts of the named entities make, entity
// after entity in the order given, depth first: a loop (through references in content or
// inside tags: the message of LoopMessage naming the entity met again), or a reference in
// content to an unparsed entity (UnparsedMessage); empty when there is none.
std::string FirstBreak(const std::vector<std::string>& roots, const Expander::Lookup& lookup);

}  // namespace XMLEntityExpansion
