// Entity references in a document during validation: the entities' markup is checked in
// place of the references, errors are traced to the document or to the entity, comments
// and CDATA sections keep their text, and expansion is bounded.
#include <gtest/gtest.h>

#include "dtd/DTDHostDouble.h"
#include "xml/XMLEntities.h"
#include "xml/TextNode.h"
#include "xml/XmlText.h"

namespace {

const char kSubset[] =
    "<!ELEMENT r ANY><!ELEMENT a (#PCDATA|b)*><!ELEMENT b EMPTY><!ELEMENT c EMPTY><!ELEMENT s (c, b, c)>"
    "<!ELEMENT t (b)*><!ENTITY x '&#60;c/&#62;'><!ENTITY y '&#60;b/&#62;'><!ENTITY z '&#60;q/&#62;'>"
    "<!ENTITY w 'word'><!ATTLIST a k (u|v) #IMPLIED>"
    "<!ENTITY ext SYSTEM 'ext.xml'>";

struct Outcome {
  std::string reason;
  std::string node;  // the stored name or text of the error's node
  bool fromEntity = false;
  std::string entity;  // the name of the entity in ResourceLocator
  Integer charPos = -1;
};

Outcome Validate(const std::string& body, const std::string& subset = kSubset) {
  ParsedDocument parsed("<!DOCTYPE r [" + subset + "]>" + body);
  Outcome out;
  if (parsed.err) {
    out.reason = "PARSE: " + ReasonOf(parsed.err);
    return out;
  }
  Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
  manager->files = {{"ext.xml", "\n<q/>"}};
  const std::string prepared = PrepareForValidation(manager, parsed.doc);
  if (!prepared.empty()) {
    out.reason = "PREPARE: " + prepared;
    return out;
  }
  const VerdictRef e = manager->ValidateXML(parsed.doc, parsed.positions);
  if (!e) return out;
  out.reason = ReasonOf(e);
  out.node = e->XML && !e->XML->Text.IsNil() ? e->XML->Text.ToString() : "";
  out.fromEntity = e->IsFromEntity;
  if (Ref<DTDEntity> entity = TryCast<DTDEntity>(e->ResourceLocator)) out.entity = entity->Name.ToString();
  out.charPos = e->CharPos;
  return out;
}

TEST(DTDEntityExpansionTest, EntityMarkupIsCheckedInPlaceOfTheReference) {
  struct Case {
    const char* body;
    const char* reason;
    const char* node;
    bool fromEntity;
  };
  const Case cases[] = {
      {"<r><a>t &y; u &w;</a></r>", "", "", false},
      // The element's content is the text with each reference's markup in its place.
      {"<r><s>&x;<b/>&x;</s></r>", "", "", false},
      // The element failed as a whole: reported at the element itself.
      {"<r><s>&x;&x;<b/></s></r>",
       "Element 's' (<s> <c/> <c/> <b/> </s>)   contained the element 'b' at the wrong position.\r\rDTD "
       "constraint: "
       "<!ELEMENT s (c, b, c)>\r\rThe element is possibly invalid due to entities that it contains.",
       "s", false},
      // The element failed at a node of the entity's markup: reported at the entity.
      {"<r><a>t &x; u</a></r>",
       "Element 'a' (<a>t <c/> u</a>)  contained the element 'c' (<c/>)  , which shouldn't have been in 'a' "
       "at any "
       "position.\r\rDTD constraint: <!ELEMENT a (#PCDATA | b)*>\r\rThe invalid XML came from an entity.",
       "", true},
      // A piece of plain text is reported at the text node it was cut from.
      {"<r><t>x&w;</t></r>",
       "Element 't' (<t>xword</t>)  contained the text 'x', which shouldn't have been in 't' at any position."
       "\r\rDTD constraint: <!ELEMENT t (b*)>",
       "x&w;", false},
      // References that stand for text only, in mixed content: the element is reported as
      // its content with the references replaced.
      {"<r><a>t &w; &w;<b/></a></r>", "", "", false},
      {"<r><a>t &w; <c/></a></r>",
       "Element 'a' (<a>t word <c/> </a>)  contained the element 'c' (<c/>)  , which shouldn't have been in "
       "'a' at any position.\r\rDTD constraint: <!ELEMENT a (#PCDATA | b)*>",
       "c", false},
      {"<r><a k='w'>t &w;</a></r>",
       "The attribute value:  ' k=\"w\" '  of Element 'a' (<a k=\"w\">t word</a>)   wasn't one of the enum "
       "values:\r\r'u, v' .\r\rDTD constraint: <!ATTLIST a k (u | v) #IMPLIED>\r\rThe element is possibly "
       "invalid due to entities that it contains.",
       "a", false},
      // Character references stay text; a reference to an entity the DTD doesn't declare is
      // refused before any element is checked (a DTD of an internal subset alone must declare
      // it: the words of the source's check).
      {"<r><t>&#65;</t></r>",
       "Element 't' (<t>&#65;</t>)  contained the text '&#65;', which shouldn't have been in 't' at any "
       "position.\r\rDTD constraint: <!ELEMENT t (b*)>",
       "&#65;", false},
      {"<r><t>&unknown;</t></r>", "Entity 'unknown' is referenced, but the internal subset doesn't declare it.", "",
       false},
      // Comments and CDATA sections hold no references.
      {"<r><t><!-- &x; --><b/></t><a><![CDATA[&x;]]></a></r>", "", "", false},
      {"<r><a><![CDATA[x & y; &undeclared;]]></a><?pi &undeclared;?></r>", "", "", false},
  };
  for (const Case& c : cases) {
    const Outcome o = Validate(c.body);
    EXPECT_EQ(o.reason, c.reason) << c.body;
    EXPECT_EQ(o.node, c.node) << c.body;
    EXPECT_EQ(o.fromEntity, c.fromEntity) << c.body;
  }
}

TEST(DTDEntityExpansionTest, ErrorInsideAnEntityIsTracedToTheEntity) {
  const char kFromEntity[] =
      "The element Element 'q' (<q/>)  was not listed in the DTD.\r\rThe invalid XML came from an entity.";
  // An internal entity: the error's node is the tree parsed from its text.
  Outcome o = Validate("<r>&z;</r>");
  EXPECT_EQ(o.reason, kFromEntity);
  EXPECT_TRUE(o.fromEntity);
  EXPECT_EQ(o.entity, "z");
  EXPECT_EQ(o.charPos, -1);
  // An external entity: located inside the entity's text.
  o = Validate("<r>&ext;</r>");
  EXPECT_EQ(o.reason, kFromEntity);
  EXPECT_EQ(o.node, "q");
  EXPECT_EQ(o.entity, "ext");
  EXPECT_EQ(o.charPos, 1);
  // Entity text that is not well-formed.
  o = Validate("<r>&bad;</r>", std::string(kSubset) + "<!ENTITY bad '&#60;c&#62;'>");
  EXPECT_EQ(o.reason.rfind("Bad XML source; ", 0), 0u) << o.reason;
  EXPECT_TRUE(o.fromEntity);
}

// Nested general entities that would grow past the limit are refused, whether the entity
// map refuses them or the document's use of them would.
TEST(DTDEntityExpansionTest, BillionLaughsIsRefused) {
  // Each level refers 10000 times to the one below: the second level would be 100 MB.
  std::string subset = "<!ELEMENT r (#PCDATA)><!ENTITY l0 'x'>";
  for (int i = 1; i <= 3; ++i) {
    subset += "<!ENTITY l" + std::to_string(i) + " '";
    for (int k = 0; k < 10000; ++k) subset += "&l" + std::to_string(i - 1) + ";";
    subset += "'>";
  }
  const std::string refused = "Entity references expand to more than";
  Outcome o = Validate("<r>&l3;</r>", subset);
  EXPECT_EQ(o.reason.rfind(refused, 0), 0u) << o.reason.substr(0, 200);
  // The map holds the first level (10 kB); 2000 references to it would add 20 MB.
  std::string body = "<r>";
  for (int k = 0; k < 2000; ++k) body += "&l1;";
  subset.resize(subset.find("<!ENTITY l2"));
  o = Validate(body + "</r>", subset);
  EXPECT_EQ(o.reason.rfind(refused, 0), 0u) << o.reason.substr(0, 200);
  EXPECT_TRUE(o.fromEntity);
}

// Two text nodes of one element go into one copy; the records say what each new node
// stands for.
TEST(DTDEntityExpansionTest, ReplaceXMLInListMakesOneCopyPerElement) {
  ParsedDocument parsed("<!DOCTYPE r [<!ELEMENT r ANY><!ENTITY x '&#60;c/&#62;'>]><r>a&x;<b/>b&x;</r>");
  Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
  ASSERT_EQ(PrepareForValidation(manager, parsed.doc), "");
  manager->XMLMapper->AddEntityToMap(Tessel("x"), Tessel("<c/>"));
  const MarkupNodeRef r = parsed.doc->DocRoot();
  const NodeRef list = r->ListAllProgenyInXML();  // r, "a&x;", b, "b&x;"
  Array<Ref<Node>> newNodes, contexts, holders;
  Array<NodeOrigin> oldNodes;
  Array<Ref<OffsetTable>> offsets;
  auto pieces = [](const char* text) {
    Array<Ref<TextNode>> out;
    for (const char* t : {text, "&x;"}) {
      Ref<TextNode> piece = New<TextNode>();
      piece->Constructor(Tessel(t), nullptr);
      out.Append(piece);
    }
    return out;
  };
  const NodeRef second = list->Children()[3], first = list->Children()[1];
  ASSERT_FALSE(manager->ReplaceXMLInList(3, list, second, pieces("b"), newNodes, oldNodes, contexts, holders,
                                         offsets));
  ASSERT_FALSE(
      manager->ReplaceXMLInList(1, list, first, pieces("a"), newNodes, oldNodes, contexts, holders, offsets));
  // r's copy in r's place, the texts out, the entities' nodes appended.
  ASSERT_EQ(list->UboundChild(), 3);
  const NodeRef copy = list->Children()[0];
  EXPECT_NE(copy.Get(), r.Get());
  EXPECT_EQ(copy->Text.ToString(), "r");
  EXPECT_EQ(list->Children()[1].Get(), r->Child[1].Get());
  std::string content;
  for (const NodeRef& child : copy->Children()) content += child->Text.ToString() + " ";
  EXPECT_EQ(content, "a c b b c ");
  // Copy records: the copy, twice, standing for r.
  Integer copies = 0;
  for (Integer j = 0; j <= newNodes.Ubound(); ++j)
    if (oldNodes[j].node == r) {
      ++copies;
      EXPECT_EQ(newNodes[j].Get(), copy.Get());
    }
  EXPECT_EQ(copies, 2);
  EXPECT_EQ(holders.Count(), 2);
  Array<Ref<Node>> order;
  order.Append(list->Children()[0]);
  order.Append(list->Children()[1]);
  EXPECT_FALSE(manager->ReplaceXMLOrderingIsOK(list, order));
  order.Append(list->Children()[0]);
  EXPECT_EQ(ReasonOf(manager->ReplaceXMLOrderingIsOK(list, order)),
            "Error! in ReplaceXMLInList out of order (1).");
  copy->UnReference();
  for (const Ref<Node>& holder : holders) holder->Dispose();
}

}  // namespace
