#include <gtest/gtest.h>

#include "EncodingTestSupport.h"
#include "text/AppEditorEncodingServices.h"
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
  LineTypeDetector detector;
  for (const Case& c : cases) EXPECT_EQ(detector.Detect(Tessel(Bytes(c.hex))), c.code) << c.hex;
  EXPECT_TRUE(detector.Data().IsNil());
}

TEST(LineTypeDetector, NoLineEndGivesTheSaveLinesPreference) {
  Integer saved = AppEditorModule::lPrefSaveLines;
  for (Integer pref : {0, 1, 2}) {
    AppEditorModule::lPrefSaveLines = pref;
    EXPECT_EQ(AppEditorModule::DetectLineType(Tessel("abc")), pref);
    EXPECT_EQ(AppEditorModule::DetectLineType(Tessel("")), pref);
  }
  AppEditorModule::lPrefSaveLines = 7;
  EXPECT_EQ(AppEditorModule::PrefSaveLines(), 2);
  EXPECT_EQ(AppEditorModule::lPrefSaveLines, 2);
  AppEditorModule::lPrefSaveLines = -3;
  EXPECT_EQ(AppEditorModule::DetectLineType(Tessel("x")), 0);
  AppEditorModule::lPrefSaveLines = saved;
}

}  // namespace
