/*
 * Checks how line ends in a text are classified as 1 for LF, 2 for CRLF, 0 for a lone CR and -1
 * for a mix. Only the first two line ends count. When a text has no line end, the answer falls
 * back to the save-lines preference in EncodingServices, which these tests set and then restore.
 */
#include <gtest/gtest.h>

#include "EncodingTestSupport.h"
#include "text/EncodingServices.h"
#include "text/LineTypeDetector.h"

namespace {

using encoding_test::Bytes;

TEST(LineTypeDetector, FirstTwoLineEndsDecide) {
  struct Case {
    const char* hex;
    Integer code;
  } cases[] = {
      {"610A620A63", 1},   {"610D0A620D0A", 2}, {"610D620D", 0}, {"610D0A620A", -1}, {"610D620A630D", -1},
      {"610A620A630D", 1}, {"610D0A62", 2},     {"610D", 0},     {"0A", 1},          {"0D0D0A", -1}};
  // Only the first two line ends are read: in "610A620A630D" the two LFs give 1, and the later CR
  // is never looked at. A single line end decides on its own, so "610D" gives 0. In "0D0D0A" a
  // lone CR is followed by a CRLF, which gives -1.
  LineTypeDetector detector;
  for (const Case& c : cases) EXPECT_EQ(detector.Detect(Tessel(Bytes(c.hex))), c.code) << c.hex;
  // Detecting leaves the detector holding no data.
  EXPECT_TRUE(detector.Data().IsNil());
}

TEST(LineTypeDetector, NoLineEndGivesTheSaveLinesPreference) {
  Integer saved = EncodingServices::lPrefSaveLines;
  for (Integer pref : {0, 1, 2}) {
    EncodingServices::lPrefSaveLines = pref;
    // Text with no line end, and empty text too, takes the preference as it stands.
    EXPECT_EQ(EncodingServices::DetectLineType(Tessel("abc")), pref);
    EXPECT_EQ(EncodingServices::DetectLineType(Tessel("")), pref);
  }
  EncodingServices::lPrefSaveLines = 7;
  // Out-of-range values are clamped: 7 becomes 2, and the clamped value is also written back to
  // the field.
  EXPECT_EQ(EncodingServices::PrefSaveLines(), 2);
  EXPECT_EQ(EncodingServices::lPrefSaveLines, 2);
  EncodingServices::lPrefSaveLines = -3;
  // A negative preference is read as 0.
  EXPECT_EQ(EncodingServices::DetectLineType(Tessel("x")), 0);
  // The preference is shared state, so it is restored for the tests that come after.
  EncodingServices::lPrefSaveLines = saved;
}

}  // namespace
