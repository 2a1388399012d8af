// The tree list's scroll bar: values from the list without echo, the user's scrolling
// passed to the list, and a scroll bar without a list.
#include "XMLListFixture.h"

namespace xmltreetest {
namespace {

class CountingList : public DocumentTreeView {
 public:
  void CustomRefresh() override {
    ++refreshes;
    DocumentTreeView::CustomRefresh();
  }
  int refreshes = 0;
};

class ScrollBarTest : public XMLListTestOf<CountingList> {
 protected:
  void SetUp() override {
    XMLListTestOf<CountingList>::SetUp();
    String doc = "<r>";
    for (int i = 0; i < 60; ++i) doc += "<e" + std::to_string(i) + "/>";
    Load(doc + "</r>");
    list->SetExpanded(0, true);
    bar = window->sbMain;
    ASSERT_GT(list->MaxScroll(), 10);
  }
  Ref<TreeListScrollBar> bar;
};

TEST_F(ScrollBarTest, ValuesFromTheListDoNotComeBack) {
  bar->SetVals(-5, 0);
  EXPECT_EQ(bar->Maximum(), 0);
  EXPECT_EQ(bar->lmax, 0);

  bar->SetVals(list->MaxScroll(), list->ScrollPosition);
  list->refreshes = 0;
  bar->SetVals(list->MaxScroll(), list->ScrollPosition);
  EXPECT_EQ(list->refreshes, 0);

  // The list scrolls itself: the thumb follows, the list does not scroll again.
  list->SetScrollPos(3);
  EXPECT_EQ(bar->Value(), 3);
  EXPECT_EQ(list->ScrollPosition, 3);
  EXPECT_FALSE(bar->IgnoreChanges);
}

TEST_F(ScrollBarTest, DraggingTheThumbScrollsTheList) {
  list->refreshes = 0;
  bar->SetValue(7);
  EXPECT_EQ(list->ScrollPosition, 7);
  EXPECT_EQ(bar->lval, 7);
  EXPECT_EQ(list->refreshes, 1);
}

TEST_F(ScrollBarTest, WithoutAListOnlyTheValuesAreSet) {
  auto loose = New<TreeListScrollBar>();
  loose->SetVals(10, 4);
  EXPECT_EQ(loose->Maximum(), 10);
  EXPECT_EQ(loose->Value(), 4);
  loose->SetValue(2);
  EXPECT_EQ(loose->lval, 2);
}

}  // namespace
}  // namespace xmltreetest
