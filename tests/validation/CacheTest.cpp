// DTD loading, the single-entry DTD cache and the flattened copies in the Cached folder.
#include <unistd.h>

#include "ValidationTestSupport.h"

using namespace validation_test;

namespace {

const char kListId[] = "-//T//DTD list//EN";

class CacheTest : public ValidationTest {
 protected:
  void SetUp() override {
    ValidationTest::SetUp();
    dtd_ = Write("DTDs/list.dtd", "<!ELEMENT list (item)*>\n<!ELEMENT item (#PCDATA)>\n");
    AddRow(kListId, "list.dtd");
  }
  String Doc(const String& subset = String()) {
    return "<?xml version=\"1.0\"?><!DOCTYPE list PUBLIC \"" + String(kListId) + "\" \"list.dtd\"" + subset +
           "><list><item>1</item></list>";
  }
  Ref<FileRef> dtd_;
};

class MemoryHost : public ScriptedHost {
 public:
  Boolean AskUserFreeMemoryKBProceed(Integer minimum, Integer recommended, const String& action) override {
    asked.push_back(std::to_string(minimum) + "/" + std::to_string(recommended) + " " + action);
    return proceed;
  }
  Boolean proceed = true;
  std::vector<String> asked;
};

TEST_F(CacheTest, NoIdentifiersLoadsNothing) {
  ScriptedHost host;
  Tessel data;
  Ref<FileRef> file;
  EXPECT_TRUE(DtdResolver::GetDTDData(Tessel(""), Tessel(), data, file, true, true, false));
  EXPECT_TRUE(IsEmpty(data));
  EXPECT_FALSE(file);
  EXPECT_TRUE(host.questions.empty());
}

TEST_F(CacheTest, UnchangedDTDIsParsedOnce) {
  EXPECT_EQ(VerdictText(Doc()), "");
  Ref<AppDtdManager> first = CachedManager();
  ASSERT_TRUE(first);
  EXPECT_EQ(VerdictText(Doc()), "");
  EXPECT_EQ(CachedManager().Get(), first.Get());

  Tessel data;
  Ref<FileRef> file;
  ASSERT_TRUE(DtdResolver::GetDTDData(Tessel(kListId), Tessel(), data, file, true, true, true));
  EXPECT_TRUE(data.Equals(DtdResolver::CacheMarker()));
  EXPECT_EQ(DtdResolver::CacheMarker().ToString(), "\"<'usecache<'\"");
  EXPECT_EQ(file->NativePath(), dtd_->NativePath());

  // Another internal subset: the file is read again.
  EXPECT_EQ(VerdictText(Doc(" [<!ENTITY e \"x\">]")), "");
  Ref<AppDtdManager> second = CachedManager();
  EXPECT_NE(second.Get(), first.Get());

  // A new modification date empties the cache and the next validation parses again.
  Touch(dtd_, 5);
  EXPECT_EQ(VerdictText(Doc(" [<!ENTITY e \"x\">]")), "");
  EXPECT_NE(CachedManager().Get(), second.Get());
  EXPECT_EQ(DocumentValidation::DTDCache()->stamp, dtd_->FileStamp());
}

// A DTD read anew replaces the cached one: where the cache is shown (the menus offer it), the
// old entry stays until then, so it is still there when the new DTD does not parse; elsewhere
// (the command line) it goes before the new DTD is read.
TEST_F(CacheTest, TheEntryADocumentDoesNotUseGoesBeforeItsDTDIsReadUnlessTheCacheIsShown) {
  Write("DTDs/broken.dtd", "<!ELEMENT broken (a>");
  AddRow("-//T//DTD broken//EN", "broken.dtd");
  const String broken = "<?xml version=\"1.0\"?><!DOCTYPE broken PUBLIC \"-//T//DTD broken//EN\" \"b.dtd\"><broken/>";
  struct ShowingHost : ScriptedHost {
    Boolean ShowsDTDCache() override { return shows; }
    Boolean shows = false;
  };
  for (const Boolean shows : {false, true}) {
    SCOPED_TRACE(shows ? "shown" : "not shown");
    ShowingHost host;
    host.shows = shows;
    EXPECT_EQ(VerdictText(Doc()), "");
    ASSERT_TRUE(CachedManager());
    EXPECT_NE(VerdictText(broken), "");
    EXPECT_EQ(CachedManager() != nullptr, shows);
  }
}

// The cached manager taken for a document elsewhere with the same internal subset reads the
// subset's relative identifiers against that document.
TEST_F(CacheTest, ASubsetTakenFromTheCacheReadsItsFilesBesideTheNewDocument) {
  const String doc = Doc(" [<!ENTITY who SYSTEM \"who.ent\">]");
  const String withEntity = doc.substr(0, doc.find("<list>")) + "<list><item>&who;</item></list>";
  Write("one/who.ent", "1");
  Write("two/who.ent", "<list/>");
  EXPECT_EQ(VerdictText(withEntity, true, Write("one/doc.xml", withEntity)), "");
  Ref<AppDtdManager> first = CachedManager();
  ASSERT_TRUE(first);
  const String second = VerdictText(withEntity, true, Write("two/doc.xml", withEntity));
  EXPECT_EQ(CachedManager().Get(), first.Get());
  EXPECT_EQ(second.rfind(DocumentValidation::kInvalid, 0), 0u) << second;
}

TEST_F(CacheTest, MemoryCheckAndSizeCap) {
  MemoryHost host;
  Ref<FileRef> tenK = Write("DTDs/ten.dtd", String(10240, ' '));
  Tessel data;
  Ref<FileRef> file;
  EXPECT_TRUE(DtdResolver::GetDTDData(Tessel(""), Tessel("ten.dtd"), data, file, false, true, true));
  ASSERT_EQ(host.asked.size(), 1u);
  EXPECT_EQ(host.asked[0], "30/40 load the DTD");
  host.proceed = false;
  EXPECT_FALSE(DtdResolver::GetDTDData(Tessel(""), Tessel("ten.dtd"), data, file, false, true, true));
  EXPECT_EQ(TextOf(data), "Not enough memory to load the DTD.");
  EXPECT_FALSE(file);

  host.proceed = true;
  Ref<FileRef> big = Write("DTDs/big.dtd", "");
  ASSERT_EQ(::truncate(big->NativePath().c_str(), DtdResolver::kMaxDTDFileBytes + 1), 0);
  EXPECT_FALSE(DtdResolver::GetDTDData(Tessel(""), Tessel("big.dtd"), data, file, false, true, true));
  EXPECT_EQ(TextOf(data), "The file 'big.dtd' is larger than 16 MB and was not read.");
}

TEST_F(CacheTest, SavedCopyStandsOnlyForItsOwnUnchangedSource) {
  EXPECT_FALSE(DtdResolver::CanCacheDTD());
  EXPECT_EQ(VerdictText(Doc()), "");
  ASSERT_TRUE(DtdResolver::CanCacheDTD());
  EXPECT_TRUE(DtdResolver::DTDSaveDTDCacheToDisk_Action());
  EXPECT_TRUE(DtdResolver::DTDSaveDTDCacheToDisk_Action());
  ASSERT_EQ(recording_.messages.size(), 2u);
  EXPECT_EQ(recording_.messages[1], "The cached DTD file was created OK.");

  const String copyPath = Path("DTDs/Cached/list.dtd");
  const String copy = Files::ReadFileBytes(New<FileRef>(copyPath), -1);
  EXPECT_EQ(copy.rfind(DtdResolver::CachedCopyHeader(dtd_), 0), 0u);
  EXPECT_NE(copy.find("<!ELEMENT"), String::npos);
  EXPECT_EQ(DtdResolver::GetCachedDTDFile(dtd_)->NativePath(), copyPath);

  // The copy validates in place of its source.
  EXPECT_EQ(VerdictText(Doc(" []")), "");
  EXPECT_EQ(DocumentValidation::DTDCache()->file->NativePath(), copyPath);

  // A same-named DTD elsewhere and a name differing in case read their own files.
  Ref<FileRef> other = Write("other/list.dtd", "<!ELEMENT list EMPTY>");
  Ref<FileRef> upper = Write("DTDs/LIST.dtd", "<!ELEMENT list EMPTY>");
  EXPECT_EQ(DtdResolver::GetCachedDTDFile(other)->NativePath(), other->NativePath());
  EXPECT_EQ(DtdResolver::GetCachedDTDFile(upper)->NativePath(), upper->NativePath());
  // An entity of that name is read from its own file.
  Tessel data;
  Ref<FileRef> file;
  ASSERT_TRUE(DtdResolver::GetDTDData(Tessel(kListId), Tessel(), data, file, false, false, true));
  EXPECT_EQ(file->NativePath(), dtd_->NativePath());

  // Once the source changes, the stale copy no longer stands for it.
  Touch(dtd_, 7);
  EXPECT_EQ(DtdResolver::GetCachedDTDFile(dtd_)->NativePath(), dtd_->NativePath());
  // An empty copy never stands for anything.
  Touch(dtd_, -7);
  Write("DTDs/Cached/list.dtd", "");
  EXPECT_EQ(DtdResolver::GetCachedDTDFile(dtd_)->NativePath(), dtd_->NativePath());
}

// Each document gets the same verdict from the saved copy as from the DTD itself: mixed
// content, modules and conditional sections, entities of every kind (one in a file beside the
// DTD), notations, defaults; and a document whose internal subset was the cached one's.
TEST_F(CacheTest, TheSavedCopyGivesEachDocumentTheVerdictOfItsSource) {
  Write("DTDs/book.dtd",
        "<!ENTITY % inline \"i | b\">\n<!ENTITY % para.content \"(#PCDATA | %inline;)*\">\n"
        "<!ENTITY % extras SYSTEM \"mod/extras.mod\">\n%extras;\n"
        "<![%with.notes;[ <!ELEMENT note (#PCDATA)> ]]>\n<![IGNORE[ <!ELEMENT gone ANY> ]]>\n"
        "<!ELEMENT book (title, (p | note | fig)*)>\n<!ENTITY lang \"en\">\n"
        "<!ATTLIST book lang CDATA \"&lang;\" version (1 | 2) #FIXED \"2\" id ID #IMPLIED>\n"
        "<!ELEMENT title (#PCDATA)>\n<!ELEMENT p %para.content;>\n<!ELEMENT i (#PCDATA)>\n"
        "<!ELEMENT b (#PCDATA | i)*>\n<!ELEMENT fig (#PCDATA)>\n"
        "<!ATTLIST fig src ENTITY #REQUIRED kind NOTATION (png) #IMPLIED ref IDREF #IMPLIED>\n"
        "<!NOTATION png SYSTEM \"image/png\">\n<!ENTITY pic SYSTEM \"pic.png\" NDATA png>\n"
        "<!ENTITY chap SYSTEM \"chap.ent\">\n"
        "<!ENTITY quote '\"q\" &#38;#60; 50&#37; &amp;'>\n");
  Write("DTDs/mod/extras.mod", "<!ENTITY % with.notes \"INCLUDE\">\n<!ENTITY mdash \"&#x2014;\">\n");
  Write("DTDs/chap.ent", "<p>from a file &mdash; <i>x</i></p>");
  AddRow("-//T//DTD book//EN", "book.dtd");
  const String head = "<?xml version=\"1.0\"?><!DOCTYPE book PUBLIC \"-//T//DTD book//EN\" \"book.dtd\"";
  const String subset = " [<!ELEMENT extra EMPTY><!ATTLIST book extra CDATA #IMPLIED><!ENTITY lang \"fr\">]";
  const struct {
    const char* name;
    String text;
    bool valid;
  } documents[] = {
      {"valid", head + "><book id=\"a\"><title>T &mdash; &quote;</title><p>a <i>b</i> <b>c <i>d</i></b></p>&chap;"
                       "<note>n</note><fig src=\"pic\" kind=\"png\" ref=\"a\"/></book>",
       true},
      {"element in mixed content", head + "><book><title>T</title><p><note>x</note></p></book>", false},
      {"fixed attribute", head + "><book version=\"1\"><title>T</title></book>", false},
      {"undeclared entity", head + "><book><title>&nope;</title></book>", false},
      {"parsed entity as ENTITY", head + "><book><title>T</title><fig src=\"chap\"/></book>", false},
      {"ignored section", head + "><book><title>T</title><gone/></book>", false},
      {"internal subset", head + subset + "><book extra=\"y\"><title>T</title></book>", true},
  };
  std::vector<String> before;
  for (const auto& document : documents) {
    SCOPED_TRACE(document.name);
    before.push_back(VerdictText(document.text, true, Write(String("docs/") + document.name + ".xml", document.text)));
    EXPECT_EQ(before.back().empty(), document.valid) << before.back();
  }
  // The cache now holds the last document's internal subset too.
  EXPECT_TRUE(DtdResolver::DTDSaveDTDCacheToDisk_Action());
  const String copyPath = Path("DTDs/Cached/book.dtd");
  ASSERT_EQ(DtdResolver::GetCachedDTDFile(New<FileRef>(Path("DTDs/book.dtd")))->NativePath(), copyPath);
  for (std::size_t i = 0; i < std::size(documents); ++i) {
    SCOPED_TRACE(documents[i].name);
    EXPECT_EQ(VerdictText(documents[i].text, true, New<FileRef>(Path(String("docs/") + documents[i].name + ".xml"))),
              before[i]);
    EXPECT_EQ(DocumentValidation::DTDCache()->file->NativePath(), copyPath);
  }
}

TEST_F(CacheTest, SavingWithoutACachedFolderDoesNothing) {
  EXPECT_EQ(VerdictText(Doc()), "");
  DtdResolver::SetDTDCachedFolder(nullptr);
  EXPECT_FALSE(DtdResolver::CanCacheDTD());
  EXPECT_TRUE(DtdResolver::DTDSaveDTDCacheToDisk_Action());
  EXPECT_TRUE(recording_.messages.empty());
}

TEST_F(CacheTest, ReuseTestFollowsThisValidationsDontAsk) {
  Write("DTDs/withent.dtd", "<!ENTITY % part SYSTEM \"part.ent\">\n%part;\n<!ELEMENT list (item)*>\n");
  Write("DTDs/part.ent", "<!ELEMENT item (#PCDATA)>\n");
  AddRow("-//T//DTD withent//EN", "withent.dtd");
  const String doc =
      "<?xml version=\"1.0\"?><!DOCTYPE list PUBLIC \"-//T//DTD withent//EN\" \"\"><list><item/></list>";
  ScriptedHost host;
  EXPECT_EQ(VerdictText(doc, true, nullptr, false), "");
  ASSERT_TRUE(CachedManager());
  EXPECT_FALSE(CachedManager()->DontAskForResources);

  // The entity's file goes away: the cached manager is not reused, and nobody is asked.
  ASSERT_EQ(::unlink(Path("DTDs/part.ent").c_str()), 0);
  const String v = VerdictText(doc, true, nullptr, true);
  EXPECT_TRUE(host.questions.empty());
  EXPECT_EQ(v, String(DocumentValidation::kDTDProblem) +
                   DocumentValidation::MissingDTDReason(Tessel("-//T//DTD withent//EN")));
}

TEST_F(CacheTest, ClearingWaitsForTheRunningValidation) {
  EXPECT_EQ(VerdictText(Doc()), "");
  {
    ValidationGuard::Hold running;
    ASSERT_TRUE(running.Acquired());
    EXPECT_TRUE(DtdResolver::MenuClearDTDCache_Action());
    EXPECT_TRUE(DocumentValidation::DTDCache());
  }
  EXPECT_FALSE(DocumentValidation::DTDCache());
}

TEST_F(CacheTest, AValidationStartedInsideAnotherOnesQuestionIsRefused) {
  ScriptedHost host;
  String inner;
  host.onQuestion = [&] {
    inner = VerdictText("<?xml version=\"1.0\"?><!DOCTYPE a [<!ELEMENT a EMPTY>]><a/>");
    // Document-level checks need no shared state and still answer.
    EXPECT_EQ(VerdictText("<a/>"), DocumentValidation::kNoDeclaration);
  };
  const String outer =
      VerdictText("<?xml version=\"1.0\"?><!DOCTYPE list PUBLIC \"-//T//unknown//EN\" \"\"><list/>", true,
              nullptr, false);
  EXPECT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(inner, String(DocumentValidation::kDTDProblem) + DocumentValidation::kValidationRunning);
  EXPECT_EQ(outer, String(DocumentValidation::kDTDProblem) +
                       DocumentValidation::MissingDTDReason(Tessel("-//T//unknown//EN")));
}

}  // namespace
