// Random sequences of the tree's editing commands (Duplicate, Copy and Paste, a drag that
// moves or copies, Clear, Undo, Redo, Save) on real and edge-case documents, in both
// white-space modes and several indentations, for fixed seeds. After every step the current
// undo snapshot, and after every save the file, is read by a reader that shares no code with
// the program's (pugixml) and must hold the document's tree, and the program's own reader (as
// a window opens the file) must read the saved file to the same text; Undo and Redo must
// bring back the tree each state had, without a message, also where a drag took the XML
// declaration or the document type to a place no file holds them. A pasted copy holds what the copied node held;
// another program's text pasted holds its white space where the place it goes to keeps it.
#include <iconv.h>
#include <pugixml.hpp>

#include <QClipboard>
#include <QGuiApplication>
#include <functional>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "DocumentTestSupport.h"
#include "xml/SaveFidelityFixtures.h"
#include "xml/TextNode.h"

using namespace doctest;

namespace {

// A node as both readers see it: its kind, name, attributes (or a processing instruction's
// data) and children.
struct Item {
  char kind;  // 'E' element, 'T' text, 'C' comment, 'D' CDATA section, 'P' processing instruction, '!' doctype
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string value;
  std::vector<Item> children;
};

// Line ends as XML reads them: CR LF and a lone CR are LF.
std::string Lines(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool White(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool AllWhite(const std::string& s) {
  for (char c : s)
    if (!White(c)) return false;
  return true;
}
std::string Trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && White(s[a])) ++a;
  while (b > a && White(s[b - 1])) --b;
  return s.substr(a, b - a);
}
// White space collapsed to single spaces, for a document type's data.
std::string Collapsed(const std::string& s) {
  std::string out;
  for (char c : Trim(s)) {
    if (White(c)) {
      if (!out.empty() && out.back() == ' ') continue;
      c = ' ';
    }
    out += c;
  }
  return out;
}

// name="value" pairs of a processing instruction's data, as this test reads them; false when
// the data is not of that form.
bool PseudoAttributes(const std::string& data, std::vector<std::pair<std::string, std::string>>& out) {
  std::size_t i = 0;
  while (true) {
    while (i < data.size() && White(data[i])) ++i;
    if (i == data.size()) return !out.empty();
    const std::size_t eq = data.find('=', i);
    if (eq == std::string::npos) return false;
    const std::string name = Trim(data.substr(i, eq - i));
    std::size_t q = eq + 1;
    while (q < data.size() && White(data[q])) ++q;
    if (name.empty() || q >= data.size() || (data[q] != '"' && data[q] != '\'')) return false;
    const std::size_t close = data.find(data[q], q + 1);
    if (close == std::string::npos) return false;
    out.emplace_back(name, data.substr(q + 1, close - q - 1));
    i = close + 1;
  }
}

Item FromPugi(const pugi::xml_node& n) {
  Item item;
  switch (n.type()) {
    case pugi::node_element:
    case pugi::node_document:
      item.kind = 'E';
      item.name = n.name();
      for (const pugi::xml_attribute& a : n.attributes()) item.attributes.emplace_back(a.name(), a.value());
      break;
    case pugi::node_pcdata: item = {'T', "", {}, n.value(), {}}; break;
    case pugi::node_comment: item = {'C', "", {}, n.value(), {}}; break;
    case pugi::node_cdata: item = {'D', "", {}, n.value(), {}}; break;
    case pugi::node_doctype: item = {'!', "", {}, Collapsed(n.value()), {}}; break;
    case pugi::node_declaration:
      item.kind = 'P';
      item.name = "xml";
      for (const pugi::xml_attribute& a : n.attributes()) item.attributes.emplace_back(a.name(), a.value());
      break;
    case pugi::node_pi:
      item.kind = 'P';
      item.name = n.name();
      if (!PseudoAttributes(n.value(), item.attributes)) item.value = Trim(n.value());
      break;
    default: item.kind = '?';
  }
  for (const pugi::xml_node& c : n.children()) item.children.push_back(FromPugi(c));
  return item;
}

// The program's tree as the same items.
Item FromTree(const Node& n) {
  Item item;
  const std::string text = n.Text.IsNil() ? std::string() : n.Text.ToString();
  if (const MarkupNode* e = n.AsMarkupNode()) {
    if (!text.empty() && text[0] == '?') {
      item.kind = 'P';
      item.name = text.substr(1);
      const bool raw = e->AttribNames().Count() == 1 && e->AttribVals()[0].IsNil() == false &&
                       e->AttribVals()[0].Length() == 0;
      if (raw) {
        std::string data = e->AttribNames()[0].ToString();
        if (!PseudoAttributes(data, item.attributes)) item.value = Trim(data);
        return item;
      }
    } else if (text == "!DOCTYPE") {
      item.kind = '!';
      std::string data;
      for (Integer i = 0; i < e->AttribNames().Count(); ++i) data += " " + e->AttribNames()[i].ToString();
      item.value = Collapsed(data);
      return item;
    } else {
      item.kind = 'E';
      item.name = text;
    }
    for (Integer i = 0; i < e->AttribNames().Count(); ++i)
      item.attributes.emplace_back(e->AttribNames()[i].ToString(), e->AttribVals()[i].ToString());
  } else if (text.rfind("<!--", 0) == 0) {
    item = {'C', "", {}, text.substr(4, text.size() - 7), {}};
  } else if (text.rfind("<![CDATA[", 0) == 0) {
    item = {'D', "", {}, text.substr(9, text.size() - 12), {}};
  } else {
    item = {'T', "", {}, text, {}};
  }
  for (const NodeRef& c : n.Children()) item.children.push_back(FromTree(*c));
  return item;
}

// The reading a white-space mode gives: line ends as XML reads them; adjacent texts as one.
// With white space ignored, outside xml:space="preserve", a text of white space alone is
// dropped and the others are trimmed, their runs of white space one space (texts side by side
// meet with the white space the first was read with, which its node does not hold). Where
// white space is kept (all of it, or under xml:space="preserve"), every byte of every text
// counts.
void Normalise(Item& item, bool ignoreWhite, bool preserve) {
  for (auto& [name, value] : item.attributes) {
    value = Lines(value);
    if (name == "xml:space" && (value == "preserve" || value == "default")) preserve = value == "preserve";
  }
  item.value = Lines(item.value);
  std::vector<Item> kept;
  for (Item& c : item.children) {
    Normalise(c, ignoreWhite, preserve);
    if (c.kind == 'T' && !kept.empty() && kept.back().kind == 'T') {
      kept.back().value += c.value;
      continue;
    }
    kept.push_back(std::move(c));
  }
  item.children.clear();
  for (Item& c : kept) {
    if (c.kind == 'T' && ignoreWhite && !preserve) {
      if (AllWhite(c.value)) continue;
      c.value = Collapsed(c.value);
    }
    item.children.push_back(std::move(c));
  }
}

void Print(const Item& item, int depth, std::string& out) {
  out += std::string(static_cast<std::size_t>(2 * depth), ' ') + item.kind + " " + item.name;
  for (const auto& [name, value] : item.attributes) out += " {" + name + "}={" + value + "}";
  if (!item.value.empty() || item.kind != 'E') out += " [" + item.value + "]";
  out += "\n";
  for (const Item& c : item.children) Print(c, depth + 1, out);
}

std::string Reading(Item item, bool ignoreWhite) {
  Normalise(item, ignoreWhite, false);
  std::string out;
  Print(item, 0, out);
  return out;
}

// What the text holds, as the other reader reads it; the reason when it refuses it.
std::string ReadText(std::string text, bool ignoreWhite) {
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  pugi::xml_document doc;
  // As a fragment: a tree may hold no element at its top, or several, or text there.
  const unsigned options = pugi::parse_minimal | pugi::parse_pi | pugi::parse_comments | pugi::parse_cdata |
                           pugi::parse_declaration | pugi::parse_doctype | pugi::parse_ws_pcdata |
                           pugi::parse_fragment;
  const pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
  if (!result) return std::string("unreadable: ") + result.description() + " at " + std::to_string(result.offset);
  return Reading(FromPugi(doc), ignoreWhite);
}

std::string ReadTree(const MarkupNodeRef& root, bool ignoreWhite) { return Reading(FromTree(*root), ignoreWhite); }

// Real documents (one with CR LF line ends) and edge cases: line ends inside every kind of
// node, preserved and mixed content, empty elements, references, a document type with an
// internal subset.
std::vector<std::pair<std::string, std::string>> Documents() {
  return {
      {"book.xml", savefidelity::Fixture("book.xml")},
      {"page.xhtml", savefidelity::Fixture("page.xhtml")},
      {"crlf.xml", savefidelity::Fixture("crlf.xml")},
      {"edges.xml",
       "<?xml version=\"1.0\"?>\n"
       "<!-- a comment\n   over lines -->\n"
       "<doc a=\"one\ntwo\n  three\">\n"
       "  <code><![CDATA[if (a < b) {\n    x();\n}]]></code>\n"
       "  <?build step=\"1\"\n     mode='fast'?>\n"
       "  <?note free\n   text?>\n"
       "  <pre xml:space=\"preserve\">line one\n    line two <b>bold</b>\n  end</pre>\n"
       "  <p>Text &amp; more\n   on a second line <i>in</i> mixed.</p>\n"
       "  <box>\n    <empty/>\n    <!--x\ny-->\n    <deep><deeper><deepest k='v'/></deeper></deep>\n  </box>\n"
       "</doc>\n"},
  };
}

// Documents whose content keeps its white space under xml:space="preserve": nested, overridden by
// xml:space="default" inside, around mixed content, CDATA sections and comments.
std::vector<std::pair<std::string, std::string>> PreservedDocuments() {
  return {
      {"drawing.svg",
       "<?xml version=\"1.0\"?>\n"
       "<svg xmlns=\"http://www.w3.org/2000/svg\" xml:space=\"preserve\">\n"
       "  <text x=\"1\"><tspan>a</tspan> <tspan>b</tspan> and <tspan>c</tspan></text>\n"
       "  <g xml:space=\"default\">\n"
       "    <text>  spaced   out  </text>\n"
       "    <desc xml:space=\"preserve\">Hello <b>x</b> <i>y</i>\n  </desc>\n"
       "  </g>\n"
       "  <text><![CDATA[ kept ]]> <!-- c --> <tspan> </tspan></text>\n"
       "</svg>\n"},
      {"article.xml",
       "<article>\n"
       "  <title>Code</title>\n"
       "  <programlisting xml:space=\"preserve\">int main() {\n    <emphasis>return</emphasis> 0;\n}\n"
       "</programlisting>\n"
       "  <para>Some <emphasis>text</emphasis> here.</para>\n"
       "  <w:p xmlns:w=\"urn:w\"><w:r><w:t xml:space=\"preserve\"> lead </w:t></w:r><w:r><w:t "
       "xml:space=\"preserve\"> </w:t></w:r> <w:r><w:t>tail</w:t></w:r></w:p>\n"
       "</article>\n"},
  };
}

// Another program's text on the clipboard: two elements with white space between them.
constexpr const char* kOtherProgramsText = "<q><i>c</i> <i>d</i></q>";

// Every node of the tree.
std::unordered_set<const Node*> Nodes(const Node& root) {
  std::unordered_set<const Node*> all;
  std::vector<const Node*> open{&root};
  while (!open.empty()) {
    const Node* n = open.back();
    open.pop_back();
    all.insert(n);
    for (const NodeRef& c : n->Children()) open.push_back(c.Get());
  }
  return all;
}

// The first node of the tree that is not among before, whose parent is: a node inserted since.
const Node* Inserted(const Node& root, const std::unordered_set<const Node*>& before) {
  for (const Node* n : Nodes(root))
    if (!before.count(n) && n->Parent && before.count(n->Parent.Get())) return n;
  return nullptr;
}

// Whether the content of node keeps its white space with white space ignored: the nearest
// xml:space="preserve" or "default" above it, or on it, says which.
bool UnderPreserve(const Node* node) {
  for (; node; node = node->Parent.Get())
    if (const MarkupNode* e = node->AsMarkupNode())
      for (Integer i = 0; i < e->AttribNames().Count(); ++i)
        if (e->AttribNames()[i].View() == "xml:space") {
          const std::string_view v = e->AttribVals()[i].View();
          if (v == "preserve" || v == "default") return v == "preserve";
        }
  return false;
}

// Another program's text as pugixml reads it, its white space kept or not.
std::string OtherProgramsReading(bool keepWhite) {
  pugi::xml_document doc;
  doc.load_string(kOtherProgramsText, pugi::parse_default | (keepWhite ? pugi::parse_ws_pcdata : 0));
  return Reading(FromPugi(doc.first_child()), false);
}

// Whether the XML declaration and the document type are where a file holds them: the
// declaration first of all, the document type at the top before the first element. A tree may
// hold them anywhere (a drag takes them there, and Undo and Redo step through such states),
// but no reader reads such a file.
bool InItsPlace(const MarkupNode& root) {
  bool element = false;
  for (Integer i = 0; i < root.Children().Count(); ++i) {
    const Node& n = *root.Children()[i];
    const std::string text = n.Text.IsNil() ? std::string() : n.Text.ToString();
    if ((text == "?xml" && i > 0) || (text == "!DOCTYPE" && element)) return false;
    element = element || (n.AsMarkupNode() && text[0] != '?' && text[0] != '!');
  }
  std::vector<const Node*> below;
  for (const NodeRef& n : root.Children())
    for (const NodeRef& c : n->Children()) below.push_back(c.Get());
  while (!below.empty()) {
    const Node* n = below.back();
    below.pop_back();
    if (n->AsMarkupNode() && (n->Text.View() == "?xml" || n->Text.View() == "!DOCTYPE")) return false;
    for (const NodeRef& c : n->Children()) below.push_back(c.Get());
  }
  return true;
}

class EditSequenceTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    undos_ = Settings::MaxXMLUndos;
    indent_ = Settings::SourceViewIndent;
    tab_ = Settings::SourceIndentIsTab;
    Settings::MaxXMLUndos = 1000;
  }
  void TearDown() override {
    Settings::MaxXMLUndos = undos_;
    Settings::SourceViewIndent = indent_;
    Settings::SourceIndentIsTab = tab_;
    Settings::ViewIgnoreWhiteSpace = false;
    DocumentTest::TearDown();
  }

  // Runs a sequence of steps for each seed from first to last, on one of the documents; a
  // fault ends its sequence.
  void Run(unsigned first, unsigned last, int steps,
           const std::vector<std::pair<std::string, std::string>>& documents = Documents()) {
    for (unsigned seed = first; seed <= last; ++seed) RunSeed(seed, steps, documents);
  }
  void RunSeed(unsigned seed, int steps, const std::vector<std::pair<std::string, std::string>>& documents);
  // Copy and Paste: the pasted node holds what the copied node held; another program's text
  // (at random, in place of the copy) holds its white space where the place it goes keeps it.
  void CopyAndPaste(Ref<DocumentWindow>& w, const std::function<void()>& selectRow, bool otherProgram,
                    bool ignoreWhite);

 private:
  Integer undos_ = 0;
  Integer indent_ = 0;
  Boolean tab_ = false;
};

