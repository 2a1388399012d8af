// Shared set-up of the validation tests: a temporary folder standing for the DTDs folder
// and the documents' folders, the XML tables and encodings, an empty DTD cache and match
// table, and a host whose questions are answered from a queue.
#pragma once

#include "validation/HeldDTDParse.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/runtime/FileRef.h"
#include "platform/runtime/MainThread.h"
#include "platform/runtime/RuntimeHost.h"
#include "text/EncodingServices.h"
#include "text/EncodingCatalog.h"
#include "text/Files.h"
#include "validation/DocumentValidation.h"
#include "validation/DtdResolver.h"
#include "validation/AppDtdManager.h"
#include "validation/TextOf.h"
#include "validation/ValidationHost.h"
#include "validation/ValidationJob.h"
#include "xml/XmlText.h"
#include "xml/XML_Constants.h"
#include "xml/MarkupNode.h"

namespace validation_test {

inline const char kXHTMLDir[] = "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml1-20020801";
inline const char kXHTMLModDir[] = "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml-modularization-20100729";
inline const char kXHTMLStrictId[] = "-//W3C//DTD XHTML 1.0 Strict//EN";
inline const char kXHTMLStrictURL[] = "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd";

// Answers questions from queues and records what was asked and shown.
class ScriptedHost : public ValidationHost {
 public:
  ScriptedHost() : previous_(InstallValidationHost(this)) {}
  ~ScriptedHost() override { InstallValidationHost(previous_); }

  std::deque<Boolean> answers;         // BeepYesNo
  std::deque<Ref<FileRef>> chosen;  // ChooseAnyFile
  std::vector<String> offered;         // ChooseAnyFile's starting points ("" for none)
  std::vector<String> questions;
  std::vector<String> progress;  // "show", "title:...", "msg:...", "close"
  Boolean canAsk = true;
  std::function<void()> onQuestion;  // runs inside BeepYesNo, before it answers

  Boolean CanAsk() override { return canAsk; }
  Boolean BeepYesNo(const String& question) override {
    questions.push_back(question);
    if (onQuestion) onQuestion();
    if (answers.empty()) return false;
    Boolean a = answers.front();
    answers.pop_front();
    return a;
  }
  Ref<FileRef> ChooseAnyFile(const Ref<FileRef>& start) override {
    offered.push_back(start ? start->NativePath() : String());
    if (chosen.empty()) return nullptr;
    Ref<FileRef> f = chosen.front();
    chosen.pop_front();
    return f;
  }
  void ProgressShow() override { progress.push_back("show"); }
  void ProgressTitle(const String& t) override { progress.push_back("title:" + t); }
  void ProgressMsg(const String& t) override { progress.push_back("msg:" + t); }
  void ProgressClose() override { progress.push_back("close"); }

 private:
  ValidationHost* previous_;
};

class ValidationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    XML_Constants::CreateTheXmlTables();
    if (EncodingCatalog::Count() <= 0) EncodingServices::BuildDefaultEncodings();
    char pattern[] = "/tmp/arbolet-valid-XXXXXX";
    root_ = ::mkdtemp(pattern);
    ::setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    // No system catalog unless a test names its own.
    ::setenv("XML_CATALOG_FILES", "", 1);
    DtdResolver::Reset();
    DtdResolver::SetDTDFolder(Dir("DTDs"));
    DtdResolver::BuildDTDMatching(nullptr);
    DocumentValidation::SetDTDCache(nullptr);
  }
  void TearDown() override {
    DtdResolver::Reset();
    Files::DefaultFindFolders().Clear();
    DocumentValidation::SetDTDCache(nullptr);
    std::filesystem::remove_all(root_);
  }

  String Path(const String& name) const { return root_ + "/" + name; }
  Ref<FileRef> Dir(const String& name) {
    std::filesystem::create_directories(Path(name));
    return New<FileRef>(Path(name));
  }
  Ref<FileRef> Write(const String& name, const String& text) {
    std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
    std::ofstream(Path(name), std::ios::binary) << text;
    return New<FileRef>(Path(name));
  }
  // Moves a file's modification time by seconds (the cache compares whole seconds).
  void Touch(const Ref<FileRef>& file, long seconds) {
    struct stat st;
    ASSERT_EQ(::stat(file->NativePath().c_str(), &st), 0);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec += seconds;
    ASSERT_EQ(::utimensat(AT_FDCWD, file->NativePath().c_str(), times, 0), 0);
  }
  void AddRow(const String& identifier, const String& path) { DtdResolver::AddMatch(identifier, path); }
  // The manager in the DTD cache; nil when it is empty.
  static Ref<AppDtdManager> CachedManager() {
    const auto cached = DocumentValidation::DTDCache();
    return cached ? cached->manager : nullptr;
  }
  // The match rows that resolve the XHTML 1.0 DTDs and their entity sets.
  void AddXHTMLRows() {
    const String mod = kXHTMLModDir;
    AddRow(kXHTMLStrictId, String(kXHTMLDir) + "/xhtml1-strict.dtd");
    AddRow("-//W3C//DTD XHTML 1.0 Transitional//EN", String(kXHTMLDir) + "/xhtml1-transitional.dtd");
    AddRow("-//W3C//ENTITIES Latin 1 for XHTML//EN", mod + "/xhtml-lat1.ent");
    AddRow("-//W3C//ENTITIES Symbols for XHTML//EN", mod + "/xhtml-symbol.ent");
    AddRow("-//W3C//ENTITIES Special for XHTML//EN", mod + "/xhtml-special.ent");
  }

  // The verdict's Reason for a document text ("" for valid; "<no parse>" when the text
  // is not well-formed).
  String VerdictText(const String& text, Boolean useDTD = true, const Ref<FileRef>& file = nullptr,
                 Boolean dontAsk = true, const Ref<Encoding>& encoding = nullptr) {
    last_ = VerdictOf(text, useDTD, file, dontAsk, encoding);
    return last_ ? TextOf(last_->Reason) : String();
  }
  VerdictRef VerdictOf(const String& text, Boolean useDTD = true,
                                 const Ref<FileRef>& file = nullptr, Boolean dontAsk = true,
                                 const Ref<Encoding>& encoding = nullptr) {
    MarkupNodeRef doc;
    VerdictRef error;
    if (!XmlText::ParseXMLSource(Tessel(text), doc, error)) {
      ADD_FAILURE() << "not well-formed: " << TextOf(error->Reason);
      return error;
    }
    doc_ = doc;
    return DocumentValidation::ValidateRoot(doc, useDTD, false, file, nullptr, dontAsk, encoding);
  }

  String root_;
  VerdictRef last_;
  MarkupNodeRef doc_;
  RecordingHost recording_;
};

}  // namespace validation_test
