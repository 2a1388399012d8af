// The radix trie behind ByteKeyTable (not part of its interface). A node stands for a run
// of key bytes, its label, which points into the stored key of an entry below it: the trie
// keeps no key bytes of its own, and with at most two nodes per key its size depends on the
// number of keys, not on their lengths. Keys hang below a 256-entry root table; a first-byte
// table lets searches skip bytes that start no key.
//
// Invariants: every label lies in the key of an entry at or below its node; a node other than
// the root either ends a key or has two children or more (Remove merges the rest away).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/runtime/Ref.h"
#include "platform/bytes/ByteFlags.h"
#include "platform/bytes/Tessel.h"

struct TesselTrie {
  struct Edge {
    unsigned char byte;
    std::int32_t child;
  };
  struct Node {
    const char* label = nullptr;  // the node's bytes; the first one is its edge's byte
    std::int32_t length = 0;
    std::int32_t entry = -1;  // the entry whose key ends here
    std::vector<Edge> edges;  // sorted by byte
  };
  struct Entry {
    Tessel key;  // never handed out, so its bytes stay where the labels point
    Ref<RefObject> value;
    const TesselRep* text = nullptr;  // value as a Tessel, when it is one
  };

  TesselTrie() { Clear(); }

  void Clear() {
    nodes.assign(1, Node());
    std::fill(std::begin(root), std::end(root), -1);
    entries.clear();
    RecountFirst();
    maxKey = 0;
  }

  static std::int32_t ChildOf(const Node& n, unsigned char b) noexcept {
    const std::vector<Edge>& e = n.edges;
    if (e.size() <= 8) {
      for (const Edge& x : e)
        if (x.byte == b) return x.child;
      return -1;
    }
    auto it =
        std::lower_bound(e.begin(), e.end(), b, [](const Edge& x, unsigned char v) { return x.byte < v; });
    return (it != e.end() && it->byte == b) ? it->child : -1;
  }

  std::int32_t Child(std::int32_t node, unsigned char b) const noexcept {
    return node == 0 ? root[b] : ChildOf(nodes[static_cast<std::size_t>(node)], b);
  }

  // true when the n bytes at a and b are the same (short runs without a call).
  static bool SameBytes(const void* a, const void* b, std::size_t n) noexcept {
    if (n > 16) return std::memcmp(a, b, n) == 0;
    const unsigned char* x = static_cast<const unsigned char*>(a);
    const unsigned char* y = static_cast<const unsigned char*>(b);
    for (std::size_t i = 0; i < n; ++i)
      if (x[i] != y[i]) return false;
    return true;
  }

  // The node where key ends (0 for the empty key), -1 when no node does. When path is given
  // it receives the nodes walked through, the root first and the answer last.
  std::int32_t NodeOf(std::string_view key, std::vector<std::int32_t>* path = nullptr) const {
    if (path) path->assign(1, 0);
    std::size_t q = 0;
    std::int32_t node = 0;
    while (q < key.size()) {
      node = Child(node, static_cast<unsigned char>(key[q]));
      if (node < 0) return -1;
      const Node& n = nodes[static_cast<std::size_t>(node)];
      const std::size_t len = static_cast<std::size_t>(n.length);
      if (key.size() - q < len || !SameBytes(key.data() + q + 1, n.label + 1, len - 1)) return -1;
      q += len;
      if (path) path->push_back(node);
    }
    return node;
  }

  std::int32_t Find(std::string_view key) const {
    std::int32_t node = NodeOf(key);
    return node < 0 ? -1 : nodes[static_cast<std::size_t>(node)].entry;
  }

  // Stores a value; answers the entry index. A new key shares the bytes of rep (the object
  // key's bytes belong to, may be null) rather than copying them. It does so through an
  // object of its own, which nobody else can detach from those bytes.
  std::int32_t Set(std::string_view key, TesselRep* rep, const Ref<RefObject>& value) {
    std::int32_t slot = Find(key);
    if (slot < 0) {
      const bool whole =
          rep && rep->Bytes() == key.data() && static_cast<std::size_t>(rep->Length()) == key.size();
      Tessel stored = whole ? Tessel::FromRep(TesselRep::Slice(rep, key.data(), key.size())) : Tessel(key);
      slot = static_cast<std::int32_t>(entries.size());
      entries.push_back(Entry{std::move(stored), nullptr, nullptr});
      try {
        Insert(entries.back().key.View(), slot);
      } catch (...) {
        entries.pop_back();
        throw;
      }
      if (!key.empty()) {
        unsigned char b = static_cast<unsigned char>(key[0]);
        if (!first[b]) {
          ++firstCount;
          onlyFirst = firstCount == 1 ? b : -1;
        }
        first.Set(b);
      }
      maxKey = std::max(maxKey, key.size());
    }
    Entry& e = entries[static_cast<std::size_t>(slot)];
    e.value = value;
    e.text = dynamic_cast<const TesselRep*>(value.Get());
    return slot;
  }

