// The expansion of general entities inside entities: the texts they refer to in content
// put in place whatever order they come in, what stands in tags, CDATA sections, comments
// and processing instructions left alone, loops and unparsed entities met through the gate,
// and the charge that bounds what nested entities may add.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "xml/XMLEntityExpansion.h"

namespace {

using XMLEntityExpansion::Entity;
using XMLEntityExpansion::Expander;

struct Entities {
  std::map<std::string, Entity, std::less<>> table;
  Int64 charged = 0;
  Int64 limit = 1 << 20;
  Expander Make() {
    return Expander(
        [this](std::string_view name) -> const Entity* {
          const auto found = table.find(name);
          return found == table.end() ? nullptr : &found->second;
        },
        [](std::string_view text, std::string& out) {
          out.append(text);
          return true;
        },
        [this](Int64 bytes) {
          if (charged + bytes > limit) return false;
          charged += bytes;
          return true;
        });
  }
};

TEST(XMLEntityExpansionTest, ReferencesInContentAreReplacedDepthFirst) {
  Entities e;
  // The outer entity first: its references are expanded before it, whatever the order.
  e.table["a"] = Entity{"<x>&b;&b;</x>"};
  e.table["b"] = Entity{"<y a='&c;'>&c;<![CDATA[&c;]]><!--&c;--><?p &c;?></y>"};
  e.table["c"] = Entity{"&lt;z&#33;"};
  Expander expander = e.Make();
  EXPECT_TRUE(expander.Nests("a"));
  EXPECT_FALSE(expander.Nests("c"));
  std::string out;
  ASSERT_TRUE(expander.Expand("a", out)) << expander.Message();
  const std::string b = "<y a='&c;'>&lt;z&#33;<![CDATA[&c;]]><!--&c;--><?p &c;?></y>";
  EXPECT_EQ(out, "<x>" + b + b + "</x>");
  // An undeclared name stays as written; the same expansion is answered again.
  e.table["d"] = Entity{"<x>&nope;&a;</x>"};
  ASSERT_TRUE(expander.Expand("d", out));
  EXPECT_EQ(out, "<x>&nope;<x>" + b + b + "</x></x>");
}

TEST(XMLEntityExpansionTest, LoopsAndUnparsedEntitiesBreakWellFormedness) {
  Entities e;
  e.table["a"] = Entity{"<x>&b;</x>"};
  e.table["b"] = Entity{"<y>&c;&a;</y>"};
  e.table["c"] = Entity{"ok"};
  e.table["u"] = Entity{"<x>&pic;</x>"};
  e.table["pic"] = Entity{"", true, false};
  Expander expander = e.Make();
  std::string out;
  EXPECT_FALSE(expander.Expand("a", out));
  EXPECT_FALSE(expander.Refused());
  EXPECT_EQ(expander.Message(), "Entity 'a' refers to itself, directly or through other entities.");
  // Nothing stays open after a break: b is read again, and breaks again.
  EXPECT_FALSE(expander.Expand("b", out));
  EXPECT_EQ(expander.Message(), "Entity 'b' refers to itself, directly or through other entities.");
  ASSERT_TRUE(expander.Expand("c", out));
  EXPECT_EQ(out, "ok");
  EXPECT_FALSE(expander.Expand("u", out));
  EXPECT_EQ(expander.Message(),
            "Entity 'pic' is unparsed (it has NDATA): it can only be named in an ENTITY attribute, never referenced.");
  // The walk over every reference: a loop through a reference inside a tag is one too, an
  // unparsed entity breaks in content only.
  e.table["t"] = Entity{"<x a='&t;'/>"};
  e.table["named"] = Entity{"<x a='&pic;'/>"};
  const auto lookup = [&](std::string_view name) -> const Entity* {
    const auto found = e.table.find(name);
    return found == e.table.end() ? nullptr : &found->second;
  };
  EXPECT_EQ(XMLEntityExpansion::FirstBreak({"c", "named", "t"}, lookup),
            "Entity 't' refers to itself, directly or through other entities.");
  EXPECT_EQ(XMLEntityExpansion::FirstBreak({"c", "named", "u"}, lookup),
            "Entity 'pic' is unparsed (it has NDATA): it can only be named in an ENTITY attribute, never referenced.");
}

TEST(XMLEntityExpansionTest, WhatNestedEntitiesAddIsCharged) {
  // Ten levels of ten references: the charge stops the expansion before the text is built.
  Entities e;
  std::vector<std::string> texts(11);
  texts[0] = "lol";
  for (int level = 1; level <= 10; ++level)
    for (int k = 0; k < 10; ++k) texts[level] += "&l" + std::to_string(level - 1) + ";";
  for (int level = 0; level <= 10; ++level) e.table["l" + std::to_string(level)] = Entity{texts[level]};
  e.limit = 10 * 1024 * 1024;
  Expander expander = e.Make();
  std::string out;
  EXPECT_FALSE(expander.Expand("l10", out));
  EXPECT_TRUE(expander.Refused());
  EXPECT_TRUE(out.empty());
  EXPECT_LE(e.charged, e.limit);
  // Level 6 (3 MB) fits in what is left.
  e.charged = 0;
  ASSERT_TRUE(e.Make().Expand("l6", out));
  EXPECT_EQ(out.size(), 3000000u);
}

}  // namespace
