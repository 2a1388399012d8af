// The files of the save-fidelity fixture folder and the helpers their tests share: the bytes
// of a fixture, ASCII text in the fixture's encoding, a tree's first element of a name, and
// elements that hold lines of their own in every kind of node.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "xml/MarkupNode.h"

namespace savefidelity {

inline std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(ARBOLET_FIXTURES_DIR) + "/save-fidelity/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The file name of a fixture without its folder.
inline std::string LocalName(const std::string& fixture) { return fixture.substr(fixture.find_last_of('/') + 1); }

// ASCII text in the bytes of the fixture's encoding (UTF-16LE for the UTF-16 one).
inline std::string InEncoding(const std::string& fixture, const std::string& ascii) {
  if (fixture.find("utf16") == std::string::npos) return ascii;
  std::string out;
  for (const char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// bytes with the first occurrence of before (ASCII, in the fixture's encoding) replaced by
// after; empty when before is not there.
inline std::string Replaced(const std::string& fixture, std::string bytes, const std::string& before,
                            const std::string& after) {
  const std::string from = InEncoding(fixture, before);
  const std::size_t at = bytes.find(from);
  if (at == std::string::npos) return std::string();
  return bytes.replace(at, from.size(), InEncoding(fixture, after));
}

// The first element named name below doc, in document order; nil when none.
inline MarkupNode* FindElement(const MarkupNodeRef& doc, const std::string& name) {
  std::vector<Node*> stack{doc.Get()};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (auto* e = DownCast<MarkupNode>(n); e && e->Text.ToString() == name) return e;
    for (Integer i = n->UboundChild(); i >= 0; --i) stack.push_back(n->Children()[i].Get());
  }
  return nullptr;
}

// The bytes each kind of node below holds inside, over three lines.
inline constexpr const char* kLinesInside = "x\ny\n  z";

// An element "item" whose node holds kLinesInside: the kinds whose inside a copy of the
// element must keep as it is.
struct LinesKind {
  const char* what;
  const char* item;
};
inline constexpr LinesKind kLinesKinds[] = {
    {"CDATA section", "<item><![CDATA[x\ny\n  z]]></item>"},
    {"comment", "<item><!-- x\ny\n  z --></item>"},
    {"processing instruction", "<item><?pi x\ny\n  z?></item>"},
    {"attribute value", "<item a=\"x\ny\n  z\"/>"},
    {"preserved text", "<item xml:space=\"preserve\">x\ny\n  z</item>"},
    {"preserved content that starts with an element", "<item xml:space=\"preserve\"><b/>x\ny\n  z</item>"},
    {"text beside an element", "<item>x\ny\n  z<b/></item>"},
};

}  // namespace savefidelity
