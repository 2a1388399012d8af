// Saving the document window's document: the questions, the text in the declared
// encoding with the chosen line end and byte-order mark, the safe writer, and the
// declared encoding read from and rewritten in either view.
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "services/AppRequests.h"
#include "services/PreferenceStore.h"
#include "services/Settings.h"
#include "services/Numbers.h"
#include "services/SourceText.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/RuntimeHost.h"
#include "platform/runtime/StrComp.h"
#include "platform/runtime/TextConverter.h"
#include "text/DeclaredEncoding.h"
#include "text/FileFastString.h"
#include "text/Files.h"
#include "widgets/AskDialog.h"
#include "editor/DocumentWindow.h"
#include "xml/XmlText.h"

namespace {

const char* const kFileType = "Arbolet Document";
const char* const kRenderFailedSave =
    "Unable to save! Error: 'the document could not be written out as text' occurred during save! The file "
    "is as it was.";

// The text encoding to write enc in, with an explicit byte order for the Unicode forms
// (so that the converter adds no byte-order mark of its own); nil when there is none.
Ref<TextEncoding> OutputEncoding(const Ref<Encoding>& enc) {
  if (!enc) return nullptr;
  switch (enc->UTF) {
    case 8:
      return Encodings::UTF8();
    case 16:
      return enc->BE ? Encodings::UTF16BE() : Encodings::UTF16LE();
    case 32:
      return enc->BE ? Encodings::UTF32BE() : Encodings::UTF32LE();
    default:
      return enc->PlatformEncoding(true);
  }
}

// The code point of the UTF-8 sequence at text[i] and its length (1 for a stray byte).
Integer CodePointAt(const String& text, std::size_t i, std::size_t& length) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = b(i);
  length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  if (i + length > text.size() || c < 0xC0) {
    length = 1;
    return c;
  }
  Integer cp = length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (b(i + k) & 0x3F);
  return cp;
}

// The byte ranges [first, second) of text where a character reference would not be read as
// the character it stands for: comments, processing instructions, CDATA sections, the document
// type declaration, and names (of elements, attributes and entity references). References are
// read in character data and attribute values only.
std::vector<std::pair<std::size_t, std::size_t>> PlacesWithoutReferences(std::string_view t) {
  std::vector<std::pair<std::size_t, std::size_t>> places;
  const std::size_t n = t.size();
  const auto until = [&](std::size_t from, std::string_view end) {
    const std::size_t at = t.find(end, from);
    return at == std::string_view::npos ? n : at + end.size();
  };
  const auto add = [&](std::size_t from, std::size_t to) {
    if (from < to) places.emplace_back(from, std::min(to, n));
  };
  // An entity reference's name, from its "&" to its ";" (or to what cannot be in a name).
  const auto reference = [&](std::size_t at) {
    std::size_t end = t.find_first_of(";&<>\"' \t\r\n", at + 1);
    end = end == std::string_view::npos ? n : end + (t[end] == ';' ? 1 : 0);
    add(at, end);
    return end;
  };
  for (std::size_t i = 0; i < n;) {
    if (t[i] == '&') {
      i = reference(i);
    } else if (t[i] != '<') {
      ++i;
    } else if (t.compare(i, 4, "<!--") == 0 || t.compare(i, 2, "<?") == 0 || t.compare(i, 9, "<![CDATA[") == 0) {
      const std::size_t end = until(i + 2, t[i + 1] == '?' ? "?>" : t[i + 2] == '-' ? "-->" : "]]>");
      add(i, end);
      i = end;
    } else if (t.compare(i, 2, "<!") == 0) {
      // The document type declaration, its internal subset and the comments in it.
      std::size_t j = i + 2;
      int depth = 0;
      char quote = 0;
      while (j < n) {
        const char c = t[j];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (t.compare(j, 4, "<!--") == 0) {
          j = until(j + 4, "-->");
          continue;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '[') {
          ++depth;
        } else if (c == ']') {
          --depth;
        } else if (c == '>' && depth <= 0) {
          ++j;
          break;
        }
        ++j;
      }
      add(i, j);
      i = j;
    } else {
      // A tag: its names, and the references' names in its attribute values.
      std::size_t from = i;
      std::size_t j = i + 1;
      while (j < n && t[j] != '>') {
        if (t[j] == '"' || t[j] == '\'') {
          add(from, j + 1);
          const char quote = t[j];
          std::size_t k = j + 1;
          while (k < n && t[k] != quote) k = t[k] == '&' ? reference(k) : k + 1;
          j = from = k;
        }
        ++j;
      }
      add(from, j + 1);
      i = j + 1;
    }
  }
  return places;
}

