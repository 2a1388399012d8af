/*
 * Tests PathText and the path helpers in Files inside an isolated environment whose root is a
 * temporary folder holding the application folder ("shipped"), the home folder and the user data
 * folder. The tests cover turning items into path text and back, joining relative text onto a
 * base, resolving references through the default search folders, the application folder and file
 * URLs, and working out relative paths inside a folder. The default search folder list is shared
 * state, so every test clears it on entry and on exit.
 */
#include <gtest/gtest.h>

#include "platform/runtime/FileTestSupport.h"
#include "platform/runtime/StandardFolders.h"
#include "text/Files.h"
#include "text/PathText.h"

using filetest::IsolatedEnvironment;
using filetest::TempFolder;
namespace Z = PathText;

namespace {

// Search folders are module state: every test starts and ends with none.
class Paths : public ::testing::Test {
 protected:
  void SetUp() override { Files::DefaultFindFolders().Clear(); }
  void TearDown() override { Files::DefaultFindFolders().Clear(); }
  IsolatedEnvironment env;
  // This reference binds to the member declared just above it; members are built in declaration
  // order, so env exists before this binding is made.
  const TempFolder& root = env.root();
};

TEST_F(Paths, ItemsAsPathText) {
  // The second argument is how many trailing components to drop: 1 turns "/Users/me.xml" into
  // "/Users", and the root itself gives an empty text.
  EXPECT_EQ(Z::UnixPath(New<FileRef>("/Users/me.xml"), 0), "/Users/me.xml");
  EXPECT_EQ(Z::UnixPath(New<FileRef>("/Users/me.xml"), 1), "/Users");
  EXPECT_EQ(Z::UnixPath(New<FileRef>("/"), 0), "");
  EXPECT_EQ(Z::BootName(), "/");
  // Passing true wraps the path in double quotes, which keeps the space in "a b" inside one
  // argument.
  EXPECT_EQ(Files::tPathOfFile(New<FileRef>("/a b/c.xml"), true), "\"/a b/c.xml\"");
  // Comparison is case-sensitive, but a doubled slash counts as a single one.
  EXPECT_FALSE(Files::FilesAreSame(New<FileRef>("/a/B.xml"), New<FileRef>("/a/b.xml")));
  EXPECT_TRUE(Files::FilesAreSame(New<FileRef>("/a/b.xml"), New<FileRef>("/a//b.xml")));
}

TEST_F(Paths, JoiningPathText) {
  const String app = Z::AppPath();
  const String home = Z::PathToHome();
  EXPECT_EQ(app, root / "shipped");
  const std::tuple<const char*, const char*, String> cases[] = {
      {"x/y.dtd", "/Users/me", "/Users/me/x/y.dtd"},
      {"x/y.dtd", "/Users/me/", "/Users/me/x/y.dtd"},
      {"x/y.dtd", "", app + "/x/y.dtd"},
      {"/Users/me/a.xml", "/b", "//Users/me/a.xml"},
      {"APP/help.txt", "/Users/me", app + "/help.txt"},
      {"app/help.txt", "/Users/me", "/Users/me/app/help.txt"},
      {"~/notes.txt", "/b", home + "//notes.txt"},
  };
  for (const auto& [path, base, joined] : cases) EXPECT_EQ(Z::UnixPathJoin(path, base), joined) << path;
}

TEST_F(Paths, ItemsOfPathText) {
  root.File("home/notes.txt", "n");
  root.File("docs/a.xml", "a");
  root.File("Volumes/Data/x.xml", "x");
  // "~/" resolves against the home folder.
  EXPECT_EQ(Z::UnixPath("~/notes.txt", "")->NativePath(), root / "home/notes.txt");
  // An absolute path ignores the base it is given.
  EXPECT_EQ(Z::UnixPath(root / "docs/a.xml", "/elsewhere")->NativePath(), root / "docs/a.xml");
  EXPECT_EQ(Z::DumbPath(root / "Volumes/Data/x.xml")->NativePath(), root / "Volumes/Data/x.xml");
  EXPECT_EQ(Z::DumbPath("/")->NativePath(), "/");
  // DumbPath gives nil for a missing item, and also for a path that goes below a plain file.
  EXPECT_TRUE(Z::DumbPath(root / "docs/missing.xml").IsNil());
  EXPECT_TRUE(Z::DumbPath(root / "docs/a.xml/below").IsNil());

  // Beside the application: the user's copy first, then the shipped folder.
  root.File("shipped/DTDs/x.dtd", "shipped");
  EXPECT_EQ(Z::UnixPath("DTDs/x.dtd", "")->NativePath(), root / "shipped/DTDs/x.dtd");
  root.File("userdata/arbolet/DTDs/x.dtd", "user");
  // The shipped copy still exists at this point, so the copy in the user data folder wins over it.
  EXPECT_EQ(Z::UnixPath("APP/DTDs/x.dtd", "")->NativePath(), root / "userdata/arbolet/DTDs/x.dtd");
}

TEST_F(Paths, ResolvingReferences) {
  root.File("one/only1.dtd", "");
  root.File("two/x.dtd", "");
  root.File("two/my doc.dtd", "");
  root.File("two/sub/s.dtd", "");
  root.File("shipped/app.dtd", "");
  auto one = New<FileRef>(root / "one");
  auto two = New<FileRef>(root / "two");
  // The order of adding matters: "x.dtd" exists only in the second folder and "only1.dtd" only in
  // the first, so both folders are searched.
  Files::AddToDefaultFind(one);
  Files::AddToDefaultFind(two);
  auto resolve = [](const String& ref) {
    Ref<FileRef> item = Files::tGetFileFromPath(Tessel(ref), false);
    return item ? item->NativePath() : String("(nil)");
  };
  String backslashed = root / "two/x.dtd";
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  const std::pair<String, String> cases[] = {
      {"x.dtd", root / "two/x.dtd"},          // second folder holds it
      {"only1.dtd", root / "one/only1.dtd"},  // first folder holds it
      {"sub:s.dtd", root / "two/sub/s.dtd"},  // native colon path
      {"app.dtd", root / "shipped/app.dtd"},  // beside the application
      {"none.dtd", "(nil)"},
      {"file://" + root / "two/x.dtd", root / "two/x.dtd"},
      {"file://localhost" + root / "two/x.dtd", root / "two/x.dtd"},
      {"file://" + root / "two/my%20doc.dtd", root / "two/my doc.dtd"},
      {"FILE:" + root / "two/x.dtd", root / "two/x.dtd"},
      {"file://otherhost" + root / "two/x.dtd", "(nil)"},
      {"//" + root / "two/x.dtd", root / "two/x.dtd"},
      {backslashed, root / "two/x.dtd"},
      {"sub/s.dtd\\x", "(nil)"},             // "/" comes first, the backslash stays
      {root / "two/my%20doc.dtd", "(nil)"},  // only URLs are decoded
  };
  for (const auto& [ref, expected] : cases) EXPECT_EQ(resolve(ref), expected) << ref;
}

TEST_F(Paths, SearchFoldersAreKeptByIdentity) {
  auto a = New<FileRef>("/a");
  auto b = New<FileRef>("/b");
  auto a2 = New<FileRef>("/a");
  Files::AddToDefaultFind(a);
  Files::AddToDefaultFind(b);
  // Adding the same object again moves it to the end instead of adding a second entry.
  Files::AddToDefaultFind(a);  // moves to the end
  // An equal path held by a different object counts as a separate entry, and nil is ignored.
  Files::AddToDefaultFind(a2);
  Files::AddToDefaultFind(nullptr);
  auto& folders = Files::DefaultFindFolders();
  ASSERT_EQ(folders.Count(), 3);
  EXPECT_TRUE(folders[0] == b && folders[1] == a && folders[2] == a2);
  // Removal is by identity, so a2, with the same path, stays in the list.
  Files::RemoveFromDefaultFind(a);
  EXPECT_EQ(folders.Count(), 2);
}

TEST_F(Paths, InsideAFolderMeansWholeComponents) {
  auto item = [](const char* p) { return New<FileRef>(p); };
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"/a/b/c/d.dtd", "/a/b", "c/d.dtd"},
      {"/a/bc/d.dtd", "/a/b", "Error: Invalid file directory"},
      {"/a/b", "/a/b", ""},
      {"/x/y.dtd", "/a/b", "Error: Invalid file directory"},
      {"/x/y.dtd", "/", "x/y.dtd"},
  };
  for (const auto& [file, folder, relative] : cases) {
    EXPECT_EQ(Files::RelativePathOfFile(item(file), item(folder)), relative)
        << file << " in " << folder;
    // The check holds exactly when RelativePathOfFile returns something other than the error text.
    EXPECT_EQ(Files::FileInsideFolder(item(file), item(folder)),
              String(relative) != Files::kInvalidFileDirectory);
  }
  EXPECT_EQ(Files::RelativePathOfFile(nullptr, item("/a")), Files::kInvalidFileDirectory);
}

