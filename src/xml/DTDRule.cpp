/*
 * Gives DTD rules their defaults. Both Constructor entry points call the Initialise hook; the one
 * with text then reads the name and hands the rest of the text to DTDAfterNameParse, which derived
 * rules override.
 */
#include "xml/DTDRule.h"

#include "xml/Dtd.h"
#include "xml/XmlText.h"
#include "xml/MarkupNode.h"

VerdictRef DTDRule::FollowsRule(const Ref<MarkupNode>&) { return VerdictRef(); }

void DTDRule::Constructor(const Tessel& text) {
  Initialise();
  Integer afterName = 0;
  // The name is the first word, read from byte 1; afterName receives the position after it.
  Name = XmlText::XMLGetWord(text, 1, afterName);
  // Parsing goes on after a missing name: DTDAfterNameParse still runs.
  if (IsEmpty(Name)) Dtd::MakeNewVirtualException(Tessel("No name existed."));
  DTDAfterNameParse(text, afterName);
}

void DTDRule::Constructor() { Initialise(); }

Boolean DTDRule::NameArrayMatch(const Array<Tessel>& names) {
  // For an empty array Ubound is -1, so the loop never runs and the answer is false.
  for (Integer i = names.Ubound(); i >= 0; --i)
    if (names[i].Equals(Name)) return true;
  return false;
}

void DTDRule::FSRender(FastString& out) { out.AppendData(Data); }
