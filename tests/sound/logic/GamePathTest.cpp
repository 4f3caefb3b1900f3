// Finding the game's files whatever the case of their names, and the ride music file numbers.

#include <gtest/gtest.h>

#include "sound/GamePath.h"
#include "sound/SoundTables.h"
#include "tests/sound/SoundFixtures.h"

using namespace soundtest;

TEST(GamePath, MatchesEachComponentWithoutRegardToCase) {
  TempFolder game("qv-gamepath");
  WriteFile(game.path() / "DATA" / "CSS1.DAT", {1});
  WriteFile(game.path() / "DATA" / "css3.dat", {1});
  const std::string folder = game.path().string();
  // The result carries the spelling found on disk, not the one asked for: "Data" and "css1.dat"
  // come back as DATA/CSS1.DAT.
  EXPECT_EQ(FindInGameFolder(folder, {"Data", "css1.dat"}), (game.path() / "DATA" / "CSS1.DAT").string());
  EXPECT_EQ(FindInGameFolder(folder, {"Data", "css3.dat"}), (game.path() / "DATA" / "css3.dat").string());
  EXPECT_EQ(FindInGameFolder(folder, {"Data", "css5.dat"}), "");
  EXPECT_EQ(FindInGameFolder("", {"Data", "css1.dat"}), "") << "no game folder, no file";
  // A component has to be one plain name: ".." and a name with separators inside it both give the
  // empty string.
  EXPECT_EQ(FindInGameFolder(folder, {"..", "css1.dat"}), "");
  EXPECT_EQ(FindInGameFolder(folder, {"Data/../DATA", "css1.dat"}), "");
}

// In these cases styles 2 to 30 fit style + 16, so 17 gives 33, while 0 and 1 stand apart. The
// styles tried outside 0 to 30 give -1.
TEST(MusicFiles, StyleToFileNumber) {
  const struct {
    int style;
    int file;
  } cases[] = {{0, 3}, {1, 5}, {2, 18}, {17, 33}, {30, 46}, {31, -1}, {255, -1}, {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(MusicFileNumber(c.style), c.file) << "style " << c.style;
}