String HexRef(Integer cp) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "&#x%X;", static_cast<unsigned>(cp));
  return buffer;
}

}  // namespace

// ---- Saving ---------------------------------------------------------------------------------

Boolean DocumentWindow::_FileSave_Action() {
  if (!MyFile) {
    mSaveAs();
    return !MyFile ? false : !AlteredFromFile;
  }
  return mSaveFile();
}

Boolean DocumentWindow::_FileSaveAs_Action() {
  mSaveAs();
  return true;
}

Boolean DocumentWindow::NiceSave() { return !AlteredFromFile || mSaveFile(); }

// The file chosen in the dialog becomes the document's file only when the save
// completes; a save that stops after the dialog leaves the document's file as it was.
void DocumentWindow::mSaveAs() {
  const Ref<FileRef> kept = MyFile;
  MyFile = nullptr;
  saveAsOf_ = kept;
  const Boolean saved = mSaveFile();
  saveAsOf_ = nullptr;
  if (!saved) MyFile = kept;
}

Boolean DocumentWindow::mSaveFile() {
  String unknownName;
  Ref<Encoding> enc = DeclEnc(unknownName);
  if (!unknownName.empty()) {
    if (!AskDialog::BeepYesNo("The encoding '" + unknownName +
                              "' is not supported by Arbolet. Export as UTF-8 instead?"))
      return false;
    ReplaceEnc("UTF-8");
  } else if (enc && !PreferenceStore::GetPrefBoolean("CanSaveNonUTF8", true)) {
    // Saving only as UTF-8 is a choice made in the preferences; by default a document is
    // saved in the encoding it was read in.
    if (!AskDialog::BeepYesNo(
            "Arbolet is set up to only save as UTF-8. Make this file a UTF-8 file instead? You "
            "can turn on saving with other encodings via the 'Saving' panel of the "
            "Preferences."))
      return false;
    ReplaceEnc("UTF-8");
    enc = nullptr;
  }
  String text = ModeIsSource ? sourceField->Text() : String();
  if (XMLIsEmpty(text) &&
      !AskDialog::BeepYesNo(
          "Are you sure you want to save an empty file? Empty data can happen if you "
          "intentionally deleted all the data, or if there is an Out-Of-RAM situation. Save "
          "the empty file?"))
    return false;

  Ref<TextEncoding> out = OutputEncoding(enc);
  if (enc && (!out || !GetTextConverter(Encodings::UTF8(), out))) {
    if (!AskDialog::BeepYesNo(
            "An internal error stopped Arbolet from being able to convert to '" + enc->Name() +
            "'. Would you like to save in UTF-8 instead? UTF-8 is Arbolet's preferred encoding "
            "anyhow."))
      return false;
    ReplaceEnc("UTF-8");
    enc = nullptr;
    out = nullptr;
  }

  Ref<FileRef> target = MyFile;
  if (!target) {
    // The document's own name and folder; a new document's title with the extension.
    const Ref<FileRef> own = saveAsOf_;
    target =
        GetSaveFileRef(kFileType, own ? own->Name() : Title() + ".xml", own ? own->Parent() : nullptr);
    if (!target) return false;
  }
  firstUntitled = false;

  const char* const alteredQuestion =
      "The file has been altered by another program. Do you want to save Arbolet's version over the new "
      "version?";
  // The file as it was read or last saved, or as it was when the person chose to write over
  // another program's change. Any other file found right before the new one takes its place
  // (changed while a question was up or while the text was written) brings the question again.
  FileRef::Stamp expected = target == MyFile ? FileStampRead : FileRef::Stamp();
  if (target == MyFile && FileChangedOnDisk()) {
    const FileRef::Stamp seen = MyFile->FileStamp();
    if (!AskDialog::BeepYesNo(alteredQuestion)) return false;
    expected = seen;
  }

  // The whole text, every line end the chosen one, before the writer opens: the
  // questions about characters the encoding cannot hold come first, and a tree that cannot
  // be rendered leaves the file as it was.
  if (!ModeIsSource && !DocumentText(text)) return RenderFailedSave();
  if (enc && enc->UTF == 0 && !SettleUnencodable(enc, text)) return false;
  if (!enc) out = nullptr;

  FileFastString writer;
  writer.ConfirmReplace = [&] {
    if (expected == FileRef::Stamp()) return true;
    const FileRef::Stamp now = target->FileStamp();
    if (now == FileRef::Stamp() || now == expected) return true;
    if (!AskDialog::BeepYesNo(alteredQuestion)) return false;
    expected = now;
    return true;
  };
  if (!writer.Open(target, kFileType)) {
    const String words = FileFastString::FailureMessage(writer.OpenErrorCode(), target);
    Files::BeepBox(!words.empty()       ? words
                         : target->Locked() ? "Can't write to the file, because it is locked."
                                            : "Can't write to the file, perhaps it is in use by another Application.");
    return false;
  }
  if (out && !writer.SetOutEncoding(out)) {
    writer.Close();
    return false;
  }
  // A byte-order mark only for the Unicode forms, written once through the converter.
  if (BOMMenuItem()->Checked && (!enc || enc->UTF >= 8)) writer.AppendData(Tessel("\xEF\xBB\xBF"));
  writer.WriteLine(Tessel(text), SaveLinesAs());
  text.clear();
  if (!writer.Close()) return false;

  MyFile = target;
  OriginalFormat_ = enc;
  SaveRFData();
  FileStampRead = MyFile->FileStamp();
  LoadFileName(MyFile->Name());
  SetMyProxyIcon();
  if (AppRequests* app = CurrentAppRequests()) app->AddRecentFile(MyFile);
  SetAlteredFromFile(false);
  UpdateToolBar();
  return true;
}

