// The document window's File > Get Info and Tools > Complexity...: the file information of its
// file and the counts of its tree.
#include "DocumentTestSupport.h"
#include "ui/utility/ComplexityWindow.h"
#include "ui/utility/GetInfoWindow.h"

namespace doctest {
namespace {

TEST_F(DocumentTest, GetInfoAndComplexityDescribeTheFrontDocument) {
  Write("page.xhtml", "<?xml version=\"1.0\"?>\n<html lang=\"en\"><body><!-- c --><p>x</p></body></html>\n");
  ScriptedDialogs dialogs;
  Ref<DocumentWindow> w = Open("page.xhtml");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->_FileGetInfo_Action());
  Ref<GetInfoWindow> info = GetInfoWindow::Existing();
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->Visible());
  EXPECT_EQ(info->Value(GetInfoWindow::kName), "page.xhtml");
  EXPECT_EQ(info->Value(GetInfoWindow::kPath), Path("page.xhtml").string());
  info->Close();

  EXPECT_TRUE(w->_MenuComplexity_Action());
  Ref<ComplexityWindow> counts = ComplexityWindow::Existing();
  ASSERT_TRUE(counts);
  EXPECT_EQ(counts->coElements, 3);
  EXPECT_EQ(counts->coAttributes, 1);
  EXPECT_EQ(counts->coComments, 1);
  EXPECT_EQ(counts->coText, 1);
  EXPECT_EQ(counts->coPIs, 1);
  counts->Close();
  EXPECT_TRUE(dialogs.requests.empty());
}

}  // namespace
}  // namespace doctest
