// The application's DTD manager: entity loading and change checks, entity mapping and
// the progress window.
#include <unistd.h>

#include "ValidationTestSupport.h"
#include "platform/runtime/RuntimeException.h"
#include "text/FileResourceLocator.h"
#include "xml/DTDEntity.h"
#include "xml/XMLEntities.h"

using namespace validation_test;

namespace {

// TestManager adds no behaviour. Its using-declarations make four protected members of
// AppDtdManager callable from the tests: BeginDTDParse, EndDTDParse, LoadMapperWithEnt and
// MsgParseProgress.
class TestManager : public AppDtdManager {
 public:
  using AppDtdManager::BeginDTDParse;
  using AppDtdManager::EndDTDParse;
  using AppDtdManager::LoadMapperWithEnt;
  using AppDtdManager::MsgParseProgress;
};

class ManagerTest : public ValidationTest {
 protected:
  // Builds a fresh manager and sets DontAskForResources from dontAsk, which defaults to true so no
  // question reaches the host. It parses the DTD text with a false second argument and writes the
  // parse verdict into error, where a null verdict means success. The manager is returned either
  // way so its entity lists can be inspected.
  Ref<TestManager> Parsed(const String& dtd, VerdictRef& error, Boolean dontAsk = true) {
    Ref<TestManager> m = NewDTDManager<TestManager>();
    m->DontAskForResources = dontAsk;
    error = m->ParseDTD(Tessel(dtd), false);
    return m;
  }
};

// A parameter entity read from a file is listed in ExternalDTDEntities with the file's
// modification date. ExternalDTDEntitiesChanged then reports a change when the date moves, and
// reports a change with missing set when the file disappears.
TEST_F(ManagerTest, ParameterEntityFilesAreWatched) {
  Ref<FileRef> ent = Write("DTDs/p.ent", "<!ELEMENT b EMPTY>");
  VerdictRef error;
  Ref<TestManager> m = Parsed("<!ENTITY % p SYSTEM \"p.ent\">\n%p;\n<!ELEMENT a (b)>", error);
  ASSERT_FALSE(error) << TextOf(error->Reason);
  ASSERT_EQ(m->ExternalDTDEntities.Count(), 1);
  EXPECT_EQ(m->entityDTDModificationTime[0], Files::GetModificationDate(ent));

  // missing starts true, so the next expectation shows that the call clears it rather than leaving
  // it alone.
  Boolean missing = true;
  EXPECT_FALSE(m->ExternalDTDEntitiesChanged(missing));
  EXPECT_FALSE(missing);
  // After Touch the recorded date no longer matches, so a change is reported even though the file
  // still exists.
  Touch(ent, 3);
  EXPECT_TRUE(m->ExternalDTDEntitiesChanged(missing));
  EXPECT_FALSE(missing);
  // Deleting the file makes the check report a change and set missing as well.
  ASSERT_EQ(::unlink(ent->NativePath().c_str()), 0);
  EXPECT_TRUE(m->ExternalDTDEntitiesChanged(missing));
  EXPECT_TRUE(missing);
}

// An internal general entity reports that it needs an update until it has been mapped once. A
// successful mapping returns a null verdict and stores 1 as its modification time.
TEST_F(ManagerTest, InternalGeneralEntityNeedsUpdateUntilMapped) {
  VerdictRef error;
  Ref<TestManager> m = Parsed("<!ENTITY g \"text\">\n<!ELEMENT a (#PCDATA)>", error);
  ASSERT_FALSE(error);
  ASSERT_EQ(m->DocEntities.Count(), 1);
  Boolean missing = false;
  EXPECT_TRUE(m->EntityNeedsUpdate(m->DocEntities[0], missing));
  EXPECT_FALSE(m->LoadMapperWithEnt(m->DocEntities[0], New<XMLEntities>()));
  EXPECT_EQ(m->entityDocModificationTime[0], 1);
  EXPECT_FALSE(m->EntityNeedsUpdate(m->DocEntities[0], missing));
}

// A broken external general entity does not fail the DTD parse. Mapping it fails, and the verdict
// carries a fixed tail and a file locator that both point at the entity's file. Its modification
// date is recorded even though mapping failed.
TEST_F(ManagerTest, ErrorInAnExternalGeneralEntityPointsToItsFile) {
  Ref<FileRef> ent = Write("DTDs/broken.xml", "<open>");
  VerdictRef error;
  Ref<TestManager> m = Parsed("<!ENTITY ext SYSTEM \"broken.xml\">\n<!ELEMENT a ANY>", error);
  ASSERT_FALSE(error) << TextOf(error->Reason);
  ASSERT_EQ(m->DocEntities.Count(), 1);
  // An external general entity is read when it is mapped, not when it is declared.
  EXPECT_FALSE(m->DocEntities[0]->IsLoaded);
  VerdictRef mapped = m->LoadMapperWithEnt(m->DocEntities[0], New<XMLEntities>());
  ASSERT_TRUE(mapped);
  EXPECT_EQ(m->entityDocF[0]->NativePath(), ent->NativePath());
  const String reason = TextOf(mapped->Reason);
  // The tail starts with the same "\r\r" paragraph break that the other messages use.
  const String tail = "\r\rThe error was in an external XML file.";
  ASSERT_GE(reason.size(), tail.size());
  EXPECT_EQ(reason.substr(reason.size() - tail.size()), tail);
  // TryCast yields null unless the locator is a FileResourceLocator, so the assertion guards the
  // dereference below.
  Ref<FileResourceLocator> where = TryCast<FileResourceLocator>(mapped->ResourceLocator);
  ASSERT_TRUE(where);
  EXPECT_EQ(where->file->NativePath(), ent->NativePath());
  EXPECT_EQ(m->entityDocModificationTime[0], Files::GetModificationDate(ent));

  // An entity that is not the manager's own cannot be mapped.
  Ref<DTDEntity> stranger = New<DTDEntity>(Tessel("stranger \"x\""));
  // stranger was never added to DocEntities, so the manager refuses it with a message that names
  // the entity.
  VerdictRef refused = m->LoadMapperWithEnt(stranger, New<XMLEntities>());
  ASSERT_TRUE(refused);
  EXPECT_EQ(TextOf(refused->Reason), "Can't load the entity 'stranger'");
}

// With DontAskForResources true, a missing file fails the parse with a generic reason and the host
// records no question. With it false, the host is asked exactly once, in a question that quotes
// the system identifier.
TEST_F(ManagerTest, MissingEntityFileFailsTheParseWithoutAQuestionWhenAskingIsOff) {
  ScriptedHost host;
  VerdictRef error;
  Parsed("<!ENTITY % gone SYSTEM \"gone.ent\">\n%gone;", error, true);
  ASSERT_TRUE(error);
  EXPECT_EQ(TextOf(error->Reason), "Unable to locate a necessary file.");
  EXPECT_TRUE(host.questions.empty());

  // This second parse reuses error and leaves its verdict unchecked; only the question put to the
  // host matters here.
  Parsed("<!ENTITY % gone SYSTEM \"gone.ent\">\n%gone;", error, false);
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(host.questions[0],
            "Can't find the entity file with the URL 'gone.ent'.\r\rDo you want to find it yourself?");
}

// ThrowingHost throws from the free-memory question. The entity is appended to ExternalDTDEntities
// by hand so the manager treats it as its own before LoadEntity is called.
TEST_F(ManagerTest, AFailureWhileLoadingAnEntityIsAFailure) {
  Write("DTDs/p.ent", "<!ELEMENT b EMPTY>");
  class ThrowingHost : public ScriptedHost {
   public:
    Boolean AskUserFreeMemoryKBProceed(Integer, Integer, const String&) override {
      throw OutOfBoundsException();
    }
  } host;
  Ref<TestManager> m = NewDTDManager<TestManager>();
  Ref<DTDEntity> entity = New<DTDEntity>(Tessel("% p SYSTEM \"p.ent\""));
  m->ExternalDTDEntities.Append(entity);
  // A true verdict shows that the thrown exception became a failed load instead of escaping the
  // test. The single recorded message names the exception and the method.
  EXPECT_TRUE(m->LoadEntity(entity));
  ASSERT_EQ(recording_.messages.size(), 1u);
  EXPECT_EQ(recording_.messages[0], "OutOfBounds exception OrvikDTDManager.LoadExternalEntity");
}

// A parse that sends no progress opens no window. The first progress message shows the window, and
// EndDTDParse closes it. In the expected log the title is sent only on the first showing, so the
// second run goes straight from "show" to its message.
TEST_F(ManagerTest, ProgressWindowFollowsTheParse) {
  ScriptedHost host;
  Ref<TestManager> m = NewDTDManager<TestManager>();
  m->FileName = "big.dtd";
  m->BeginDTDParse();
  m->EndDTDParse();
  EXPECT_TRUE(host.progress.empty());  // a parse without progress shows nothing

  m->BeginDTDParse();
  m->MsgParseProgress(Tessel("Rule number: 10"));
  m->MsgParseProgress(Tessel("Rule number: 20"));
  m->EndDTDParse();
  m->BeginDTDParse();
  m->MsgParseProgress(Tessel("again"));
  m->EndDTDParse();
  const std::vector<String> expected = {"show",
                                        "title:Parsing DTD 'big.dtd'",
                                        "msg:Rule number: 10",
                                        "msg:Rule number: 20",
                                        "close",
                                        "show",
                                        "msg:again",
                                        "close"};
  EXPECT_EQ(host.progress, expected);
}

// FastMode is taken from the installed host's FastDTDParse when the manager is built. SettingsHost
// returns false from it, while a plain ValidationHost yields true.
TEST_F(ManagerTest, SettingsComeFromTheHost) {
  class SettingsHost : public ScriptedHost {
   public:
    Boolean FastDTDParse() override { return false; }
    Boolean ViewIgnoreWhiteSpace() override { return false; }
  } host;
  Ref<TestManager> m = NewDTDManager<TestManager>();
  EXPECT_FALSE(m->FastMode);
  ValidationHost quiet;
  InstallValidationHost(&quiet);
  EXPECT_TRUE(NewDTDManager<TestManager>()->FastMode);
  // This puts host back in place of quiet, so the installed pointer stops referring to quiet,
  // which is destroyed first when the test ends.
  InstallValidationHost(&host);
}

}  // namespace
