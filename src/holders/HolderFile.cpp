/*
 * Turns a holder's groups into holder XML text and back. Render writes the root start tag with its
 * CurrGroup attribute. Then, for each group, it writes an invisible marker item, the group's named
 * items and the group's kept items, each on a line that starts with CR. RenderItem adds up an
 * indentation estimate over the element tree before it renders anything, and ToCR folds an item's
 * line ends to CR. Read loads the file as UTF-8, parses it and hands back the holder root with its
 * document, or a failure message. WriteCTagHolderFile renders, converts line ends to the
 * save-lines preference and writes, showing a box when the write fails.
 */
#include "holders/HolderFile.h"

#include <utility>
#include <vector>

#include "platform/runtime/TextFilters.h"
#include "text/EncodingServices.h"
#include "text/Files.h"
#include "xml/Verdict.h"
#include "xml/XmlText.h"

namespace HolderFile {

const char* const kRootName = "arboletctagroot";
const char* const kItemName = "CustTagRoot";
const char* const kMarkerText = "Use Arbolet 1.03 or higher for this ctag file!";
const char* const kFileType = "Arbolet Holder";
const char* const kWriteError = "Disk error: Can't write to the element holder file.";
const char* const kCantRead = "That Holder file can't be read, perhaps it is being used by another program.";
const char* const kCorrupt = "That Holder file is corrupt, and can't be loaded.";
const char* const kInvalid = "That Holder file has invalid data, and can't be loaded.";

namespace {

// name="value", or name='value' when the value holds a double quote.
void Attr(String& out, const char* name, const String& value) {
  // The value itself is not escaped here, so callers pass text already escaped or checked; a value
  // such as say "x" is written as name='say "x"'.
  const char q = value.find('"') == String::npos ? '"' : '\'';
  out += ' ';
  out += name;
  out += '=';
  out += q;
  out += value;
  out += q;
}

String Escaped(const Tessel& value) { return XmlText::EscapeXMLAttrib(value).ToString(); }

// Searching back from position 0 can only match at the start.
bool StartsWith(const String& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool EndsWith(const String& s, const String& suffix) {
  // The size check comes first, so the offset below cannot wrap.
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A current-group name that would break the root's start tag is escaped; reading takes
// the stored text first and its unescaped form only when no group has the stored one.
String CurrGroupText(const Tessel& currGroup) {
  const String s = currGroup.ToString();
  // A name holding both quote kinds leaves Attr no quote character that is absent from the value,
  // so it is escaped along with names holding '<'.
  const bool bothQuotes = s.find('"') != String::npos && s.find('\'') != String::npos;
  if (s.find('<') != String::npos || bothQuotes) return Escaped(currGroup);
  return s;
}

}  // namespace

Tessel RenderItem(const MarkupNodeRef& element) {
  if (!element) return Tessel();
  // An explicit stack is used instead of recursion, so a deeply nested item cannot exhaust the
  // call stack while it is measured.
  std::vector<std::pair<Node*, Integer>> stack{{element.Get(), 0}};
  double cost = 0;
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    // For example, a node at depth 3 adds 18 bytes; depths past kMaxIndentLevel count as that
    // level.
    cost += 6.0 * std::min(depth, MarkupNode::kMaxIndentLevel);  // a start and an end line at most
    // Stops before RenderWhiteLoose runs, so an item whose indentation would pass the limit is
    // never rendered.
    if (cost > kMaxItemIndentBytes) return Tessel();
    for (Integer i = 0; i <= node->UboundChild(); ++i)
      if (Node* child = node->Children()[i].Get()) stack.emplace_back(child, depth + 1);
  }
  return element->RenderWhiteLoose();
}

Tessel ToCR(const Tessel& text) {
  const String s = text.ToString();
  // Text with no LF needs no change; any lone CRs already match.
  if (s.find('\n') == String::npos) return text;
  String out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // The CR of a CR LF pair is dropped and the LF becomes CR below, so "a\r\nb" and "a\nb" both
    // give "a\rb".
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    out += s[i] == '\n' ? '\r' : s[i];
  }
  return Tessel(out);
}

Tessel Render(const Array<NamedListRef>& sources, const Array<NamedListRef>& names,
              const Tessel& currGroup, const std::vector<KeptItem>& kept) {
  String out = "<";
  out += kRootName;
  Attr(out, "version", "1.1");
  Attr(out, "groupable", "true");
  Attr(out, "CurrGroup", CurrGroupText(currGroup));
  out += '>';
  for (Integer g = 0; g <= sources.Ubound(); ++g) {
    const NamedListRef& src = sources[g];
    // A group with no names list writes only its marker and kept items.
    const NamedListRef nm = g <= names.Ubound() ? names[g] : nullptr;
    const Tessel group = src ? src->Name : Tessel();
    // The marker is written even for an empty group, so reading creates the group again.
    out += "\r   <";
    out += kItemName;
    Attr(out, "invisible", "true");
    Attr(out, "name", kMarkerText);
    Attr(out, "group", Escaped(group));
    out += "/>";
    const auto item = [&](const Tessel& name, const Tessel& text) {
      const String source = ToCR(text).ToString();
      out += "\r   <";
      out += kItemName;
      Attr(out, "name", Escaped(name));
      Attr(out, "group", Escaped(group));
      // An empty source is written as a self-closing item.
      if (source.empty()) {
        out += "/>";
        return;
      }
      out += '>';
      // A source that is just a comment starts on its own indented line.
      if (StartsWith(source, "<!--") && EndsWith(source, "-->")) out += "\r      ";
      out += source;
      if (StartsWith(source, "<")) out += "\r   ";
      out += "</";
      out += kItemName;
      out += '>';
    };
    // The names drive the count; a name with no source at its index is written as an empty item.
    if (src && nm)
      for (Integer j = 0; j <= nm->Ubound(); ++j)
        item(nm->Data[j], j <= src->Ubound() ? src->Data[j] : Tessel());
    // Kept items follow the group's shown items, matched by group index.
    for (const KeptItem& k : kept)
      if (k.group == g) item(k.name, k.source);
  }
  out += "\r</";
  out += kRootName;
  out += '>';
  return Tessel(out);
}

Loaded Read(const Ref<FileRef>& file) {
  Loaded result;
  VerdictRef error;
  const String text = Files::ReadFileUTF8(file, error);
  // An empty result from a file that cannot be read is reported as unreadable; an empty readable
  // file goes on as an empty holder.
  if (text.empty() && !Files::CanReadFile(file)) {
    result.message = kCantRead;
    return result;
  }
  if (error) {
    result.message = kCorrupt;
    return result;
  }
  if (text.empty()) {
    // An empty file gives a childless root named "dummy" and no document, so the caller builds
    // only the default group.
    result.root = New<MarkupNode>();
    result.root->Text = Tessel("dummy");
    return result;
  }
  MarkupNodeRef doc;
  VerdictRef parseError;
  // The parse can fail through its result, its verdict or a missing document; any partial document
  // is disposed.
  if (!XmlText::ParseXMLSource(Tessel(text), doc, parseError) || parseError || !doc) {
    if (doc) doc->Dispose();
    result.message = kCorrupt;
    return result;
  }
  MarkupNodeRef root = doc->ElementGet(kRootName);
  // The tag text is checked as well, so only an element that really has the holder root name is
  // taken.
  if (!root || root->Text.ToString() != kRootName) {
    doc->Dispose();
    result.message = kInvalid;
    return result;
  }
  result.root = root;
  // The caller disposes of doc once it has used root.
  result.doc = doc;
  return result;
}

Boolean WriteCTagHolderFile(const Ref<FileRef>& file, const Array<NamedListRef>& sources,
                            const Array<NamedListRef>& names, const Tessel& currGroup,
                            const std::vector<HolderFile::KeptItem>& kept) {
  const Tessel text = HolderFile::Render(sources, names, currGroup, kept);
  // The file has the line ends of the save-lines preference; the items keep CR inside.
  const String written = ReplaceLineEndings(text.ToString(), EncodingServices::PrefSaveLinesText());
  // A nil file is treated as a failed write.
  if (!file || !Files::WriteFile(file, written, HolderFile::kFileType)) {
    Files::BeepBox(HolderFile::kWriteError);
    return false;
  }
  return true;
}

}  // namespace HolderFile