TEST_F(Paths, RelativePathToTheLastSearchFolderHoldingTheFile) {
  // "/a" and "/a/b" both hold the file; the later folder is used, which gives "c.dtd" rather than
  // "b/c.dtd".
  Files::AddToDefaultFind(New<FileRef>("/a"));
  Files::AddToDefaultFind(New<FileRef>("/a/b"));
  Files::AddToDefaultFind(New<FileRef>("/z"));
  Tessel path("untouched");
  EXPECT_TRUE(Files::tGetRelativePath(New<FileRef>("/a/b/c.dtd"), path));
  EXPECT_EQ(path.ToString(), "c.dtd");
  EXPECT_FALSE(Files::tGetRelativePath(New<FileRef>("/q/c.dtd"), path));
  // On failure the output argument keeps its earlier value.
  EXPECT_EQ(path.ToString(), "c.dtd");
}

TEST_F(Paths, NamesAndSuffixes) {
  EXPECT_EQ(Files::FileName(Tessel("a/b/c.xml")).ToString(), "c.xml");
  EXPECT_EQ(Files::FileName(Tessel("c.xml")).ToString(), "c.xml");
  // A name is whatever follows the last "/", so a trailing slash gives an empty name.
  EXPECT_EQ(Files::FileName(Tessel("a/")).ToString(), "");
  // Only the last suffix is removed, and a name that is nothing but a suffix becomes empty.
  EXPECT_EQ(Files::TrimSuffix("map.iso.asc"), "map.iso");
  EXPECT_EQ(Files::TrimSuffix("name"), "name");
  EXPECT_EQ(Files::TrimSuffix(".asc"), "");
}

}  // namespace
