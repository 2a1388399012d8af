// A verdict owes nothing to the documents judged before it: documents sharing DTDs (and so
// the DTD cache), which refer to different entities, each get the verdict they get alone, in
// whatever order they come through one process and when two are judged at once.
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ValidationTestSupport.h"
#include "text/Files.h"
#include "validation/ValidationEvents.h"
#include "validation/ValidationJob.h"

namespace {

// The class of a verdict, by its start.
enum class Kind { kValid, kInvalid, kBadlyFormed };

struct Document {
  const char* name;
  const char* doctype;  // what follows "<!DOCTYPE d "
  const char* body;
  Kind kind;  // alone
};

// An external DTD of element content and one of text, entities internal and external, parsed
// and unparsed, nested, and an internal subset beside an external DTD. Each entity is used by
// some documents and left alone by the others.
const char kOne[] = "SYSTEM \"one.dtd\"";
const char kTwo[] = "SYSTEM \"two.dtd\"";
const char kOneSubset[] = "SYSTEM \"one.dtd\" [<!ENTITY i \"<x/>\"><!ENTITY j \"<e/>\">]";
const Document kDocuments[] = {
    {"one-p.xml", kOne, "&p;", Kind::kValid},
    {"one-q.xml", kOne, "&q;", Kind::kValid},
    {"one-t.xml", kOne, "&t;", Kind::kInvalid},
    {"one-nested.xml", kOne, "&both;", Kind::kValid},
    {"one-file.xml", kOne, "&f;&p;", Kind::kValid},
    {"one-file-nested.xml", kOne, "&g;", Kind::kValid},
    {"one-broken-file.xml", kOne, "&broken;", Kind::kBadlyFormed},
    {"one-unparsed-attribute.xml", kOne, "<e r=\"u\"/>", Kind::kValid},
    {"one-unparsed-content.xml", kOne, "&u;", Kind::kBadlyFormed},
    {"one-none.xml", kOne, "<e/>", Kind::kValid},
    // A file that refers back to the one that names it, and breaks before it closes.
    {"one-loop.xml", kOne, "&loop;", Kind::kBadlyFormed},
    {"one-back.xml", kOne, "&back;", Kind::kBadlyFormed},
    {"one-subset-i.xml", kOneSubset, "&i;", Kind::kInvalid},
    {"one-subset-j.xml", kOneSubset, "&j;&p;", Kind::kValid},
    {"two-p.xml", kTwo, "&p;", Kind::kInvalid},
    {"two-q.xml", kTwo, "&q;", Kind::kValid},
    {"two-x.xml", kTwo, "&x;", Kind::kBadlyFormed},
    {"two-none.xml", kTwo, "text", Kind::kValid},
};
constexpr std::size_t kCount = std::size(kDocuments);

class VerdictOrderTest : public validation_test::ValidationTest {
 protected:
  void SetUp() override {
    ValidationTest::SetUp();
    Write("one.dtd",
          "<!ELEMENT d (e)*><!ELEMENT e EMPTY><!ATTLIST e r ENTITY #IMPLIED>"
          "<!NOTATION n SYSTEM \"n\"><!ENTITY u SYSTEM \"u.bin\" NDATA n>"
          "<!ENTITY p \"<e/>\"><!ENTITY q \"<e/><e/>\"><!ENTITY t \"text\"><!ENTITY both \"&#38;p;&#38;q;\">"
          "<!ENTITY f SYSTEM \"f.ent\"><!ENTITY g SYSTEM \"g.ent\"><!ENTITY broken SYSTEM \"broken.ent\">"
          "<!ENTITY loop SYSTEM \"loop.ent\"><!ENTITY back SYSTEM \"back.ent\">");
    Write("f.ent", "<e/>");
    Write("g.ent", "&q;<e/>");
    Write("broken.ent", "<e");
    Write("loop.ent", "&back;");
    Write("back.ent", "<e/>&loop;<e");
    Write("two.dtd", "<!ELEMENT d (#PCDATA)><!ENTITY p \"<x/>\"><!ENTITY q \"plain\"><!ENTITY x SYSTEM \"x.ent\">");
    Write("x.ent", "<x");
    for (const Document& document : kDocuments)
      files_.push_back(Write(document.name, String("<?xml version=\"1.0\"?>\n<!DOCTYPE d ") + document.doctype +
                                                ">\n<d>" + document.body + "</d>\n"));
    // Each alone: a process of its own starts with an empty cache.
    for (std::size_t k = 0; k < kCount; ++k) {
      DocumentValidation::SetDTDCache(nullptr);
      alone_.push_back(Judge(files_[k]));
    }
  }
  void TearDown() override {
    ValidationJobs::CancelAll();
    ValidationTest::TearDown();
  }

