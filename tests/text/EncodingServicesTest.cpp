/*
 * Checks ValidateUTF8ByPrefs. It answers with a null Verdict for valid or empty text and a Verdict
 * with a byte position for invalid text. When the global SkipUTF8Validation switch is on, it
 * reports nothing.
 */
#include <gtest/gtest.h>

#include "text/EncodingServices.h"
#include "xml/Verdict.h"

namespace {

TEST(EncodingServices, ValidatesUTF8UnlessSwitchedOff) {
  EXPECT_FALSE(EncodingServices::ValidateUTF8ByPrefs("caf\xC3\xA9"));
  EXPECT_FALSE(EncodingServices::ValidateUTF8ByPrefs(""));
  // In "ab\xC3(" the lead byte is followed by a byte that cannot continue it, and the Verdict
  // reports position 3 in both CharPos and the reason text.
  Ref<Verdict> err = EncodingServices::ValidateUTF8ByPrefs("ab\xC3(");
  ASSERT_TRUE(err);
  EXPECT_EQ(err->CharPos, 3);
  EXPECT_EQ(err->Reason.ToString(), "Invalid UTF-8 at the bytepos: 3");
  EncodingServices::SkipUTF8Validation = true;
  EXPECT_FALSE(EncodingServices::ValidateUTF8ByPrefs("ab\xC3("));
  // The switch is global, so it is turned back off to keep validation on for later tests.
  EncodingServices::SkipUTF8Validation = false;
}

}  // namespace