  bool Remove(std::string_view key) {
    std::vector<std::int32_t> path;
    const std::int32_t node = NodeOf(key, &path);
    if (node < 0 || nodes[static_cast<std::size_t>(node)].entry < 0) return false;
    const std::int32_t index = nodes[static_cast<std::size_t>(node)].entry;
    const std::string_view gone = entries[static_cast<std::size_t>(index)].key.View();
    nodes[static_cast<std::size_t>(node)].entry = -1;

    std::vector<std::int32_t> freed;
    auto parentOf = [&path] { return path[path.size() - 2]; };
    if (node != 0) {
      Node& n = nodes[static_cast<std::size_t>(node)];
      if (n.edges.empty()) {
        Unlink(parentOf(), static_cast<unsigned char>(n.label[0]));
        freed.push_back(node);
        path.pop_back();
        const std::int32_t parent = path.back();
        const Node& p = nodes[static_cast<std::size_t>(parent)];
        if (parent != 0 && p.entry < 0 && p.edges.size() == 1) {
          Splice(parentOf(), parent);
          freed.push_back(parent);
          path.pop_back();
        }
      } else if (n.edges.size() == 1) {
        Splice(parentOf(), node);
        freed.push_back(node);
        path.pop_back();
      }
    }
    // The nodes left on the path may have their label in the removed key's bytes: they take
    // it from a key still at or below them, deepest first so that a child is always sound.
    for (std::size_t i = path.size() - 1; i >= 1; --i) {
      Node& n = nodes[static_cast<std::size_t>(path[i])];
      const std::less<const char*> before;
      if (before(n.label, gone.data()) || !before(n.label, gone.data() + gone.size())) continue;
      if (n.entry >= 0) {
        std::string_view own = entries[static_cast<std::size_t>(n.entry)].key.View();
        n.label = own.data() + own.size() - n.length;
      } else {
        n.label = nodes[static_cast<std::size_t>(n.edges.front().child)].label - n.length;
      }
    }
    std::sort(freed.rbegin(), freed.rend());  // the highest first: freeing moves the last node
    for (std::int32_t f : freed) Free(f);

    entries.erase(entries.begin() + index);
    for (Node& n : nodes)
      if (n.entry > index) --n.entry;
    RecountFirst();
    maxKey = 0;
    for (const Entry& e : entries) maxKey = std::max(maxKey, static_cast<std::size_t>(e.key.Length()));
    return true;
  }

  // Frees spare room after a table is built.
  void Compress() {
    nodes.shrink_to_fit();
    for (Node& n : nodes) n.edges.shrink_to_fit();
    entries.shrink_to_fit();
  }

  // The longest key at p ending at or before end, skipping entries whose value is ignore.
  // Inlined: it runs at every candidate position of a search or a replacement pass.
  [[gnu::always_inline]] std::int32_t MatchAt(const unsigned char* p, const unsigned char* end,
                                              const RefObject* ignore, std::int32_t* entry) const noexcept {
    std::int32_t best = 0, bestEntry = -1;
    if (p < end) {
      const unsigned char* q = p;
      for (std::int32_t node = root[*p]; node >= 0;) {
        const Node& n = nodes[static_cast<std::size_t>(node)];
        const std::size_t len = static_cast<std::size_t>(n.length);
        // The edge matched the first byte, so a one-byte run (the common case) is matched.
        if (len > 1 && (static_cast<std::size_t>(end - q) < len || !SameBytes(q + 1, n.label + 1, len - 1)))
          break;
        q += len;
        if (n.entry >= 0 && (!ignore || entries[static_cast<std::size_t>(n.entry)].value.Get() != ignore)) {
          best = static_cast<std::int32_t>(q - p);
          bestEntry = n.entry;
        }
        if (q == end || n.edges.empty()) break;
        node = ChildOf(n, *q);
      }
    }
    if (entry) *entry = bestEntry;
    return best;
  }

  // The first position in [p, end) where a key starts; end when none.
  const unsigned char* FindFrom(const unsigned char* p, const unsigned char* end, const RefObject* ignore,
                                std::int32_t* length, std::int32_t* entry) const noexcept {
    while (p < end) {
      p = SkipToCandidate(p, end, first, firstCount, onlyFirst);
      if (p == end) break;
      std::int32_t n = MatchAt(p, end, ignore, entry);
      if (n > 0) {
        *length = n;
        return p;
      }
      ++p;
    }
    *length = 0;
    if (entry) *entry = -1;
    return end;
  }

  // The first byte in [p, end) that table marks (end when none); memchr when only one byte,
  // `only`, is marked.
  static const unsigned char* SkipToCandidate(const unsigned char* p, const unsigned char* end,
                                              const ByteFlags& table, int count,
                                              int only) noexcept {
    if (count == 0) return end;
    if (only >= 0) {
      const void* r = std::memchr(p, only, static_cast<std::size_t>(end - p));
      return r ? static_cast<const unsigned char*>(r) : end;
    }
    while (p < end && !table[*p]) ++p;
    return p;
  }

