#include "dtd/DTDAttribute.h"

#include "dtd/DTDModuleEngine.h"
#include "xml/StringStuffCompatability.h"
#include "xml/XML_Element.h"

void DTDAttribute::Initialise() { AttribItems.Clear(); }

void DTDAttribute::DTDAfterNameParse(const Tessel& data, Integer afterName) {
  // The first definition starts one byte after the name, each further one where the
  // previous one stopped; an unusable definition ends the reading.
  Integer p = afterName + 1;
  Tessel rest = data;
  while (p >= 2 && p < StringStuffCompatability::LenB(rest) && rest.OutWhite(p, kToEnd) > 0) {
    rest = rest.Mid(p);
    DTDAttribDataRef definition = New<DTDAttribData>();
    p = definition->Parse(rest);
    AttribItems.Append(definition);
    definition->AttemptAddAttribID(Name);
  }
}

XMLParseExceptionRef DTDAttribute::FollowsRule(const Ref<XML_Element>& el) {
  for (const DTDAttribDataRef& definition : AttribItems) {
    XMLParseExceptionRef e = definition->FollowsRule(el);
    if (!e) continue;
    if (e->ErrCode == 2) return e;  // already a complete sentence
    if (IsEmpty(e->Reason))
      e->Reason = Tessel(" conflicted the DTD for a reason relating to it's attributes");
    e->Prepend(DTDModule::NameElement(el));
    return e;
  }
  return nullptr;
}

void DTDAttribute::FSRender(FastString& fs) {
  fs.AppendData("<!ATTLIST ");
  fs.AppendData(Name);
  if (AttribItems.Count() == 1) {
    fs.AppendByte(' ');
    AttribItems[0]->FSRender(fs);
  } else if (AttribItems.Count() > 1) {
    for (const DTDAttribDataRef& definition : AttribItems) {
      fs.AppendData("\r    ");
      definition->FSRender(fs);
    }
    fs.AppendByte('\r');
  }
  fs.AppendByte('>');
}

void DTDAttribute::AddToAllowedNames(Array<Tessel>& names) {
  for (Integer i = AttribItems.Ubound(); i >= 0; --i) AttribItems[i]->AddNamesToArray(names);
}

void DTDAttribute::GetNDataItems(Array<Tessel>& names) {
  names.Clear();
  for (Integer i = AttribItems.Ubound(); i >= 0; --i) AttribItems[i]->AddNDataToArray(names);
}
