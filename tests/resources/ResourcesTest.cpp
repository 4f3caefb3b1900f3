// The resource table lookup and the "InstallDir" file lookup that overrides it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win32/Resources.h"

namespace fs = std::filesystem;

namespace {

// The three payloads have lengths 3, 2 and 1, so a size alone shows which entry a lookup hit.
const uint8_t kA[] = {1, 2, 3};
const uint8_t kB[] = {4, 5};
const uint8_t kC[] = {6};

// The name "198" appears under both types with different data, so a lookup that ignored the type
// would return the wrong length.
const plat::ResourceEntry kTestTable[] = {
    {plat::ResourceType::RcData, "Grass.dds", kA, sizeof kA},
    {plat::ResourceType::Bitmap, "198", kB, sizeof kB},
    {plat::ResourceType::RcData, "198", kC, sizeof kC},
};

// Installs the small table for one test and restores the program's own afterwards.
class ResourceLookup : public ::testing::Test {
 protected:
  void SetUp() override { plat::SetResourceTable(kTestTable); }
  // An empty table selects the built-in one. Without this, later tests in the same process would
  // still look names up in the three entries above.
  void TearDown() override { plat::SetResourceTable({}); }
};

// A temporary folder holding a few files, removed at the end of the test.
class InstallFolder : public ::testing::Test {
 protected:
  // The folder name joins the run's seed and the test's name. The seed can repeat between runs, so
  // anything left under that name is removed before the files are written.
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("qv_install_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "Data" / "Models");
    Write(root_ / "Data" / "Models" / "SUMRF.x", "model");
    // Shares its name, apart from case, with the table's "Grass.dds" but has different content, so
    // a test can tell whether the file or the resource was loaded.
    Write(root_ / "grass.dds", "file grass");
    plat::SetResourceTable(kTestTable);
  }
  void TearDown() override {
    plat::SetResourceTable({});
    // A test may have made root_ the current folder, which is shared by the whole process, so it
    // is left before being deleted.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root_);
  }
  // The temporary stream closes at the end of the statement, so the text is written out before the
  // next lookup reads the file.
  static void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
  // Ends with a slash because the lookup puts the prefix straight in front of the name.
  std::string Prefix() const { return root_.string() + "/"; }
  fs::path root_;
};

std::string Text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

}  // namespace

