// Parse, write, parse again on arbitrary bytes. A failed parse must leave its receiver
// emptied; a tree that parsed must be written in the stored-bytes layout and read back as
// the same tree, and its indented rendering must read back without error.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "xml/XMLSourceDocument.h"
#include "xml/XML_Constants.h"
#include "xml/MarkupNode.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "round trip failed: %s\n", what);
    std::abort();
  }
}

// Node kinds, stored bytes and attributes in document order, without recursion.
std::string Dump(const NodeRef& root) {
  std::string out;
  std::vector<Node*> stack{root.Get()};
  while (!stack.empty()) {
    Node* node = stack.back();
    stack.pop_back();
    out += std::to_string(node->UboundChild());
    if (auto* e = DownCast<MarkupNode>(node)) {
      out += e->IsEmpty ? "E/" : "E";
      out += '[' + std::string(e->Text.View()) + ']';
      for (Integer i = 0; i < e->AttribNames().Count(); ++i)
        out += '{' + std::string(e->AttribNames()[i].View()) + '=' + std::string(e->AttribVals()[i].View()) + '}';
    } else {
      out += "T[" + std::string(node->Text.View()) + ']';
    }
    out += '\n';
    for (Integer i = node->UboundChild(); i >= 0; --i) stack.push_back(node->Child[i].Get());
  }
  return out;
}

// A start tag whose name ends in "/" and that has no attributes reads back as an
// empty-element tag: such names are not XML names and are left out of the comparison.
bool HasSlashEndedName(const NodeRef& root) {
  NodeRef list = root->ListAllProgenyFlat();
  for (const NodeRef& node : list->Child) {
    auto* e = DownCast<MarkupNode>(node.Get());
    if (e && Exists(e->Text) && e->Text.View().back() == '/') return true;
  }
  return false;
}

MarkupNodeRef Parse(const Tessel& source, bool keepWhite, VerdictRef& err) {
  MarkupNodeRef doc = New<MarkupNode>();
  doc->Parse(source, keepWhite, err);
  if (err) {
    Check(doc->UboundChild() == -1 && doc->Text.IsNil(), "a failed parse left nodes behind");
    return nullptr;
  }
  return doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool initialised = (XML_Constants::CreateTheXmlTables(), true);
  (void)initialised;
  const Tessel source(reinterpret_cast<const char*>(data), static_cast<Integer>(size));

  VerdictRef err;
  if (MarkupNodeRef doc = Parse(source, true, err)) {
    const Tessel written = doc->RenderAsStored();
    Check(!written.IsNil(), "the writer failed");
    VerdictRef again;
    MarkupNodeRef reread = Parse(written, true, again);
    Check(!again, "the stored-bytes layout did not read back");
    if (!HasSlashEndedName(doc)) {
      Check(Dump(reread) == Dump(doc), "the tree read back differs");
      Check(reread->RenderAsStored().View() == written.View(), "the second writing differs");
    }
    reread->Dispose();
    doc->Dispose();
  }

  // The parse for a verdict checks what the others let pass, and builds the same tree.
  VerdictRef checkedErr;
  MarkupNodeRef checked = New<XMLSourceDocument>();
  checked->Parse(source, true, checkedErr);
  if (MarkupNodeRef doc = Parse(source, true, err)) {
    Check(!checkedErr && Dump(checked) == Dump(doc), "the checked parse built another tree");
    doc->Dispose();
  } else {
    Check(checkedErr != nullptr, "the checked parse passed where the other failed");
  }
  checked->Dispose();

  if (MarkupNodeRef loose = Parse(source, false, err)) {
    const Tessel indented = loose->RenderWhiteLoose();
    Check(!indented.IsNil(), "the indented writer failed");
    VerdictRef again;
    MarkupNodeRef reread = Parse(indented, false, again);
    Check(!again, "the indented layout did not read back");
    reread->Dispose();
    loose->Dispose();
  }
  return 0;
}
