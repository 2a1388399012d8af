#include "xml/DTDRule.h"

#include "xml/DTDModule.h"
#include "xml/XML_Commands.h"
#include "xml/XML_Element.h"

XMLParseExceptionRef DTDRule::FollowsRule(const Ref<XML_Element>&) { return XMLParseExceptionRef(); }

void DTDRule::Constructor(const Tessel& text) {
  Initialise();
  Integer afterName = 0;
  Name = XML_Commands::XMLGetWord(text, 1, afterName);
  if (IsEmpty(Name)) DTDModule::MakeNewVirtualException(Tessel("No name existed."));
  DTDAfterNameParse(text, afterName);
}

void DTDRule::Constructor() { Initialise(); }

Boolean DTDRule::NameArrayMatch(const Array<Tessel>& names) {
  for (Integer i = names.Ubound(); i >= 0; --i)
    if (names[i].Equals(Name)) return true;
  return false;
}

void DTDRule::FSRender(FastString& out) { out.AppendData(Data); }
