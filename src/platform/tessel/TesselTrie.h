// The byte trie behind TesselDictionary (not part of its interface). Keys hang below a
// 256-entry root; each node knows the entry whose key ends there. A first-byte table lets
// searches skip bytes that start no key.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Ref.h"
#include "platform/tessel/Tessel.h"

struct TesselTrie {
  struct Edge {
    unsigned char byte;
    std::int32_t child;
  };
  struct Node {
    std::int32_t entry = -1;
    std::vector<Edge> edges;  // sorted by byte
  };
  struct Entry {
    std::string key;
    Ref<RefObject> value;
    const TesselRep* text = nullptr;  // value as a Tessel, when it is one
    std::int32_t node = -1;
  };

  TesselTrie() { Clear(); }

  void Clear() {
    nodes.assign(1, Node());
    std::fill(std::begin(root), std::end(root), -1);
    std::fill(std::begin(first), std::end(first), false);
    entries.clear();
    firstCount = 0;
    onlyFirst = -1;
    maxKey = 0;
  }

  std::int32_t Child(std::int32_t node, unsigned char b) const noexcept {
    if (node == 0) return root[b];
    const std::vector<Edge>& e = nodes[static_cast<std::size_t>(node)].edges;
    if (e.size() <= 8) {
      for (const Edge& x : e)
        if (x.byte == b) return x.child;
      return -1;
    }
    std::size_t lo = 0, hi = e.size();
    while (lo < hi) {
      std::size_t mid = (lo + hi) / 2;
      if (e[mid].byte < b)
        lo = mid + 1;
      else
        hi = mid;
    }
    return (lo < e.size() && e[lo].byte == b) ? e[lo].child : -1;
  }

  // The node of key, made when make is true; -1 when absent.
  std::int32_t NodeOf(std::string_view key, bool make) {
    std::int32_t node = 0;
    for (unsigned char b : key) {
      std::int32_t next = Child(node, b);
      if (next < 0) {
        if (!make) return -1;
        next = static_cast<std::int32_t>(nodes.size());
        nodes.emplace_back();
        if (node == 0) {
          root[b] = next;
        } else {
          std::vector<Edge>& e = nodes[static_cast<std::size_t>(node)].edges;
          auto it = e.begin();
          while (it != e.end() && it->byte < b) ++it;
          e.insert(it, Edge{b, next});
        }
      }
      node = next;
    }
    return node;
  }

  std::int32_t Find(std::string_view key) const {
    std::int32_t node = const_cast<TesselTrie*>(this)->NodeOf(key, false);
    return node < 0 ? -1 : nodes[static_cast<std::size_t>(node)].entry;
  }

  // Stores a value; answers the entry index.
  std::int32_t Set(std::string_view key, const Ref<RefObject>& value) {
    std::int32_t node = NodeOf(key, true);
    std::int32_t& slot = nodes[static_cast<std::size_t>(node)].entry;
    if (slot < 0) {
      slot = static_cast<std::int32_t>(entries.size());
      entries.push_back(Entry{std::string(key), nullptr, nullptr, node});
      if (!key.empty()) {
        unsigned char b = static_cast<unsigned char>(key[0]);
        if (!first[b]) {
          ++firstCount;
          onlyFirst = firstCount == 1 ? b : -1;
        }
        first[b] = true;
      }
      maxKey = std::max(maxKey, key.size());
    }
    Entry& e = entries[static_cast<std::size_t>(slot)];
    e.value = value;
    e.text = dynamic_cast<const TesselRep*>(value.Get());
    return slot;
  }

  bool Remove(std::string_view key) {
    std::int32_t node = NodeOf(key, false);
    if (node < 0 || nodes[static_cast<std::size_t>(node)].entry < 0) return false;
    std::int32_t index = nodes[static_cast<std::size_t>(node)].entry;
    nodes[static_cast<std::size_t>(node)].entry = -1;
    entries.erase(entries.begin() + index);
    for (std::size_t i = static_cast<std::size_t>(index); i < entries.size(); ++i)
      nodes[static_cast<std::size_t>(entries[i].node)].entry = static_cast<std::int32_t>(i);
    return true;
  }

  // The longest key at p ending at or before end, skipping entries whose value is ignore.
  std::int32_t MatchAt(const unsigned char* p, const unsigned char* end, const RefObject* ignore,
                       std::int32_t* entry) const noexcept {
    std::int32_t node = 0, best = 0, bestEntry = -1;
    for (const unsigned char* q = p; q < end; ++q) {
      node = Child(node, *q);
      if (node < 0) break;
      std::int32_t e = nodes[static_cast<std::size_t>(node)].entry;
      if (e >= 0 && (!ignore || entries[static_cast<std::size_t>(e)].value.Get() != ignore)) {
        best = static_cast<std::int32_t>(q - p + 1);
        bestEntry = e;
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
                                              const bool* table, int count, int only) noexcept {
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
  bool first[256];
  int firstCount = 0;
  int onlyFirst = -1;  // the one byte that starts keys, when there is exactly one
  std::vector<Entry> entries;
  std::size_t maxKey = 0;
};