Boolean DocumentWindow::RenderFailedSave() {
  Files::BeepBox(kRenderFailedSave);
  return false;
}

String DocumentWindow::DocumentText() {
  String text;
  DocumentText(text);
  return text;
}

Boolean DocumentWindow::DocumentText(String& text) {
  if (ModeIsSource) {
    text = sourceField->Text();
    return true;
  }
  FastString out;
  if (root && !RenderWithWhiteSetting(root, nullptr, out)) return false;
  text = String(out.View());
  return true;
}

Boolean DocumentWindow::SettleUnencodable(Ref<Encoding>& enc, String& text) {
  const Ref<TextEncoding> out = OutputEncoding(enc);
  std::map<Integer, Boolean> fits;
  String missing;
  Integer missingCount = 0;
  // Whether one of the characters stands where a reference would not be read as it.
  bool inPlaceWithoutReferences = false;
  std::vector<std::pair<std::size_t, std::size_t>> places;
  std::size_t place = 0;
  bool placesFound = false;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const Integer cp = CodePointAt(text, i, length);
    auto found = fits.find(cp);
    if (found == fits.end()) {
      TextConversionError error;
      ConvertEncoding(text.substr(i, length), out, nullptr, &error);
      found = fits.emplace(cp, !error.Failed()).first;
      if (!found->second && ++missingCount <= 10)
        missing += (missing.empty() ? "" : " ") + text.substr(i, length);
    }
    if (!found->second && !inPlaceWithoutReferences) {
      if (!placesFound) {
        places = PlacesWithoutReferences(text);
        placesFound = true;
      }
      while (place < places.size() && places[place].second <= i) ++place;
      inPlaceWithoutReferences = place < places.size() && places[place].first <= i;
    }
    i += length;
  }
  if (missingCount == 0) return true;
  const String cannotHold = "The encoding '" + enc->Name() + "' cannot hold " + Numbers::IntStr(missingCount) +
                            (missingCount == 1 ? " character" : " characters") + " of this document: " + missing +
                            (missingCount > 10 ? " ..." : "");
  // A reference in a comment, a processing instruction, a CDATA section or a name is not read
  // as the character: the text would change, so only UTF-8 keeps it.
  const String answer =
      inPlaceWithoutReferences
          ? AskDialog::AskButtonsAlert(cannotHold +
                                           "\r\rSome of them stand in a comment, a processing instruction, a "
                                           "CDATA section or a name, where a character reference is not read as "
                                           "the character. Save the document as UTF-8?",
                                       "Save as UTF-8~Cancel", 1, 2)
          : AskDialog::AskButtonsAlert(
                cannotHold +
                    "\r\rSave the document as UTF-8, or write those characters as character references?",
                "Save as UTF-8~Cancel~Use References", 3, 2);
  if (StrComp(answer, "Save as UTF-8", 1) == 0) {
    ReplaceEnc("UTF-8");
    enc = nullptr;
    return DocumentText(text) || RenderFailedSave();
  }
  if (inPlaceWithoutReferences || StrComp(answer, "Use References", 1) != 0) return false;
  String replaced;
  replaced.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      replaced.push_back(text[i++]);
      continue;
    }
    const Integer cp = CodePointAt(text, i, length);
    if (fits[cp])
      replaced.append(text, i, length);
    else
      replaced += HexRef(cp);
    i += length;
  }
  text.swap(replaced);
  return true;
}

