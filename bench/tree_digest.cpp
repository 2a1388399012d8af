// tree_digest: prints, for generated random documents, everything the node model shows of
// them: the parse verdict and its position, the tree (kinds, names, attributes, texts), the
// recorded positions, the renderings, and the same again after a random run of edits.
// Build it from two versions of the code and compare the outputs: a change to how nodes are
// stored must leave them byte for byte the same.
//
//   tree_digest [COUNT] [SEED]      one line per document: its number and a digest
//   tree_digest -v INDEX [SEED]     the full record of one document
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "platform/runtime/Ref.h"
#include "platform/bytes/FastString.h"
#include "xml/OffsetTable.h"
#include "xml/Verdict.h"
#include "xml/TextNode.h"
#include "xml/XML_Constants.h"
#include "xml/MarkupNode.h"

namespace {

using Rng = std::mt19937;

// Returns a value in [0, n) from one draw of the generator, so n must be positive: Pick(rng, 3)
// gives 0, 1 or 2.
int Pick(Rng& rng, int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

// The counts passed to Pick for these tables (8 names, 10 texts) must match their sizes. The
// entity reference in kTexts is declared only when Document adds its DOCTYPE.
const char* const kNames[] = {"a", "b", "item", "p", "div", "x:y", "A", "long-name_1"};
const char* const kTexts[] = {"text",     " ",     "\n  ",  "caf\xC3\xA9",    "&amp;",
                              "a &lt; b", "&#65;", "&ent;", "  two  words  ", "\t"};

void AppendText(Rng& rng, std::string& s) {
  const int n = 1 + Pick(rng, 3);
  for (int i = 0; i < n; ++i) s += kTexts[Pick(rng, 10)];
}

// Names are drawn independently, so one element may carry the same attribute twice.
void AppendAttributes(Rng& rng, std::string& s) {
  const int n = Pick(rng, 4);
  for (int i = 0; i < n; ++i) {
    s += ' ';
    s += kNames[Pick(rng, 8)];
    s += Pick(rng, 2) ? "=\"v" : "='v";
    s += std::to_string(Pick(rng, 5));
    if (Pick(rng, 4) == 0) s += " &amp; more";
    // Closes the value with its opening quote: rfind finds the '=' just written, and the byte
    // after it is the '"' or '\'' appended with it. Neither the value nor " &amp; more" contains
    // '='.
    s += s[s.rfind('=') + 1];
  }
  // Adds whitespace inside the tag, before the '>' or '/>' that follows.
  if (Pick(rng, 6) == 0) s += "\n  ";
}

void AppendElement(Rng& rng, std::string& s, int depth) {
  const std::string name = kNames[Pick(rng, 8)];
  s += '<' + name;
  AppendAttributes(rng, s);
  // Elements at depth 6 are always empty, so the tree is at most seven elements deep. Shallower
  // elements are empty one time in five.
  if (depth > 5 || Pick(rng, 5) == 0) {
    s += "/>";
    return;
  }
  s += '>';
  const int n = Pick(rng, 6);
  for (int i = 0; i < n; ++i) {
    // Each of up to five children is a child element or a text three times in nine, or a comment,
    // a CDATA section or a processing instruction once in nine.
    switch (Pick(rng, 9)) {
      case 0:
      case 1:
      case 2:
        AppendElement(rng, s, depth + 1);
        break;
      case 3:
      case 4:
      case 5:
        AppendText(rng, s);
        break;
      case 6:
        s += "<!-- comment " + std::to_string(Pick(rng, 9)) + " -->";
        break;
      case 7:
        s += "<![CDATA[ <raw> & " + std::to_string(Pick(rng, 9)) + " ]]>";
        break;
      default:
        s += "<?pi data " + std::to_string(Pick(rng, 9)) + "?>";
        break;
    }
  }
  s += "</" + name + '>';
}

// The document depends only on the sequence of draws. Both builds being compared must make the
// same Pick calls in the same order, or every later choice shifts.
std::string Document(Rng& rng) {
  std::string s;
  if (Pick(rng, 3)) s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  if (Pick(rng, 3) == 0)
    s += "<!DOCTYPE a [\n<!ENTITY ent \"value\">\n<!ELEMENT a ANY>\n<!ATTLIST a x CDATA #IMPLIED>\n]>\n";
  if (Pick(rng, 5) == 0) s += "<!-- head -->\n";
  AppendElement(rng, s, 0);
  if (Pick(rng, 4) == 0) s += "\n<?tail pi?>\n";
  // Some documents are damaged, for the messages and their positions.
  if (Pick(rng, 4) == 0 && s.size() > 2) {
    const std::size_t at = static_cast<std::size_t>(Pick(rng, static_cast<int>(s.size())));
    static const char kBytes[] = "<>&\"'/=! ]";
    switch (Pick(rng, 3)) {
      case 0:
        s.erase(at, 1);
        break;
      case 1:
        s.insert(at, 1, kBytes[Pick(rng, 10)]);
        break;
      default:
        s[at] = kBytes[Pick(rng, 10)];
        break;
    }
  }
  return s;
}

// Writes one line per node, indented two spaces per depth: E with name, empty flag and attributes,
// T with text, or N for any other kind. It then recurses over children 0 through UboundChild
// inclusive.
void Dump(const NodeRef& node, int depth, std::string& out) {
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  if (auto el = TryCast<MarkupNode>(node)) {
    out += "E[" + (el->Text.IsNil() ? std::string("nil") : el->Text.ToString()) + "]";
    out += el->IsEmpty ? " empty" : "";
    for (Integer i = 0; i < el->AttribCount(); ++i)
      out += " " + el->AttribNames()[i].ToString() + "=" +
             (el->AttribVals()[i].IsNil() ? std::string("nil") : "{" + el->AttribVals()[i].ToString() + "}");
  } else if (auto text = TryCast<TextNode>(node)) {
    out += "T{" + (text->Text.IsNil() ? std::string("nil") : text->Text.ToString()) + "}";
  } else {
    out += "N";
  }
  out += " parent=" + std::string(node->Parent ? "yes" : "no") + "\n";
  for (Integer i = 0; i <= node->UboundChild(); ++i) Dump(node->Children()[i], depth + 1, out);
}

std::string Show(const Tessel& t) { return t.IsNil() ? std::string("(nil)") : t.ToString(); }

// A run of random edits through the node interface.
void Edit(Rng& rng, const MarkupNodeRef& root, std::string& out) {
  for (int step = 0; step < 12; ++step) {
    const NodeRef all = root->ListAllProgenyFlat();
    const Integer count = all->UboundChild() + 1;
    if (count == 0) return;
    NodeRef node = all->Children()[Pick(rng, count)];
    auto el = TryCast<MarkupNode>(node);
    const int op = Pick(rng, 10);
    out += "edit " + std::to_string(op) + "\n";
    if (!el) {
      // A node that is not an element can only be detached, on ops 0 to 2.
      if (op < 3 && node->Parent) node->LeaveParent();
      continue;
    }
    const Integer n = el->UboundChild() + 1;
    switch (op) {
      case 0:
        el->NewElementChild(Tessel("new"))->AttribAdd(Tessel("k"), Tessel("v"));
        break;
      case 1:
        if (n > 0) el->RemoveChild(Pick(rng, n));
        break;
      case 2:
        if (n > 1) el->MoveChild(Pick(rng, n), Pick(rng, n), false);
        break;
      case 3:
        if (n > 0) {
          // The wrapped range stays within the children: with n = 4 and first = 2, Pick(rng, 2)
          // adds 0 or 1, so the range ends at child 2 or 3.
          const Integer first = Pick(rng, n);
          el->WrapChildrenWith(first, first + Pick(rng, n - first), New<MarkupNode>());
        }
        break;
      case 4:
        el->AttribAlter(Tessel("x"), Tessel("altered"));
        break;
      case 5:
        if (el->AttribCount() > 0) el->AttribNumDelete(Pick(rng, el->AttribCount()));
        break;
      case 6:
        // The position may equal n, which inserts after the last child.
        el->InsertString(n > 0 ? Pick(rng, n + 1) : 0, Tessel("inserted"));
        break;
      case 7:
        el->MergeStringProgeny();
        break;
      case 8:
        if (el->Parent) el->ReplaceWithMyChildren();
        break;
      default: {
        MarkupNodeRef copy = New<MarkupNode>();
        copy->CopyProgeny(el);
        el->AppendAsMyChild(copy);
        break;
      }
    }
  }
}

std::string Record(std::uint32_t seed, int index) {
  // Each index gets its own generator, so "-v INDEX" rebuilds exactly the record that the counting
  // run digests for that index.
  Rng rng(seed * 7919u + static_cast<std::uint32_t>(index));
  const std::string doc = Document(rng);
  std::string out = "document:\n" + doc + "\n";
  // The document is parsed twice, first with keep on and then off. The generator keeps running, so
  // the second pass's edits differ from the first's.
  for (const Boolean keep : {true, false}) {
    MarkupNodeRef root = New<MarkupNode>();
    OffsetTableRef positions = New<OffsetTable>();
    VerdictRef err;
    root->Parse(Tessel(doc), keep, positions, err, nullptr);
    out += keep ? "keep:\n" : "loose:\n";
    // A failed parse records only the error position and reason, then moves on to the next pass.
    if (err) {
      out += "error " + std::to_string(err->CharPos) + " " + Show(err->Reason) + "\n";
      root->Dispose();
      continue;
    }
    Dump(root, 0, out);
    out += "positions";
    for (Integer i = 0; i <= positions->Data.Ubound(); ++i) out += " " + std::to_string(positions->Data[i]);
    out += "\nrender:\n" + Show(root->Render()) + "\nstored:\n" + Show(root->RenderAsStored()) +
           "\nloose:\n" + Show(root->RenderWhiteLoose()) + "\n";
    Edit(rng, root, out);
    Dump(root, 0, out);
    out += "edited:\n" + Show(root->Render()) + "\n";
    root->Dispose();
  }
  return out;
}

// 64-bit FNV-1a, using its standard offset basis and prime.
std::uint64_t Digest(const std::string& s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  XML_Constants::CreateTheXmlTables();
  if (argc >= 3 && std::strcmp(argv[1], "-v") == 0) {
    const std::uint32_t seed = argc >= 4 ? static_cast<std::uint32_t>(std::atoi(argv[3])) : 1;
    std::fputs(Record(seed, std::atoi(argv[2])).c_str(), stdout);
    return 0;
  }
  const int count = argc >= 2 ? std::atoi(argv[1]) : 2000;
  const std::uint32_t seed = argc >= 3 ? static_cast<std::uint32_t>(std::atoi(argv[2])) : 1;
  std::uint64_t all = 0;
  for (int i = 0; i < count; ++i) {
    const std::uint64_t d = Digest(Record(seed, i));
    // The combined value depends on the digests' order, so a change in any one document changes
    // the "all" line.
    all = all * 31 + d;
    std::printf("%d %016llx\n", i, static_cast<unsigned long long>(d));
  }
  std::printf("all %016llx\n", static_cast<unsigned long long>(all));
  return 0;
}
