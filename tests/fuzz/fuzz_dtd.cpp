// Parse arbitrary bytes as DTD text; when they parse, render the rules back and validate
// a small fixed document and one rooted at the first declared element against them.
// External entities are never read: the manager's loader keeps its default answer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dtd/DTDElement.h"
#include "dtd/DTDManager.h"
#include "xml/DTDEntity.h"
#include "xml/OffsetTable.h"
#include "xml/XmlText.h"
#include "xml/XML_Constants.h"
#include "xml/MarkupNode.h"

namespace {

class FuzzDTDManager : public DTDManager {
 public:
  using DTDManager::GetDTDElements;

 protected:
  // No entity has a source that could change.
  Boolean EntityNeedsUpdate(const Ref<DTDEntity>& entity, Boolean& failed) override {
    (void)entity;
    failed = false;
    return false;
  }
};

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "dtd fuzz check failed: %s\n", what);
    std::abort();
  }
}

void ValidateSource(const Ref<FuzzDTDManager>& manager, const std::string& source, const Tessel& root) {
  MarkupNodeRef doc;
  VerdictRef err;
  OffsetTableRef positions = New<OffsetTable>();
  XmlText::ParseXMLSource(Tessel(source), doc, err, positions, nullptr);
  if (!err && doc) {
    manager->RuleRootName = root;
    (void)manager->ValidateXML(doc, positions);
    (void)manager->ValidateXML(doc);
  }
  if (doc) doc->Dispose();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool initialised = (XML_Constants::CreateTheXmlTables(), true);
  (void)initialised;
  const Tessel text(reinterpret_cast<const char*>(data), static_cast<Integer>(size));

  Ref<FuzzDTDManager> manager = NewDTDManager<FuzzDTDManager>();
  if (manager->ParseDTD(text, false)) return 0;
  Check(!manager->Render().IsNil(), "the DTD did not render");
  (void)manager->RenderActiveRules();

  ValidateSource(manager, "<!DOCTYPE a><a x='1'><b/>text<c><!--n--></c><?p i?></a>", Tessel("a"));

  Array<Ref<DTDElement>> elements;
  manager->GetDTDElements(elements);
  if (elements.Count() > 0 && Exists(elements[0]->Name) && !IsEmpty(elements[0]->Name)) {
    const std::string name = elements[0]->Name.ToString();
    if (name.find_first_of("<>&'\" \t\r\n/") == std::string::npos)
      ValidateSource(manager, "<!DOCTYPE " + name + "><" + name + ">x<" + name + "/></" + name + ">",
                     elements[0]->Name);
  }
  return 0;
}
