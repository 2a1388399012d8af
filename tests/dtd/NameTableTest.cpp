// The name table of the validation's lookups: keys told apart by their bytes and length
// alone (the empty key included), through the growth of the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dtd/DTDNameTable.h"

namespace {

TEST(NameTableTest, KeysAreToldApartByBytesAndLengthThroughGrowth) {
  // Prefixes of one another, a key with a NUL inside, the empty key: each its own entry.
  const std::vector<std::string> tricky = {"", "a", "ab", "abc", std::string("a\0b", 3), std::string(1, '\0'),
                                           "ID", "id", "a long attribute value of more than eight bytes"};
  std::vector<std::string> keys = tricky;
  for (int i = 0; i < 5000; ++i) keys.push_back("d" + std::to_string(i));  // several rehashes

  DTDNameTable table;
  EXPECT_EQ(table.Find(""), DTDNameTable::kAbsent);
  for (std::size_t k = 0; k < keys.size(); ++k) table.Insert(keys[k], static_cast<Integer>(k));
  // The first value of a key stays; At answers the slot held.
  table.Insert("a", 999);
  EXPECT_EQ(table.At("ab", 7), 2);
  ++table.At("abc");

  EXPECT_EQ(table.Size(), keys.size());
  for (std::size_t k = 0; k < keys.size(); ++k)
    EXPECT_EQ(table.Find(keys[k]), k == 3 ? 4 : static_cast<Integer>(k)) << "key " << k;
  // The empty key, held, is found from any empty view (a nil one too).
  EXPECT_EQ(table.Find(std::string_view()), 0);
  for (const char* missing : {"abcd", "b", "d5000", "I", "d-1"})
    EXPECT_EQ(table.Find(missing), DTDNameTable::kAbsent) << missing;
}

}  // namespace
