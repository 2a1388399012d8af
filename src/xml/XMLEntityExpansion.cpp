/*
 * Expands entities whose texts refer to other entities, and checks a set of entities for reference
 * loops. Gate keeps a state per name, reading or done, and answers each entry with read, pass or
 * break. Expander walks references depth first on an explicit stack and builds an entity only once
 * all its children are in done_. Before building, it charges the growth through charge_, and it
 * runs the text between references through plain_. FirstBreak walks the same way without building
 * text, following references inside tags too.
 */
#include "xml/XMLEntityExpansion.h"

#include <algorithm>
#include <utility>

namespace XMLEntityExpansion {

std::string LoopMessage(std::string_view name) {
  return "Entity '" + std::string(name) + "' refers to itself, directly or through other entities.";
}

std::string UnparsedMessage(std::string_view name) {
  return "Entity '" + std::string(name) +
         "' is unparsed (it has NDATA): it can only be named in an ENTITY attribute, never referenced.";
}

Gate::Answer Gate::Enter(std::string_view name, const Entity* entity) {
  // A name the lookup doesn't know passes, and its reference stays as written.
  if (!entity) return Answer::kPass;
  if (entity->unparsed) {
    message_ = UnparsedMessage(name);
    return Answer::kBreak;
  }
  const auto known = state_.find(std::string(name));
  // Seeing a name again while it is still reading is a loop, as with a = "&b;" and b = "&a;"; a
  // done name passes.
  if (known != state_.end()) {
    if (known->second == State::kDone) return Answer::kPass;
    message_ = LoopMessage(name);
    return Answer::kBreak;
  }
  if (!entity->readable) return Answer::kPass;
  state_.emplace(std::string(name), State::kReading);
  return Answer::kRead;
}

void Gate::Leave(std::string_view name) { state_[std::string(name)] = State::kDone; }

void Gate::Forget(std::string_view name) { state_.erase(std::string(name)); }

bool Gate::Open(std::string_view name) const {
  const auto known = state_.find(std::string(name));
  return known != state_.end() && known->second == State::kReading;
}

namespace {

// A reference in content of an entity's text: its bytes and the name it gives.
struct Reference {
  std::size_t at = 0;
  std::size_t length = 0;
  std::string_view name;
};

std::vector<Reference> ContentReferences(std::string_view text) {
  std::vector<Reference> out;
  ForEachReference(text, [&](std::string_view name, std::size_t at, bool inTag) {
    // Only references in content are kept; length counts the name, the opening byte and ';', e.g.
    // 3 for "&b;".
    if (!inTag) out.push_back(Reference{at, name.size() + 2, name});
  });
  return out;
}

}  // namespace

Expander::Expander(Lookup lookup, Plain plain, Charge charge)
    : lookup_(std::move(lookup)), plain_(std::move(plain)), charge_(std::move(charge)) {}

bool Expander::Nests(std::string_view name) {
  const Entity* entity = lookup_(name);
  if (!entity || entity->unparsed || !entity->readable) return false;
  for (const Reference& reference : ContentReferences(entity->text))
    if (lookup_(reference.name)) return true;
  return false;
}

bool Expander::Expand(std::string_view name, std::string& out) {
  message_.clear();
  refused_ = false;
  // done_ persists across calls, so a finished expansion is reused here.
  if (const auto known = done_.find(std::string(name)); known != done_.end()) {
    out = known->second;
    return true;
  }
  struct Frame {
    std::string name;
    std::string_view text;
    std::vector<Reference> references;
    std::size_t next = 0;
  };
  std::vector<Frame> stack;
  auto open = [&](std::string_view entered) -> bool {
    const Entity* entity = lookup_(entered);
    switch (gate_.Enter(entered, entity)) {
      case Gate::Answer::kBreak:
        message_ = gate_.Message();
        return false;
      case Gate::Answer::kPass:
        return true;
      case Gate::Answer::kRead:
        break;
    }
    // Only an entity the gate lets read gets a frame; a passed name's reference later goes through
    // plain_ as ordinary text.
    stack.push_back(Frame{std::string(entered), entity->text, ContentReferences(entity->text), 0});
    return true;
  };
  auto unwind = [&] {
    // An expansion stopped half-way leaves no entity open: a later one starts afresh.
    for (const Frame& frame : stack) gate_.Forget(frame.name);
  };
  if (!open(name)) return false;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next < top.references.size()) {
      const std::string_view next = top.references[top.next++].name;
      // A child expanded here or by an earlier call is not entered again, so a repeated reference
      // is built once.
      if (done_.count(std::string(next))) continue;
      if (!open(next)) {
        // unwind clears every open entry from the gate, so a later call can't see them as a loop.
        unwind();
        return false;
      }
      continue;
    }
    // Every entity it refers to is expanded: what it adds is charged before it is built.
    Int64 size = static_cast<Int64>(top.text.size());
    // Example: text "&b;&b;" (6 bytes) with b expanded to 4 bytes gives size 6 + 2 * (4 - 3) = 8
    // and growth 2.
    for (const Reference& reference : top.references)
      if (const auto child = done_.find(std::string(reference.name)); child != done_.end())
        size += static_cast<Int64>(child->second.size()) - static_cast<Int64>(reference.length);
    const Int64 growth = size - static_cast<Int64>(top.text.size());
    std::string result;
    // A text that does not grow is never charged; a gain charge_ refuses stops the expansion
    // before building.
    bool charged = growth <= 0 || charge_(growth);
    if (charged) {
      result.reserve(static_cast<std::size_t>(std::max<Int64>(size, 0)));
      std::size_t from = 0;
      for (const Reference& reference : top.references) {
        const auto child = done_.find(std::string(reference.name));
        if (child == done_.end()) continue;
        // Child expansions are appended as they are; only the text between them goes through
        // plain_.
        charged = charged && plain_(top.text.substr(from, reference.at - from), result);
        result += child->second;
        from = reference.at + reference.length;
      }
      charged = charged && plain_(top.text.substr(from), result);
    }
    if (!charged) {
      refused_ = true;
      unwind();
      return false;
    }
    gate_.Leave(top.name);
    // Copied before pop_back destroys the frame that top refers to.
    std::string finished = top.name;
    stack.pop_back();
    done_[finished] = std::move(result);
  }
  out = done_[std::string(name)];
  return true;
}

