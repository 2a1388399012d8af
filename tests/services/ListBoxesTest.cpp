// Searching list boxes.
#include "AppTestSupport.h"
#include "services/ListBoxes.h"
#include "platform/gui/ListBox.h"

namespace apptest {
namespace {

using namespace ListBoxes;

class ListBoxesTest : public AppTest {};

// Rows 0 and 2 both match "SAME" when case is ignored, and the result is 2, the last match. Column
// 0 is searched separately, and no match gives -1.
TEST_F(ListBoxesTest, IndexOfFindsTheLastRowIgnoringCase) {
  Ref<ListBox> list = New<ListBox>();
  list->SetColumnCount(2);
  list->AddRow(std::vector<String>{"a", "Same"});
  list->AddRow(std::vector<String>{"b", "other"});
  list->AddRow(std::vector<String>{"c", "same"});
  EXPECT_EQ(IndexOf(list, "SAME", 1), 2);
  EXPECT_EQ(IndexOf(list, "a", 0), 0);
  EXPECT_EQ(IndexOf(list, "none", 1), -1);
}

}  // namespace
}  // namespace apptest
