// A DTD manager that stands in for the application's, as the host of a parse and a
// validation: external entities come from an in-memory table of files, or from the DTD
// folders installed on this machine (found through their catalogs); the document's entity
// map is loaded the way the application loads it. Plus a parsed document for the
// validation tests and the keys that cancel a parse.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "dtd/DTDKeyboardHost.h"
#include "dtd/DTDManager.h"
#include "xml/DTDEntity.h"
#include "xml/OffsetTable.h"
#include "xml/MarkupNode.h"

class HostedDTDManager : public DTDManager {
 public:
  using DTDManager::AllDTDNotas;
  using DTDManager::AllowedEleNames;
  using DTDManager::DocProgenyList;
  using DTDManager::ReplaceXMLInList;
  using DTDManager::ReplaceXMLOrderingIsOK;
  using DTDManager::XMLMapper;

  // System identifier -> text, asked first.
  std::map<std::string, std::string> files;
  // Folders whose catalog.xml maps public and system identifiers to files; a relative
  // system identifier is also looked up in each folder.
  std::vector<std::string> folders;
  // What the host was asked for, and what the parse reported.
  std::vector<std::string> asked;
  std::vector<std::string> progress;

  // Reads a DTD file through the same lookup (for a test's main DTD).
  static std::string ReadFile(const std::string& path);
  // The path of a file below the installed XML folders; "" when it is not installed.
  static std::string Installed(const std::string& relativePath);

 protected:
  Boolean LoadEntity(const Ref<DTDEntity>& entity) override;
  void MsgParseProgress(const Tessel& message) override { progress.push_back(message.ToString()); }
  Boolean EntityNeedsUpdate(const Ref<DTDEntity>& entity, Boolean& failed) override;
  VerdictRef LoadMapperWithEnt(const Ref<DTDEntity>& entity,
                                         const Ref<XMLEntities>& mapper) override;
  Boolean EntityXMLKeepsWhiteSpace() override { return true; }

 private:
  Boolean Resolve(const Ref<DTDEntity>& entity, std::string& text);
  void LoadCatalogs();
  std::map<std::string, std::string> byPublic_, bySystem_;
  Boolean catalogsLoaded_ = false;
  std::set<const DTDEntity*> mapped_;
};

// Escape held (or not) while a parse runs.
class HeldKeys : public DTDKeyboardHost {
 public:
  HeldKeys() : previous_(Dtd::InstallKeyboardHost(this)) {}
  ~HeldKeys() override { Dtd::InstallKeyboardHost(previous_); }
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;
  Boolean CancelKeysHeld() override { return held; }
  Boolean held = false;

 private:
  DTDKeyboardHost* previous_;
};

// A parsed document with its position table; torn down at the end of the test.
struct ParsedDocument {
  MarkupNodeRef doc;
  OffsetTableRef positions;
  VerdictRef err;
  explicit ParsedDocument(const std::string& source);
  ~ParsedDocument();
  ParsedDocument(const ParsedDocument&) = delete;
  ParsedDocument& operator=(const ParsedDocument&) = delete;
};

// As the validation service does it: the DOCTYPE of doc read into manager, the external
// DTD file at dtdPath parsed (none when empty), and the DOCTYPE read again. "" on
// success, else the first error.
std::string PrepareForValidation(const Ref<HostedDTDManager>& manager, const MarkupNodeRef& doc,
                                 const std::string& dtdPath = "");

// The reason of an error, "" for nil.
std::string ReasonOf(const VerdictRef& e);