void DocumentWindow::KeepSource(const Tessel& text) {
  keptSource_ = Tessel();
  keptSourceNumber_ = 0;
  if (!root || text.IsNil()) return;
  keptSourceNumber_ = MarkupNode::NewSourceNumber();
  root->BindSource(keptSourceNumber_);
  keptSource_ = text;
  treeEditedSinceKept_ = false;
}

Boolean DocumentWindow::RenderWithWhiteSetting(const MarkupNodeRef& node,
                                               const OffsetTableRef& positions, FastString& out) {
  if (node && node == root && keptSourceNumber_ != 0) {
    // The whole document: what was not edited is written as it was read.
    if (Settings::ViewIgnoreWhiteSpace)
      return node->RenderKeepingSource(keptSource_, keptSourceNumber_,
                                       Numbers::InNumericLimits(0, Settings::SourceViewIndent, 6),
                                       SourceText::XIndentC(), Tessel(SaveLinesAs()), positions, out);
    return node->RenderKeepingSource(keptSource_, keptSourceNumber_, 0, 32, Tessel(), positions, out);
  }
  if (Settings::ViewIgnoreWhiteSpace) return NiceRender(node, positions, out);
  return node->Render(0, 0, 32, Tessel(), false, 0, positions, nullptr, out);
}

String DocumentWindow::RenderWithWhiteSetting(const MarkupNodeRef& node,
                                              const OffsetTableRef& positions) {
  FastString out;
  RenderWithWhiteSetting(node, positions, out);
  return out.GetResult().ToString();
}

Boolean DocumentWindow::NiceRender(const MarkupNodeRef& node, const OffsetTableRef& positions,
                                   FastString& out) {
  return node->Render(Numbers::InNumericLimits(0, Settings::SourceViewIndent, 6), 0, SourceText::XIndentC(),
                      Tessel(SaveLinesAs()), false, 0, positions, nullptr, out);
}

// ---- The declared encoding ------------------------------------------------------------------

Ref<Encoding> DocumentWindow::DeclEnc(String& unknownName) {
  unknownName.clear();
  const MarkupNodeRef decl = ModeIsSource ? SourcePIDecl() : (root ? root->PI() : nullptr);
  String name;
  DeclEncXMLSub(decl, name);
  // Without a declaration the document keeps the encoding it was read in.
  if (name.empty()) return OriginalFormat_ && OriginalFormat_->UTF != 8 ? OriginalFormat_ : nullptr;
  Ref<Encoding> enc = DeclaredEncoding::Named(name);
  if (!enc) {
    unknownName = name;
    return nullptr;
  }
  if (enc->UTF == 8) return nullptr;
  // A Unicode form keeps the byte order the file was read in.
  if (enc->UTF > 8 && OriginalFormat_ && OriginalFormat_->UTF == enc->UTF && OriginalFormat_->BE != enc->BE)
    return OriginalFormat_;
  return enc;
}

void DocumentWindow::DeclEncXMLSub(const MarkupNodeRef& decl, String& name) {
  name = decl ? decl->AttribGet("encoding").ToString() : String();
}

