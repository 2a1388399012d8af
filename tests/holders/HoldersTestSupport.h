// Shared by the holder tests: a temporary folder, file helpers, a palette on a shown
// window with a settable clock, and a fake front document.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "holders/HolderPalette.h"
#include "holders/HolderDocumentTarget.h"
#include "holders/HolderFile.h"
#include "platform/gui/Window.h"
#include "platform/runtime/FileRef.h"
#include "xml/XmlText.h"

namespace holderstest {

namespace fs = std::filesystem;

inline String Fixture(const String& name) { return String(ARBOLET_FIXTURES_DIR) + "/holders/" + name; }

inline String ReadBytes(const String& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteBytes(const String& path, const String& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder() {
    String pattern = (fs::temp_directory_path() / "holders-XXXXXX").string();
    path = mkdtemp(pattern.data()) ? pattern : String();
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  Ref<FileRef> Item(const String& name) const { return New<FileRef>(path + "/" + name); }
  String path;
};

// A window holding one palette, as the holder window lays it out.
class PaletteWindow : public Window {
 public:
  PaletteWindow() : Window(kFrameDocument, 150, 200) {
    palette = New<HolderPalette>();
    Add(palette, "TagHolder", 0, 0, 141, 147, Control::kLockAll);
  }
  Ref<HolderPalette> palette;
};

// Loads a holder file into a palette the way the holder window does; the message on failure.
inline String Load(const Ref<HolderPalette>& palette, const Ref<FileRef>& file) {
  HolderFile::Loaded loaded = HolderFile::Read(file);
  if (!loaded.root) return loaded.message;
  palette->BuildDataFromXML(loaded.root, file);
  if (loaded.doc)
    loaded.doc->Dispose();
  else
    loaded.root->Dispose();
  return String();
}

// The front document window, as the holders see it.
class FakeDocument : public HolderDocumentTarget {
 public:
  Boolean source = true;
  String selection;
  std::vector<String> setSel;  // "text|before|part"
  std::vector<String> inserted;
  Boolean ModeIsSource() override { return source; }
  String SelText() override { return selection; }
  void SetSelText(const String& text, const String& before, const String& part) override {
    setSel.push_back(text + "|" + before + "|" + part);
  }
  void InsertInXML(const NodeRef& node) override {
    auto* el = DownCast<MarkupNode>(node.Get());
    inserted.push_back(el ? el->RenderAsStored().ToString() : String("?"));
  }
};

// Installs the fake as the front document for the object's life.
class FrontDocument {
 public:
  explicit FrontDocument(FakeDocument* doc)
      : previous_(HolderDocuments::SetFinder([doc]() -> HolderDocumentTarget* { return doc; })) {}
  ~FrontDocument() { HolderDocuments::SetFinder(std::move(previous_)); }

 private:
  HolderDocuments::Finder previous_;
};

// A clock the test moves.
class FakeClock {
 public:
  FakeClock() : previous_(HolderPalette::Clock) {
    HolderPalette::Clock = [this] { return now; };
  }
  ~FakeClock() { HolderPalette::Clock = previous_; }
  Integer now = 1000;

 private:
  std::function<Integer()> previous_;
};

}  // namespace holderstest
