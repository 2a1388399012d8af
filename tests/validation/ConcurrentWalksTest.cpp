// Two validation walks at once, on two threads with a manager each: each walk keeps its own
// number, its own reason mode and its own quick-pass error, and answers as it would alone.
#include <functional>
#include <latch>
#include <thread>

#include "ValidationTestSupport.h"
#include "dtd/DtdEngine.h"

using namespace validation_test;

namespace {

// A manager that lets the test stop its walk at each ID check.
class MeetingManager : public AppDtdManager {
 public:
  std::function<void()> atIDCheck;
  Integer VerifyAttID(const Tessel& attName, const Tessel& value) override {
    if (atIDCheck) atIDCheck();
    return AppDtdManager::VerifyAttID(attName, value);
  }
};

struct Walked {
  std::uint64_t quickEpoch = 0;     // at the first ID check of the quick pass
  std::uint64_t detailedEpoch = 0;  // at the first ID check of the detailed pass
  bool detailedReasonMode = false;
  std::uint64_t otherEpoch = 0;  // the other walk's, read on its thread
  bool otherReasonMode = true;
  std::string verdict = "<not validated>";
};

std::string Validate(const Ref<MeetingManager>& manager, const std::string& source) {
  MarkupNodeRef doc;
  VerdictRef error;
  XmlText::ParseXMLSource(Tessel(source), doc, error, New<OffsetTable>(), nullptr);
  if (error) return "parse: " + TextOf(error->Reason);
  Tessel publicId, systemId;
  if (VerdictRef e = manager->ExtractXMLDTD(doc, publicId, systemId)) return "DTD: " + TextOf(e->Reason);
  const VerdictRef e = manager->ValidateXML(doc);
  const std::string verdict = e ? TextOf(e->Reason) : "";
  doc->Dispose();
  return verdict;
}

const char kDTD[] =
    "<!DOCTYPE r [<!ELEMENT r (e*)><!ELEMENT e EMPTY><!ATTLIST e id ID #REQUIRED>]>";

TEST_F(ValidationTest, TwoWalksAtOnceKeepTheirOwnState) {
  std::latch detailing(1), read(1);
  Walked a, b;

  // A's document fails at its first element (an ID twice), so its walk reaches the detailed
  // pass; there it waits until B has walked into its own quick pass.
  Ref<MeetingManager> managerA = NewDTDManager<MeetingManager>();
  managerA->atIDCheck = [&] {
    if (!Dtd::DTDVldAnswerReasonMode) {
      if (!a.quickEpoch) a.quickEpoch = Dtd::CheckEpoch;
      return;
    }
    if (a.detailedEpoch) return;
    detailing.count_down();
    read.wait();
    a.detailedEpoch = Dtd::CheckEpoch;
    a.detailedReasonMode = Dtd::DTDVldAnswerReasonMode;
  };
  // B's document is valid; its first ID check waits for A's detailed pass and reads what its
  // own walk sees meanwhile.
  Ref<MeetingManager> managerB = NewDTDManager<MeetingManager>();
  managerB->atIDCheck = [&] {
    if (b.otherEpoch) return;
    detailing.wait();
    b.otherEpoch = Dtd::CheckEpoch;
    b.otherReasonMode = Dtd::DTDVldAnswerReasonMode;
    read.count_down();
  };

  std::thread walkA([&] { a.verdict = Validate(managerA, std::string(kDTD) + "<r><e id='x'/><e id='x'/></r>"); });
  b.verdict = Validate(managerB, std::string(kDTD) + "<r><e id='y'/><e id='z'/></r>");
  walkA.join();

  EXPECT_NE(a.verdict.find("There existed 2 elements with the attribute ID"), std::string::npos) << a.verdict;
  EXPECT_EQ(b.verdict, "");
  // A's walk kept its number and its reason mode while B's walk ran; B's quick pass was not
  // turned into a detailed one by A's.
  EXPECT_NE(a.quickEpoch, 0u);
  EXPECT_EQ(a.detailedEpoch, a.quickEpoch);
  EXPECT_TRUE(a.detailedReasonMode);
  EXPECT_NE(b.otherEpoch, 0u);
  EXPECT_FALSE(b.otherReasonMode);
  // Outside a walk a thread sees none.
  EXPECT_EQ(Dtd::CheckEpoch, 0u);
  EXPECT_FALSE(Dtd::DTDVldAnswerReasonMode);
  EXPECT_EQ(Dtd::QuickErrorSlot, nullptr);
}

}  // namespace
