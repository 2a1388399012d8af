// Helpers for the parser and writer tests: parsing into a document that is torn down at
// the end of the test, and a printable dump of a tree for comparing trees.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "xml/TextNode.h"
#include "xml/XmlText.h"
#include "xml/XML_Constants.h"
#include "xml/MarkupNode.h"

namespace parsetest {

class ParseTest : public ::testing::Test {
 protected:
  void SetUp() override { XML_Constants::CreateTheXmlTables(); }
};

// A parsed document (or the error of the parse); the tree is disposed with the holder.
struct Parsed {
  MarkupNodeRef doc;
  VerdictRef err;

  Parsed() = default;
  Parsed(Parsed&& o) noexcept : doc(std::move(o.doc)), err(std::move(o.err)) {}
  Parsed(const Parsed&) = delete;
  ~Parsed() {
    if (doc) doc->Dispose();
  }
  explicit operator bool() const { return !err; }
  std::string Reason() const { return err ? err->Reason.ToString() : std::string(); }
};

inline Parsed ParseText(const std::string& source, bool keepWhite,
                        const OffsetTableRef& positions = nullptr,
                        const ParseObserverRef& callBack = nullptr) {
  Parsed p;
  p.doc = New<MarkupNode>();
  p.doc->Parse(Tessel(source), keepWhite, positions, p.err, callBack);
  return p;
}

// One line per node in document order: depth, then the node's class and stored bytes,
// IsEmpty and the attributes of an element. Walks without recursion.
inline std::string Dump(const NodeRef& root) {
  std::string out;
  std::vector<std::pair<Node*, int>> stack{{root.Get(), 0}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    out += std::to_string(depth);
    out += ' ';
    if (auto* e = DownCast<MarkupNode>(node)) {
      out += "E[" + (e->Text.IsNil() ? std::string("<nil>") : e->Text.ToString()) + "]";
      if (e->IsEmpty) out += "/";
      for (Integer i = 0; i < e->AttribNames().Count(); ++i)
        out += " {" + e->AttribNames()[i].ToString() + "}={" + e->AttribVals()[i].ToString() + "}";
    } else {
      out += "T[" + (node->Text.IsNil() ? std::string("<nil>") : node->Text.ToString()) + "]";
    }
    out += '\n';
    for (Integer i = node->UboundChild(); i >= 0; --i) stack.emplace_back(node->Children()[i].Get(), depth + 1);
  }
  return out;
}

// The bytes of a file, as they are.
inline std::string ReadFixture(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string Str(const Tessel& t) { return t.IsNil() ? std::string("<nil>") : t.ToString(); }

inline std::vector<Integer> Entries(const OffsetTableRef& table) {
  return {table->Data.begin(), table->Data.end()};
}

}  // namespace parsetest
