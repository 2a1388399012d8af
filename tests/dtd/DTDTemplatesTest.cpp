// Template elements built from element and attribute-list declarations.
#include <gtest/gtest.h>

#include "dtd/DTDAttribute.h"
#include "dtd/DTDElement.h"
#include "dtd/DTDTemplates.h"
#include "dtd/DTDTestSupport.h"

namespace {

using DTDTemplates::Switches;

// Members are built in declaration order, so manager exists before the scope makes it active. The
// scope clears its VirtualException and, at the test's end, resets the active manager and the
// reason mode.
class DTDTemplatesTest : public ::testing::Test {
 protected:
  Ref<RecordingDTDManager> manager = NewDTDManager<RecordingDTDManager>();
  ActiveManagerScope active{manager};
};

// The template's children as "name" for elements and "'text'" for text.
std::string Children(const MarkupNodeRef& el) {
  std::string out;
  for (const NodeRef& child : el->Child) {
    if (!out.empty()) out += " ";
    // A child element's Text holds its name; a text child is quoted, so an element a followed by
    // text hi gives "a 'hi'".
    out += IsA<MarkupNode>(child) ? child->Text.ToString() : "'" + child->Text.ToString() + "'";
  }
  return out;
}

// The cases show how the switches work. The first brings parts that occur exactly once, and the
// second the "+" parts. With the first and fourth, a starred mixed model gets a text child. A
// choice gives its first alternative, unless an alternative is optional.
TEST_F(DTDTemplatesTest, ChildrenFollowTheModelAndTheSwitches) {
  const Switches one{true, false, false, false};
  const Switches oneAndPlus{true, true, false, false};
  const Switches allButOne{false, true, true, true};
  const Switches oneAndStar{true, false, false, true};
  struct Case {
    const char* declaration;
    Switches switches;
    const char* children;
  };
  const Case cases[] = {
      {"x (a, b?, c*, d+)", oneAndPlus, "a d"},
      {"x (a | b)", one, "a"},
      {"x (a? | b)", one, ""},
      {"x (a, (b, c)?)", one, "a"},
      {"x (#PCDATA | em)*", oneAndStar, "'text'"},
      {"x (#PCDATA | em)*", one, ""},
      {"x (#PCDATA)", one, "'text'"},
      {"x (#PCDATA)", allButOne, ""},
      {"x (a, b)", allButOne, ""},
      {"x ANY", one, ""},
  };
  for (const Case& c : cases) {
    const MarkupNodeRef el =
        DTDTemplates::CreateDummyElement(MakeRule<DTDElement>(c.declaration), c.switches);
    EXPECT_EQ(el->Text.ToString(), "x");
    EXPECT_EQ(Children(el), c.children) << c.declaration;
    // An element is marked empty only when its model is EMPTY, even when it has no children.
    EXPECT_FALSE(el->IsEmpty) << c.declaration;
    el->Dispose();
  }
  const MarkupNodeRef empty = DTDTemplates::CreateDummyElement(MakeRule<DTDElement>("x EMPTY"), one);
  EXPECT_TRUE(empty->IsEmpty);
  // An upper bound of -1 means no children at all.
  EXPECT_EQ(empty->UboundChild(), -1);
}

TEST_F(DTDTemplatesTest, PlaceholderAttributes) {
  const Ref<DTDAttribute> list = MakeRule<DTDAttribute>(
      "x id ID #REQUIRED ref IDREF #IMPLIED note CDATA #IMPLIED kind (p|q) #IMPLIED lang CDATA 'en' "
      "v CDATA #FIXED '1' refs IDREFS #REQUIRED tok NMTOKEN #REQUIRED keep CDATA #REQUIRED");
  // Each call starts from a fresh x that already carries keep=mine.
  auto attributes = [&](Boolean onlyRequired) {
    MarkupNodeRef el = XmlText::NewMarkupNode(Tessel("x"));
    el->AttribAdd(Tessel("keep"), Tessel("mine"));
    DTDTemplates::FillDummyElement(list, el, onlyRequired);
    std::string out;
    for (Integer i = 0; i < el->AttribCount(); ++i)
      out += el->AttribNames()[i].ToString() + "=" + el->AttribVals()[i].ToString() + " ";
    return out;
  };
  // The existing keep is left as it was. ID gets "ID", IDREF gets "IDRef", an implied CDATA gets
  // "", an enumeration gets its first value p, and a default or fixed value is copied. refs and
  // tok appear in neither answer.
  EXPECT_EQ(attributes(false), "keep=mine id=ID ref=IDRef note= kind=p lang=en v=1 ");
  // With onlyRequired, the implied attributes are dropped; the ID and the attributes with a
  // default or fixed value remain.
  EXPECT_EQ(attributes(true), "keep=mine id=ID lang=en v=1 ");
  MarkupNodeRef other = XmlText::NewMarkupNode(Tessel("y"));
  DTDTemplates::FillDummyElement(list, other, false);
  // The list declares attributes for x only, so y gets none.
  EXPECT_EQ(other->AttribCount(), 0);
}

}  // namespace