void EditSequenceTest::CopyAndPaste(Ref<DocumentWindow>& w, const std::function<void()>& selectRow,
                                    bool otherProgram, bool ignoreWhite) {
  selectRow();
  const Integer row = w->treeView->ListIndex();
  const NodeRef copied = row >= 0 ? w->treeView->NodeOfRow(row) : NodeRef();
  // Texts side by side are one text, as any reader reads them.
  const std::string copiedReading = copied ? Reading(FromTree(*copied), false) : std::string();
  w->mCopy();
  if (otherProgram) QGuiApplication::clipboard()->setText(kOtherProgramsText);
  selectRow();
  const auto before = Nodes(*w->Doc().Root());
  w->mPaste();
  const Node* pasted = Inserted(*w->Doc().Root(), before);
  if (!pasted || (!otherProgram && !copied)) return;
  const std::string expected = otherProgram
                                   ? OtherProgramsReading(!ignoreWhite || UnderPreserve(pasted->Parent.Get()))
                                   : copiedReading;
  ASSERT_EQ(Reading(FromTree(*pasted), false), expected) << "the node pasted";
}

// ---- Declaration edits in documents of other encodings ----------------------------------------

// bytes converted from one encoding to another with iconv; false when they are not in the
// first or the second cannot hold them.
bool Convert(const char* from, const char* to, const std::string& bytes, std::string& out) {
  const iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.assign(bytes.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size(), outLeft = out.size();
  char* end = out.data();
  const bool done = iconv(cd, &in, &inLeft, &end, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return done;
}

// A file's bytes as an XML reader takes them: after a UTF-8 byte-order mark; in the encoding
// the declaration at the very start names ("<?xml" and white space), else in UTF-8, which they
// must then be. The text in UTF-8, or "unreadable: " and why.
std::string AsAReaderTakesThem(std::string bytes) {
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  std::string encoding = "UTF-8";
  std::vector<std::pair<std::string, std::string>> pseudo;
  const std::size_t end = bytes.find("?>");
  if (bytes.size() > 5 && bytes.rfind("<?xml", 0) == 0 && White(bytes[5]) && end != std::string::npos &&
      PseudoAttributes(bytes.substr(5, end - 5), pseudo))
    for (const auto& [name, value] : pseudo)
      if (name == "encoding") encoding = value;
  std::string text;
  if (!Convert(encoding.c_str(), "UTF-8", bytes, text)) return "unreadable: not " + encoding;
  return text;
}

// A saved file as the program reads it back, the way a window's open reads it: its text in
// UTF-8, or "unreadable: " and why.
std::string AsTheProgramReadsIt(const Ref<FileRef>& file) {
  const Document::Reading read = Document::Read(file);
  if (read.error) return "unreadable: " + read.error->Reason.ToString();
  return read.text.IsNil() ? std::string("unreadable: no text") : read.text.ToString();
}

// Documents in ISO-8859-1, KOI8-R and windows-1252, and one in UTF-8 naming no encoding, each
// quoting a declaration that names another encoding (or one no converter knows) in a comment,
// a CDATA section or a processing instruction; in UTF-8, with the encoding each is written in.
struct EncodedDocument {
  const char* name;
  const char* encoding;  // "" for UTF-8 naming none
  std::string text;
};
std::vector<EncodedDocument> EncodedDocuments() {
  const auto declared = [](const std::string& encoding) {
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>";
  };
  return {
      {"latin.xml", "ISO-8859-1",
       declared("ISO-8859-1") + "\n<!-- a file in Russian starts so: " + declared("KOI8-R") +
           " -->\n<doc lang=\"fran\xC3\xA7" "ais\">\n  <p>caf\xC3\xA9 na\xC3\xAFve</p>\n  <code><![CDATA[" +
           declared("x-no-such-encoding") + "]]></code>\n  <p>\xC3\xA0 bient\xC3\xB4t</p>\n</doc>\n"},
      {"koi8.xml", "KOI8-R",
       declared("KOI8-R") + "\n<?example " + declared("ISO-8859-1") +
           "\n<doc>\n  <p>\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82</p>\n  <p a=\"\xD0\xB4\xD0\xB0\">"
           "\xD0\xBC\xD0\xB8\xD1\x80</p>\n</doc>\n"},
      {"cp1252.xml", "windows-1252",
       declared("windows-1252") + "\n<doc>\n  <!-- " + declared("ISO-8859-1") +
           " -->\n  <p>\xE2\x82\xAC 5 \xE2\x80\x94 d\xC3\xA9j\xC3\xA0 vu</p>\n</doc>\n"},
      {"undeclared.xml", "",
       "<!-- " + declared("ISO-8859-1") + " -->\n<doc>\n  <p>caf\xC3\xA9</p>\n  <p>" + declared("KOI8-R") +
           "</p>\n</doc>\n"},
  };
}

// The declaration edits: the tree's declaration renamed to another target or deleted; in the
// source view the declaration deleted, or a character typed, and the text saved there. Among
// them Undo, Redo, Clear, Duplicate and saves of the tree. Every save is read as a reader
// takes the file, without a question first.
class DeclarationEditSequenceTest : public EditSequenceTest {
 protected:
  // Saving in the declared encoding (every test's set-up turns it off again).
  void SetUp() override {
    EditSequenceTest::SetUp();
    Settings::CanSaveNonUTF8 = true;
  }
  void RunDeclarationSeeds(unsigned first, unsigned last, int steps) {
    for (unsigned seed = first; seed <= last; ++seed) RunDeclarationSeed(seed, steps);
  }
  void RunDeclarationSeed(unsigned seed, int steps);
};

void DeclarationEditSequenceTest::RunDeclarationSeed(unsigned seed, int steps) {
  std::mt19937 random(seed);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto documents = EncodedDocuments();
  const EncodedDocument& d = documents[static_cast<std::size_t>(pick(static_cast<int>(documents.size())))];
  const bool ignoreWhite = pick(2) == 0;
  Settings::ViewIgnoreWhiteSpace = ignoreWhite;
  SCOPED_TRACE("seed " + std::to_string(seed) + ", " + d.name + (ignoreWhite ? ", white space ignored" : ""));
  std::string bytes = d.text;
  if (*d.encoding) {
    ASSERT_TRUE(Convert("UTF-8", d.encoding, d.text, bytes));
  }
  ScriptedDialogs dialogs;
  Write(d.name, bytes);
  Ref<DocumentWindow> w = Open(d.name);
  ASSERT_TRUE(w && w->ModeIsXML);
  Document& doc = w->Doc();
  // The first character of the document's text that is not ASCII: typed again, it fits the
  // encoding the document was read in.
  const std::size_t high = d.text.find_first_of("\xC3\xD0\xD1\xE2");
  const std::string typed = d.text.substr(high, d.text[high] == '\xE2' ? 3 : 2);
  const auto checkSaved = [&](const std::string& expected) {
    const std::string saved = Read(d.name);
    const std::string taken = AsAReaderTakesThem(saved);
    ASSERT_EQ(ReadText(taken, ignoreWhite), expected) << saved;
    // The program reads the file it wrote to the same characters, as it opens it again.
    ASSERT_EQ(AsTheProgramReadsIt(File(d.name)), taken) << saved;
  };
  std::string log;
  for (int step = 0; step < steps; ++step) {
    const Integer rows = w->treeView->uBoundRows + 1;
    const auto selectRow = [&](Integer row) {
      for (Integer r = 0; r < rows; ++r) w->treeView->SetSelected(r, r == row);
    };
    const int verb = pick(9);
    const char* const verbs[] = {"rename the declaration", "delete the first node", "source view: delete the declaration and save",
                                 "source view: type and save", "undo", "redo", "save", "clear", "duplicate"};
    log += std::string(verbs[verb]) + "; ";
    SCOPED_TRACE(log);
    const MarkupNodeRef first = doc.Root()->XMLChild(0);
    switch (verb) {
      case 0:
        if (first && first->IsPI()) {
          first->NameSet(Tessel(pick(2) == 0 ? "?xml-model" : "?xml-stylesheet"));
          w->RelayObject(NodeRef(first));
        }
        break;
      case 1:
        if (rows > 0) {
          selectRow(0);
          w->mClear();
        }
        break;
      case 2:
      case 3: {
        if (doc.Root()->Children().Count() == 0 || !InItsPlace(*doc.Root())) break;
        ASSERT_TRUE(w->FlipMode());
        ASSERT_TRUE(w->ModeIsSource);
        const String text = w->sourceField->Text();
        if (verb == 2 && text.rfind("<?xml", 0) == 0) {
          w->sourceField->SetSelStart(0);
          w->sourceField->SetSelLength(static_cast<Integer>(text.find("?>")) + 2);
          w->sourceField->SetSelText("");
        } else if (verb == 3) {
          const std::size_t p = text.find("<p>");
          if (p != String::npos) {
            w->sourceField->SetSelStart(static_cast<Integer>(QString::fromUtf8(text.data(), static_cast<int>(p)).size()) + 3);
            w->sourceField->SetSelText(typed);
          }
        }
        ASSERT_TRUE(w->mSaveFile());
        checkSaved(ReadText(w->sourceField->Text(), ignoreWhite));
        ASSERT_TRUE(w->FlipMode());
        ASSERT_TRUE(w->ModeIsXML);
        break;
      }
      case 4:
        w->_EditUndo_Action();
        break;
      case 5:
        w->_EditRedo_Action();
        break;
      case 6:
        if (doc.Root()->Children().Count() > 0 && InItsPlace(*doc.Root())) {
          ASSERT_TRUE(w->mSaveFile());
          checkSaved(ReadTree(doc.Root(), ignoreWhite));
        }
        break;
      case 7:
      case 8:
        // Not the first rows, so that the declaration mostly stays for the edits above.
        if (rows > 2) {
          selectRow(2 + pick(static_cast<int>(rows - 2)));
          if (verb == 7)
            w->mClear();
          else
            w->mDuplicateSelectedXML();
        }
        break;
    }
    if (HasFatalFailure()) return;
    if (verb == 2 || verb == 3 || verb == 6) {
      ASSERT_TRUE(dialogs.requests.empty()) << dialogs.requests.front().message;
    }
    dialogs.requests.clear();
  }
  w->Doc().SetModified(false);
  w->Close();
}

TEST_F(DeclarationEditSequenceTest, SeedsOneToForty) { RunDeclarationSeeds(1, 40, 25); }
TEST_F(DeclarationEditSequenceTest, SeedsFortyOneToEighty) { RunDeclarationSeeds(41, 80, 25); }

void EditSequenceTest::RunSeed(unsigned seed, int steps,
                               const std::vector<std::pair<std::string, std::string>>& documents) {
  {
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto& [name, bytes] = documents[static_cast<std::size_t>(pick(static_cast<int>(documents.size())))];
    const bool ignoreWhite = pick(2) == 0;
    Settings::ViewIgnoreWhiteSpace = ignoreWhite;
    Settings::SourceViewIndent = pick(4);
    Settings::SourceIndentIsTab = pick(4) == 0;
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + name + (ignoreWhite ? ", white space ignored" : "") +
                 ", indent " + std::to_string(Settings::SourceViewIndent) +
                 (Settings::SourceIndentIsTab ? " tabs" : ""));
    ScriptedDialogs dialogs;
    Write(name, bytes);
    Ref<DocumentWindow> w = Open(name);
    ASSERT_TRUE(w && w->ModeIsXML);
    Document& doc = w->Doc();
    // The tree each snapshot holds, by its place in the history.
    std::vector<std::string> states{ReadTree(doc.Root(), ignoreWhite)};
    std::string log;
    for (int step = 0; step < steps; ++step) {
      const Integer rows = w->treeView->uBoundRows + 1;
      const auto selectRow = [&] {
        for (Integer r = 0; r < w->treeView->uBoundRows + 1; ++r) w->treeView->SetSelected(r, false);
        if (rows > 0) w->treeView->SetSelected(pick(static_cast<int>(rows)), true);
      };
      const int verb = pick(11);
      const char* const verbs[] = {"expand", "duplicate", "copy and paste", "drag a copy", "drag", "clear",
                                   "undo",   "undo",      "redo",           "save",        "source view and back"};
      log += std::string(verbs[verb]) + "; ";
      SCOPED_TRACE(log);
      const Integer before = doc.Position();
      switch (verb) {
        case 0:
          selectRow();
          w->mExpandFull();
          break;
        case 1:
          selectRow();
          w->mDuplicateSelectedXML();
          break;
        case 2:
          CopyAndPaste(w, selectRow, pick(4) == 0, ignoreWhite);
          if (HasFatalFailure()) return;
          break;
        case 3:
        case 4:
          selectRow();
          if (rows > 0) w->treeView->MoveSelectedXMLToRow(pick(static_cast<int>(rows)), verb == 3);
          break;
        case 5:
          selectRow();
          w->mClear();
          break;
        case 6:
        case 7:
          w->_EditUndo_Action();
          break;
        case 8:
          w->_EditRedo_Action();
          break;
        case 9:
          // The save of an empty tree, or of a declaration out of its place, asks first: left to
          // the tests of the save's questions.
          if (doc.Root()->Children().Count() > 0 && InItsPlace(*doc.Root())) {
            ASSERT_TRUE(w->mSaveFile());
            const std::string saved = Read(name);
            ASSERT_EQ(ReadText(saved, ignoreWhite), ReadTree(doc.Root(), ignoreWhite)) << saved;
            // Opened again by the program: the text saved, after any byte-order mark.
            ASSERT_EQ(AsTheProgramReadsIt(File(name)), saved.rfind("\xEF\xBB\xBF", 0) == 0 ? saved.substr(3) : saved);
          }
          break;
        case 10:
          // The source view shows the tree's text, whether the tree was edited since it was read
          // or not, and the switch back leaves the tree as it was.
          if (doc.Root()->Children().Count() > 0 && InItsPlace(*doc.Root())) {
            const std::string shown = ReadTree(doc.Root(), ignoreWhite);
            ASSERT_TRUE(w->FlipMode());
            ASSERT_TRUE(w->ModeIsSource);
            ASSERT_EQ(ReadText(w->sourceField->Text(), ignoreWhite), shown);
            ASSERT_TRUE(w->FlipMode());
            ASSERT_TRUE(w->ModeIsXML);
          }
          break;
      }
      // A drag into itself is refused with a message; a step of the history or a save shows none.
      if (verb >= 6) {
        ASSERT_TRUE(dialogs.requests.empty()) << dialogs.requests.front().message;
      }
      dialogs.requests.clear();
      const Integer at = doc.Position();
      ASSERT_GE(at, 0);
      const std::string tree = ReadTree(doc.Root(), ignoreWhite);
      const std::string snapshot = doc.SnapshotText(at).ToString();
      if (InItsPlace(*doc.Root())) {
        ASSERT_EQ(ReadText(snapshot, ignoreWhite), tree) << snapshot;
      }
      if (verb == 6 || verb == 7 || verb == 8) {
        ASSERT_LT(static_cast<std::size_t>(at), states.size());
        ASSERT_EQ(tree, states[static_cast<std::size_t>(at)]) << "the state the step came back to";
      } else {
        // A change is a new snapshot, and the redo branch goes; anything else keeps them.
        ASSERT_GE(at, before);
        if (at > before) states.resize(static_cast<std::size_t>(at) + 1);
        states[static_cast<std::size_t>(at)] = tree;
      }
    }
    w->Doc().SetModified(false);
    w->Close();
  }
}

// Each test its own seeds, so that they run side by side.
TEST_F(EditSequenceTest, SeedsOneToFifty) { Run(1, 50, 30); }
TEST_F(EditSequenceTest, SeedsFiftyOneToOneHundred) { Run(51, 100, 30); }
TEST_F(EditSequenceTest, SeedsOneHundredAndOneToOneHundredAndFifty) { Run(101, 150, 30); }
TEST_F(EditSequenceTest, SeedsOneHundredAndFiftyOneToTwoHundred) { Run(151, 200, 30); }
TEST_F(EditSequenceTest, PreservedContentSeedsOneToOneHundred) { Run(1, 100, 30, PreservedDocuments()); }

}  // namespace
