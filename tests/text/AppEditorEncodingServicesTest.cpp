/*
 * Checks that ValidateUTF8ByPrefs gives no verdict for valid or empty text, a verdict naming the
 * first bad byte otherwise, and none while skipping is on.
 */
#include <gtest/gtest.h>

#include "text/AppEditorEncodingServices.h"
#include "xml/Verdict.h"

namespace {

TEST(AppEditorEncodingServices, ValidatesUTF8UnlessSwitchedOff) {
  EXPECT_FALSE(AppEditorModule::ValidateUTF8ByPrefs("caf\xC3\xA9"));
  EXPECT_FALSE(AppEditorModule::ValidateUTF8ByPrefs(""));
  Ref<Verdict> err = AppEditorModule::ValidateUTF8ByPrefs("ab\xC3(");
  ASSERT_TRUE(err);
  EXPECT_EQ(err->CharPos, 3);
  EXPECT_EQ(err->Reason.ToString(), "Invalid UTF-8 at the bytepos: 3");
  AppEditorModule::SkipUTF8Validation = true;
  EXPECT_FALSE(AppEditorModule::ValidateUTF8ByPrefs("ab\xC3("));
  // The flag is shared with every later test.
  AppEditorModule::SkipUTF8Validation = false;
}

}  // namespace