std::string FirstBreak(const std::vector<std::string>& roots, const Expander::Lookup& lookup) {
  Gate gate;
  struct Next {
    std::string_view name;
    bool inTag;
  };
  struct Frame {
    std::string name;
    std::vector<Next> next;
    std::size_t at = 0;
  };
  std::vector<Frame> stack;
  // Every reference is followed, inside tags too; an unparsed entity breaks only in content
  // (inside a tag it names no text to loop through).
  auto open = [&](std::string_view name, bool inTag) -> bool {
    const Entity* entity = lookup(name);
    // Inside a tag an unparsed entity is only named, so it neither breaks nor is read.
    if (entity && entity->unparsed && inTag) return true;
    switch (gate.Enter(name, entity)) {
      case Gate::Answer::kBreak:
        return false;
      case Gate::Answer::kPass:
        return true;
      case Gate::Answer::kRead:
        break;
    }
    Frame frame{std::string(name), {}, 0};
    ForEachReference(entity->text, [&](std::string_view referenced, std::size_t, bool tag) {
      frame.next.push_back(Next{referenced, tag});
    });
    stack.push_back(std::move(frame));
    return true;
  };
  for (const std::string& root : roots) {
    // A root is an entity the document refers to: its own references were checked there.
    if (const Entity* entity = lookup(root); entity && entity->unparsed) continue;
    // One gate serves all roots: an entity finished under one root passes under the next, so each
    // is walked once.
    if (!open(root, false)) return gate.Message();
    while (!stack.empty()) {
      Frame& top = stack.back();
      // Reaching a done entity again by another path passes; only reaching one still being read
      // breaks.
      if (top.at == top.next.size()) {
        gate.Leave(top.name);
        stack.pop_back();
        continue;
      }
      const Next next = top.next[top.at++];
      if (!open(next.name, next.inTag)) return gate.Message();
    }
  }
  return std::string();
}

}  // namespace XMLEntityExpansion
