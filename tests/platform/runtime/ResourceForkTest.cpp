/*
 * Checks that a resource fork written through a FileRef reads back through a newly opened fork.
 * The fork may be stored in the file's extended attribute or, where the file system refuses
 * attributes, in a sidecar file that follows renames, safe saves and deletion of the file.
 * RoundTrip is the shared scenario that each storage test runs. IsolatedEnvironment keeps each
 * test's home and XDG folders inside a temporary folder. In the sidecar test, FaultyCalls makes
 * every attribute call fail with ENOTSUP for its scope. The last test cuts an encoded record at
 * each length and expects Decode to refuse every prefix.
 */
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include "platform/runtime/FileTestSupport.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/ResourceFork.h"
#include "platform/runtime/SafeFileWriter.h"

using filetest::FaultyCalls;
using filetest::IsolatedEnvironment;

namespace {

// Writes two resources, replaces one, and reads them back through a new fork.
void RoundTrip(const Ref<FileRef>& file, const String& bigData) {
  // A file that never had a fork opens to nil, so RoundTrip needs a file that has no fork yet.
  EXPECT_TRUE(file->OpenResourceFork().IsNil());
  auto fork = file->CreateResourceFork("");
  ASSERT_TRUE(fork);
  fork->AddResource("source", "vmod", 0, "viewmode");
  fork->AddResource(bigData, "expn", 0, "expansiondata");
  // This second vmod 0 replaces the first, which is why the fork read back holds two resources,
  // not three.
  fork->AddResource("tree", "vmod", 0, "viewmode");
  ASSERT_TRUE(fork->Close());

  // A new fork from OpenResourceFork can only see what Close stored, not the object written above.
  auto again = file->OpenResourceFork();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->ResourceCount(), 2);
  EXPECT_EQ(again->GetResource("vmod", 0), "tree");
  EXPECT_EQ(again->GetResource("expn", 0), bigData);
  EXPECT_EQ(again->ResourceName("expn", 0), "expansiondata");
  // An id that was never added reads back as empty text rather than failing.
  EXPECT_EQ(again->GetResource("expn", 1), "");
}

TEST(ResourceFork, KeptInAnExtendedAttribute) {
  IsolatedEnvironment env;
  auto file = New<FileRef>(env.root().File("doc.xml", "<a/>"));
  // The three bytes include a zero, so the fork must keep binary data whole.
  RoundTrip(file, std::string("\x01\x00\x01", 3));
  // A null buffer with size 0 makes getxattr answer the attribute's length, so a positive result
  // shows the fork went into user.arbolet.rsrc.
  EXPECT_GT(::getxattr(file->NativePath().c_str(), "user.arbolet.rsrc", nullptr, 0), 0);
  EXPECT_EQ(filetest::ReadBytes(file->NativePath()), "<a/>");  // the data stays as it was
}

TEST(ResourceFork, SidecarWhereTheFileSystemRefusesFollowsTheFile) {
  IsolatedEnvironment env;
  auto file = New<FileRef>(env.root().File("docs/doc.xml", "<a/>"));
  {
    // With every attribute call refused for this scope, the fork has to be kept in a sidecar whose
    // path ResourceForkStore derives from the file's native path.
    FaultyCalls noXattrs;
    noXattrs.noXattrs = true;
    ScopedFileSystemCalls scope(&noXattrs);
    RoundTrip(file, "state");
    String key = ResourceForkStore::Key(file->NativePath());
    EXPECT_TRUE(New<FileRef>(ResourceForkStore::SidecarPath(key))->Exists());

    // After the rename the fork is still found and the old key's sidecar is gone, so the sidecar
    // moves with the file.
    ASSERT_TRUE(file->SetName("renamed.xml"));
    ASSERT_TRUE(file->OpenResourceFork());
    EXPECT_EQ(file->OpenResourceFork()->GetResource("vmod", 0), "tree");
    EXPECT_FALSE(New<FileRef>(ResourceForkStore::SidecarPath(key))->Exists());

    // A safe save keeps the fork of the file it replaces.
    ASSERT_TRUE(WriteWholeFile(file, "<b/>"));
    EXPECT_EQ(file->OpenResourceFork()->GetResource("vmod", 0), "tree");

    // This fork is opened before the delete, so its Close finds no file to store against.
    auto orphan = file->OpenResourceFork();
    ASSERT_TRUE(file->Delete());
    orphan->AddResource("late", "vmod", 0, "viewmode");
    EXPECT_FALSE(orphan->Close());  // the file has gone: nothing is stored
    env.root().File("docs/renamed.xml", "new file, same name");
    // A new file at the same path must not pick up the deleted file's fork.
    EXPECT_TRUE(file->OpenResourceFork().IsNil());
  }
}

TEST(ResourceFork, LargeForkIsStoredSomewhere) {
  IsolatedEnvironment env;
  auto file = New<FileRef>(env.root().File("doc.xml", "<a/>"));
  RoundTrip(file, std::string(200000, '\x01'));  // beyond what ext4 keeps in one attribute
}

// Here attributes work, so the safe save has to carry the attribute fork from the replaced file to
// its replacement.
TEST(ResourceFork, SafeSaveCarriesTheAttributeFork) {
  IsolatedEnvironment env;
  auto file = New<FileRef>(env.root().File("doc.xml", "<a/>"));
  auto fork = file->CreateResourceFork("");
  fork->AddResource("source", "vmod", 0, "viewmode");
  fork->Close();
  ASSERT_TRUE(WriteWholeFile(file, "<b/>"));
  ASSERT_TRUE(file->OpenResourceFork());
  EXPECT_EQ(file->OpenResourceFork()->GetResource("vmod", 0), "source");
}

TEST(ResourceFork, DecodeRejectsDamagedRecords) {
  // The id 7 checks that a non-zero id survives encoding.
  std::vector<ResourceFork::Resource> resources{{"vmod", 7, "n", "data"}};
  String record = ResourceFork::Encode(resources);
  std::vector<ResourceFork::Resource> out;
  ASSERT_TRUE(ResourceFork::Decode(record, out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].id, 7);
  // Every proper prefix, down to the empty one at cut 0, must be refused; the streamed cut names
  // the length that was accepted.
  for (std::size_t cut = 0; cut < record.size(); ++cut)
    EXPECT_FALSE(ResourceFork::Decode(record.substr(0, cut), out)) << cut;
}

}  // namespace