  std::vector<Node> nodes;  // nodes[0] is the root, whose children live in `root`
  std::int32_t root[256];
  ByteFlags first;
  int firstCount = 0;
  int onlyFirst = -1;  // the one byte that starts keys, when there is exactly one
  std::vector<Entry> entries;
  std::size_t maxKey = 0;

 private:
  // Hangs key (the stored key's own bytes, which labels may point into) into the trie with
  // entry slot. Nothing changes when it throws.
  void Insert(std::string_view key, std::int32_t slot) {
    if (key.empty()) {
      nodes[0].entry = slot;
      return;
    }
    // A split and a leaf at most: with the room made here the pushes below cannot throw.
    if (nodes.capacity() - nodes.size() < 2)
      nodes.reserve(std::max<std::size_t>(nodes.size() + 2, 2 * nodes.capacity()));
    std::int32_t parent = 0;
    std::size_t q = 0;
    for (;;) {
      const unsigned char b = static_cast<unsigned char>(key[q]);
      const std::int32_t child = Child(parent, b);
      if (child < 0) {
        const std::int32_t leaf = static_cast<std::int32_t>(nodes.size());
        Link(parent, b, leaf);
        Node& n = nodes.emplace_back();
        n.label = key.data() + q;
        n.length = static_cast<std::int32_t>(key.size() - q);
        n.entry = slot;
        return;
      }
      Node& c = nodes[static_cast<std::size_t>(child)];
      const std::size_t room = std::min(static_cast<std::size_t>(c.length), key.size() - q);
      const std::size_t same = static_cast<std::size_t>(
          std::mismatch(c.label + 1, c.label + room, key.data() + q + 1).first - c.label);
      if (same < static_cast<std::size_t>(c.length)) {
        // c keeps its bytes after `same`; a new node above it takes the shared ones.
        Node mid;
        mid.label = c.label;
        mid.length = static_cast<std::int32_t>(same);
        mid.edges.push_back(Edge{static_cast<unsigned char>(c.label[same]), child});
        c.label += same;
        c.length -= static_cast<std::int32_t>(same);
        const std::int32_t m = static_cast<std::int32_t>(nodes.size());
        nodes.push_back(std::move(mid));
        Relink(parent, b, m);
        parent = m;
      } else {
        parent = child;
      }
      q += same;
      if (q == key.size()) {
        nodes[static_cast<std::size_t>(parent)].entry = slot;
        return;
      }
    }
  }

  void Link(std::int32_t parent, unsigned char b, std::int32_t child) {
    if (parent == 0) {
      root[b] = child;
      return;
    }
    std::vector<Edge>& e = nodes[static_cast<std::size_t>(parent)].edges;
    auto it =
        std::lower_bound(e.begin(), e.end(), b, [](const Edge& x, unsigned char v) { return x.byte < v; });
    e.insert(it, Edge{b, child});
  }

  void Relink(std::int32_t parent, unsigned char b, std::int32_t child) noexcept {
    if (parent == 0) {
      root[b] = child;
      return;
    }
    for (Edge& x : nodes[static_cast<std::size_t>(parent)].edges)
      if (x.byte == b) x.child = child;
  }

  void Unlink(std::int32_t parent, unsigned char b) noexcept {
    if (parent == 0) {
      root[b] = -1;
      return;
    }
    std::vector<Edge>& e = nodes[static_cast<std::size_t>(parent)].edges;
    e.erase(std::find_if(e.begin(), e.end(), [b](const Edge& x) { return x.byte == b; }));
  }

  // Replaces node (no entry, one child) by its child, which takes node's bytes in front of
  // its own: they precede its label in the key that label lies in.
  void Splice(std::int32_t parent, std::int32_t node) noexcept {
    Node& n = nodes[static_cast<std::size_t>(node)];
    Node& c = nodes[static_cast<std::size_t>(n.edges.front().child)];
    c.label -= n.length;
    c.length += n.length;
    Relink(parent, static_cast<unsigned char>(n.label[0]), n.edges.front().child);
    n.edges.clear();
  }

  // Drops an unlinked node, moving the last node into its place.
  void Free(std::int32_t node) noexcept {
    const std::int32_t last = static_cast<std::int32_t>(nodes.size()) - 1;
    if (node != last) {
      nodes[static_cast<std::size_t>(node)] = std::move(nodes.back());
      for (std::int32_t& r : root)
        if (r == last) r = node;
      for (Node& n : nodes)
        for (Edge& x : n.edges)
          if (x.child == last) x.child = node;
    }
    nodes.pop_back();
  }

  void RecountFirst() noexcept {
    firstCount = 0;
    onlyFirst = -1;
    for (int b = 0; b < 256; ++b) {
      first.Set(static_cast<unsigned char>(b), root[b] >= 0);
      if (first[b]) {
        ++firstCount;
        onlyFirst = firstCount == 1 ? b : -1;
      }
    }
  }
};