  // The verdict's text for the file ("" for valid), as a request of the command line gets it.
  static String Judge(const Ref<FileRef>& file) {
    Ref<Encoding> encoding;
    VerdictRef error;
    const Tessel text = Files::ReadDocumentText(file, encoding, error);
    const VerdictRef v = error ? error : ValidationEvents::SourceVerdict(text, file, encoding, true);
    return v ? TextOf(v->Reason) : String();
  }
  // The same on a job of its own, answered into verdict.
  static void JudgeOnAJob(const Ref<FileRef>& file, const std::shared_ptr<String>& verdict) {
    ValidationJob::Start([file, verdict](std::stop_token) -> ValidationJob::Delivery {
      const String answer = Judge(file);
      return [verdict, answer] { *verdict = answer; };
    });
  }
  // Each document twice, in an order drawn from seed.
  static std::vector<std::size_t> Shuffled(unsigned seed) {
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < 2 * kCount; ++k) order.push_back(k % kCount);
    std::mt19937 random(seed);
    std::shuffle(order.begin(), order.end(), random);
    return order;
  }

  std::vector<Ref<FileRef>> files_;
  std::vector<String> alone_;
};

TEST_F(VerdictOrderTest, EachDocumentAloneGetsTheVerdictOfItsKind) {
  for (std::size_t k = 0; k < kCount; ++k) {
    SCOPED_TRACE(kDocuments[k].name);
    const String& verdict = alone_[k];
    switch (kDocuments[k].kind) {
      case Kind::kValid:
        EXPECT_EQ(verdict, "");
        break;
      case Kind::kInvalid:
        EXPECT_EQ(verdict.rfind(DocumentValidation::kInvalid, 0), 0u) << verdict;
        break;
      case Kind::kBadlyFormed:
        EXPECT_EQ(verdict.rfind(DocumentValidation::kBadlyFormed, 0), 0u) << verdict;
        break;
    }
  }
}

TEST_F(VerdictOrderTest, DocumentsJudgedOneAfterAnotherGetTheirVerdictsAlone) {
  // The documents of one DTD that use an entity, then one that uses another, then the first
  // again; then orders drawn at random.
  std::vector<std::vector<std::size_t>> orders = {{0, 1, 0, 14, 15, 14, 16, 15, 16, 6, 0, 6, 12, 13, 12, 11, 10}};
  for (unsigned seed = 1; seed <= 6; ++seed) orders.push_back(Shuffled(seed));
  for (std::size_t o = 0; o < orders.size(); ++o) {
    SCOPED_TRACE("order " + std::to_string(o));
    for (std::size_t step = 0; step < orders[o].size(); ++step) {
      const std::size_t k = orders[o][step];
      SCOPED_TRACE(std::string(kDocuments[k].name) + " at step " + std::to_string(step));
      EXPECT_EQ(Judge(files_[k]), alone_[k]);
    }
  }
}

TEST_F(VerdictOrderTest, TwoDocumentsJudgedAtOnceGetTheirVerdictsAlone) {
  for (unsigned seed = 11; seed <= 13; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<std::size_t> order = Shuffled(seed);
    for (std::size_t step = 0; step + 1 < order.size(); step += 2) {
      const auto first = std::make_shared<String>("none"), second = std::make_shared<String>("none");
      JudgeOnAJob(files_[order[step]], first);
      JudgeOnAJob(files_[order[step + 1]], second);
      ValidationJobs::Settle();
      EXPECT_EQ(*first, alone_[order[step]]) << kDocuments[order[step]].name;
      EXPECT_EQ(*second, alone_[order[step + 1]]) << kDocuments[order[step + 1]].name;
    }
  }
}

}  // namespace