namespace {

// The character count of the first bytes of text (UTF-8).
Integer CharCount(const String& text, std::size_t bytes) {
  Integer n = 0;
  for (std::size_t i = 0; i < bytes && i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
  return n;
}

// The first place of what (ASCII, lower case) in text's bytes [from, to), in any case; npos
// when it is not there.
std::size_t FindNoCase(const String& text, std::string_view what, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i + what.size() <= to; ++i) {
    std::size_t k = 0;
    while (k < what.size() && std::tolower(static_cast<unsigned char>(text[i + k])) == what[k]) ++k;
    if (k == what.size()) return i;
  }
  return String::npos;
}

}  // namespace

MarkupNodeRef DocumentWindow::SourcePIDecl(Integer& start, Integer& length) {
  // The declaration is looked for in the first megabyte: a million characters hold it, and the
  // rest of the text is read only for a declaration that does not end there. The text is read
  // a piece at a time, each larger than the last, up to the end of the declaration: it stands
  // at the top, so most documents give up a few kilobytes, not the megabyte.
  constexpr Integer kLookedAt = 1 << 20;
  const Integer total = sourceField->Length();
  const Integer lookedAt = std::min(kLookedAt, total);
  String text;
  Integer read = 0;
  std::size_t at = String::npos, end = String::npos, searched = 0;
  for (Integer piece = 4096;; piece *= 16) {
    const Integer upTo = std::min(piece, lookedAt);
    text += sourceField->Mid(read, upTo - read);
    read = upTo;
    if (at == String::npos) {
      at = FindNoCase(text, "<?xml", searched, std::min<std::size_t>(text.size(), kLookedAt));
      // A "<?xml" cut by the piece's end is found from its start the next time.
      searched = text.size() >= 4 ? text.size() - 4 : 0;
    }
    if (at != String::npos) end = text.find("?>", at + 4);
    if (end != String::npos || read >= lookedAt) break;
  }
  if (at == String::npos) return nullptr;
  if (end == String::npos && total > kLookedAt) {
    text = sourceField->Text();
    end = text.find("?>", at + 4);
  }
  if (end == String::npos) return nullptr;
  start = static_cast<Integer>(at) + 1;
  length = static_cast<Integer>(end + 2 - at);
  MarkupNodeRef doc;
  VerdictRef err;
  if (!XmlText::ParseXMLSource(Tessel(text.substr(at, end + 2 - at)), doc, err) || err || !doc)
    return nullptr;
  return doc->PI();
}

MarkupNodeRef DocumentWindow::SourcePIDecl() {
  Integer start = 0, length = 0;
  return SourcePIDecl(start, length);
}

void DocumentWindow::ReplaceEnc(const String& name) {
  if (ModeIsSource)
    ReplaceEncSource(name);
  else
    ReplaceEncXML(name);
}

void DocumentWindow::ReplaceEncSource(const String& name) {
  Integer start = 0, length = 0;
  const MarkupNodeRef decl = SourcePIDecl(start, length);
  if (!decl) {
    Files::BeepBox("ARGH!9420956");
    return;
  }
  ReplaceSub(decl, name);
  const String text = sourceField->Text();
  const Integer charStart = CharCount(text, static_cast<std::size_t>(start - 1));
  const Integer charLength =
      CharCount(text.substr(static_cast<std::size_t>(start - 1)), static_cast<std::size_t>(length));
  sourceField->SetSelStart(charStart);
  sourceField->SetSelLength(charLength);
  sourceField->SetSelText(decl->Render().ToString());
}

void DocumentWindow::ReplaceEncXML(const String& name) {
  const MarkupNodeRef decl = root ? root->PI() : nullptr;
  if (!decl) return;
  const String before = decl->RenderStart().ToString();
  ReplaceSub(decl, name);
  treeView->UpdateElement(NodeRef(decl));
  // The rewritten declaration is a change of the document, as it is in the source view.
  if (decl->RenderStart().ToString() != before) SetAlteredFromFile(true);
}

void DocumentWindow::ReplaceSub(const MarkupNodeRef& decl, const String& name) {
  if (!decl || !decl->IsPI()) return;
  const String value = StrComp(name, "UTF-8", 1) == 0 ? String() : name;
  if (!decl->AttribExists(Tessel("encoding"))) {
    if (!value.empty()) decl->AttribAdd(String("encoding"), value);
  } else if (!value.empty()) {
    decl->AttribAlter(Tessel("encoding"), Tessel(value));
  } else {
    decl->AttribDelete(Tessel("encoding"));
  }
}