TEST_F(ResourceLookup, NamesCompareWithoutCaseAndTypesStayApart) {
  struct Case {
    plat::ResourceType type;
    const char* name;
    size_t size;  // 0: not found
  };
  // A missing extension or a trailing space is enough to prevent a match. "198" gives 2 bytes as a
  // Bitmap and 1 as RcData.
  const Case cases[] = {
      {plat::ResourceType::RcData, "Grass.dds", 3}, {plat::ResourceType::RcData, "GRASS.DDS", 3},
      {plat::ResourceType::RcData, "grass.dds", 3}, {plat::ResourceType::RcData, "grass", 0},
      {plat::ResourceType::RcData, "grass.dds ", 0}, {plat::ResourceType::Bitmap, "Grass.dds", 0},
      {plat::ResourceType::Bitmap, "198", 2},       {plat::ResourceType::RcData, "198", 1},
      {plat::ResourceType::RcData, "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::FindResourceData(c.type, c.name).size(), c.size) << c.name;
  }
  EXPECT_EQ(plat::FindResourceData("gRaSs.DdS").data(), kA);
  // The numeric id 198 matches the entry whose name is the decimal text "198".
  EXPECT_EQ(plat::FindBitmapResource(198).data(), kB);
  EXPECT_TRUE(plat::FindBitmapResource(199).empty());
}

TEST_F(ResourceLookup, EmptyTableRestoresTheProgramsOwn) {
  EXPECT_EQ(plat::ResourceTable().size(), 3u);
  plat::SetResourceTable({});
  EXPECT_EQ(plat::ResourceTable().data(), plat::BuiltInResourceTable().data());
  EXPECT_FALSE(plat::FindResourceData("grass.dds").empty());
  // The built-in table has a grass.dds of its own, so only the address shows that the test's entry
  // is gone.
  EXPECT_NE(plat::FindResourceData("grass.dds").data(), kA);
}

// A program's added resources follow the shared table: found by name without regard to case, a
// shared name still found first; a test's own table hides them; removing them restores the shared
// table alone.
TEST(ProgramResources, AddedEntriesFollowTheSharedTable) {
  // Lookups return this very address, so the array must outlive its registration; the empty
  // SetProgramResources call below ends that before the function returns.
  const uint8_t added[] = {7, 8};
  const plat::ResourceEntry kAdded[] = {
      {plat::ResourceType::RcData, "OnlyAdded.jpg", added, sizeof added},
      {plat::ResourceType::RcData, "grass.dds", added, sizeof added},
  };
  const size_t shared = plat::BuiltInResourceTable().size();
  plat::SetProgramResources(kAdded);
  // The second grass.dds is counted too: a duplicate name is kept in the table and merely found
  // later.
  EXPECT_EQ(plat::ResourceTable().size(), shared + 2);
  EXPECT_EQ(plat::FindResourceData("onlyadded.JPG").data(), added);
  EXPECT_FALSE(plat::FindResourceData("grass.dds").empty());
  EXPECT_NE(plat::FindResourceData("grass.dds").data(), added);
  plat::SetProgramResources(kAdded);
  plat::SetResourceTable(kTestTable);
  EXPECT_TRUE(plat::FindResourceData("OnlyAdded.jpg").empty());
  plat::SetResourceTable({});
  // Resetting the test table does not drop the added entries; they become visible again.
  EXPECT_FALSE(plat::FindResourceData("OnlyAdded.jpg").empty());
  // One empty call removes the additions, although they were registered twice.
  plat::SetProgramResources({});
  EXPECT_TRUE(plat::FindResourceData("OnlyAdded.jpg").empty());
  EXPECT_EQ(plat::ResourceTable().data(), plat::BuiltInResourceTable().data());
}

TEST_F(InstallFolder, FileNamesAreMatchedAsWindowsWould) {
  struct Case {
    const char* name;
    const char* expected;  // path below the root, or null for none
  };
  // Both kinds of slash and any letter case are accepted, but each folder must be named:
  // "Data\SUMRF.x" does not search Models.
  const Case cases[] = {
      {"Data\\Models\\SUMRF.x", "Data/Models/SUMRF.x"},
      {"data\\models\\sumrf.X", "Data/Models/SUMRF.x"},
      {"DATA/MODELS/SUMRF.X", "Data/Models/SUMRF.x"},
      {"GRASS.dds", "grass.dds"},
      {"Data\\Models\\missing.x", nullptr},
      {"Data\\Models", nullptr},       // a folder is not a file
      {"Data\\SUMRF.x", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const auto found = plat::FindInstallFile(Prefix(), c.name);
    if (!c.expected) {
      EXPECT_FALSE(found.has_value()) << c.name;
      continue;
    }
    // Stops the test here on a miss, since the next line dereferences the result.
    ASSERT_TRUE(found.has_value()) << c.name;
    // Compares file identity rather than path text, so the spelling of the returned path does not
    // matter.
    EXPECT_TRUE(fs::equivalent(*found, root_ / c.expected)) << c.name << " -> " << *found;
  }
}

TEST_F(InstallFolder, PrefixIsJoinedDirectlyAndEmptyMeansCurrentFolder) {
  // No separator is added: the prefix "<root>/Data" names files beginning "Data".
  Write(root_ / "Datagrass.dds", "joined");
  std::vector<uint8_t> out;
  EXPECT_EQ(plat::LoadNamedData(root_.string() + "/Data", "grass.dds", out), plat::DataSource::File);
  EXPECT_EQ(Text(out), "joined");
  fs::current_path(root_);
  EXPECT_EQ(plat::LoadNamedData("", "grass.dds", out), plat::DataSource::File);
  EXPECT_EQ(Text(out), "file grass");
  EXPECT_EQ(plat::LoadNamedData("", "data\\models\\sumrf.x", out), plat::DataSource::File);
  EXPECT_EQ(Text(out), "model");
}

TEST_F(InstallFolder, FileOverridesResourceWhichIsTheFallback) {
  std::vector<uint8_t> out;
  EXPECT_EQ(plat::LoadNamedData(Prefix(), "Grass.dds", out), plat::DataSource::File);
  EXPECT_EQ(Text(out), "file grass");
  // With the file gone, the same call falls through to the table and yields the 3 bytes of kA.
  fs::remove(root_ / "grass.dds");
  EXPECT_EQ(plat::LoadNamedData(Prefix(), "Grass.dds", out), plat::DataSource::Resource);
  EXPECT_EQ(out, std::vector<uint8_t>(kA, kA + 3));
  EXPECT_EQ(plat::LoadNamedData(Prefix(), "nothing.dds", out), plat::DataSource::None);
  // The buffer still held those 3 bytes, so this shows that a failed load empties it.
  EXPECT_TRUE(out.empty());
  // A bitmap resource is not found by name through this lookup.
  EXPECT_EQ(plat::LoadNamedData(Prefix(), "198", out), plat::DataSource::Resource);
  // One byte means kC, the RcData entry; the Bitmap entry kB would give two.
  EXPECT_EQ(out.size(), 1u);
}

TEST_F(InstallFolder, ReadWholeFileReportsMissingFiles) {
  // Starts with a byte in it so that the clearing on failure can be seen.
  std::vector<uint8_t> out = {9};
  EXPECT_FALSE(plat::ReadWholeFile(root_ / "none", out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(plat::ReadWholeFile(root_ / "grass.dds", out));
  EXPECT_EQ(Text(out), "file grass");
}
