// The first edition's start-up: its own document, resources and settings, no message and no start
// when the 3D object cannot be made, and no capabilities check.
#include <cstring>
#include <string>

#include "edition1/E1Doc.h"
#include "edition1/app/E1Resources.h"
#include "resources/FrameResources.h"
#include "resources/StringTable.h"
#include "tests/app/AppFixture.h"

namespace {

// Fixture that starts the application in the test's process under a hand-filled start-up profile.
// Tests call Start with a park path, look at the application's global state, and call Stop before
// reading what was stored on disk.
class E1Startup : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        InstallE1Resources();
        MovakStartupProfile profile;
        profile.appName = "zyk3d";
        // This factory is why the open document can later be cast to CE1Doc.
        profile.makeDocument = [] { return std::make_unique<CE1Doc>(); };
        profile.noDeviceCaps = true;
        InstallMovakAppWindowing(profile);
    }
    // Resource overrides, windowing, option keys and the application name are process-wide, so
    // each is put back here; otherwise later tests in the same process would run with this
    // edition's set-up.
    void TearDown() override {
        AppFixture::TearDown();
        InstallMovakAppWindowing();
        SetResourceOverrides(nullptr);
        SetOptionKeys({});
        theApp.m_pszAppName = "Quorvane";
    }
    std::filesystem::path E1Settings() const { return folder.Root() / "config" / "Quorvane" / "zyk3d.conf"; }
    std::string WriteFirstGamePark(const std::string& name) {
        const std::string path = (folder.Root() / name).string();
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void and
        // this one returns the path.
        EXPECT_TRUE(fixture::WriteFile(path, fixture::WriteSv4(fixture::Sv4Image(), {})));
        return path;
    }
};

// True only when one item of menu 128 has both the id and the exact text, ampersand included; a
// matching id with another caption does not count.
bool MenuHas(unsigned id, const char* text) {
    for (const MenuItemResource& item : FindMenuResource(128))
        if (item.id == id && std::strcmp(item.text, text) == 0)
            return true;
    return false;
}

}  // namespace

TEST_F(E1Startup, OpensFirstGameParksIntoItsOwnDocumentWithItsOwnResources) {
    const std::string park = WriteFirstGamePark("first.sv4");
    // Capabilities are never asked for: an adapter without a hardware device still starts.
    plat::SetDirect3DFactory([] { return new NoHardwareDirect3D; });
    ASSERT_TRUE(Start({park}));
    EXPECT_TRUE(boxes->Boxes().empty());
    CSingleDocTemplate* t = AfxGetDocManager().GetTemplate();
    ASSERT_NE(t, nullptr);
    EXPECT_NE(dynamic_cast<CE1Doc*>(t->GetDocument()), nullptr);
    EXPECT_EQ(OpenPark(), park);
    EXPECT_EQ(t->GetDocString(CSingleDocTemplate::filterName), "RollerCoaster Tycoon Save Files (*.sv4)");
    EXPECT_EQ(t->GetDocString(CSingleDocTemplate::filterExt), ".sv4");
    EXPECT_EQ(FindStringResource(IDS_BAD_SAVE_FILE), nullptr);
    EXPECT_TRUE(MenuHas(ID_APP_ABOUT, "&About zyk3d..."));
    EXPECT_TRUE(MenuHas(ID_OPTIONS_DISPLAY, "&Video"));
    const DialogResource* form = FindDialogResource(101);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->cx, 320);
    EXPECT_EQ(form->cy, 200);
    // Fatal on a mismatch, since the checks below index items 1 and 2 directly.
    ASSERT_EQ(form->items.size(), 3u);
    EXPECT_EQ(form->items[1].id, 1001u);
    EXPECT_EQ(form->items[1].x, 66);
    EXPECT_EQ(form->items[1].cx, 181);
    EXPECT_EQ(form->items[2].id, 1000u);
    EXPECT_EQ(form->items[2].x, 258);
    EXPECT_EQ(form->items[2].y, 12);
    // Its Video Options have no units or physics boxes.
    const DialogResource* video = FindDialogResource(151);
    ASSERT_NE(video, nullptr);
    EXPECT_STREQ(video->caption, "Video Options");
    EXPECT_EQ(video->cx, 292);
    EXPECT_EQ(video->cy, 180);
    for (const DialogItemResource& item : video->items) {
        EXPECT_NE(item.id, 1031u);
        EXPECT_NE(item.id, 1037u);
        EXPECT_STRNE(item.text, "Real Time Display");
    }
    EXPECT_TRUE(theApp.m_noDeviceCaps);
    // Stopping first means the file read below includes whatever shutdown writes.
    Stop();

    // Its settings file is its own, without the program's unit and physics keys.
    const std::string stored = SettingsFolder::ReadFile(E1Settings());
    // Finding the path right after "File1=" shows that the park heads the recent-file list.
    EXPECT_NE(stored.find("File1=" + park), std::string::npos) << stored;
    EXPECT_NE(stored.find("HidePeople="), std::string::npos) << stored;
    EXPECT_EQ(stored.find("Imperial="), std::string::npos) << stored;
    EXPECT_EQ(stored.find("ShowPhysics="), std::string::npos) << stored;
    // The run must also leave no settings file at the fixture's ordinary user path.
    EXPECT_FALSE(std::filesystem::exists(folder.UserFile()));
}

TEST_F(E1Startup, WithoutA3DObjectStartUpEndsWithoutAMessage) {
    // The cast gives the lambda the return type IDirect3D8*; a bare nullptr would make it
    // std::nullptr_t.
    plat::SetDirect3DFactory([] { return static_cast<IDirect3D8*>(nullptr); });
    // The park is written just as in the test above, so the missing 3D object is what differs
    // here.
    EXPECT_FALSE(Start({WriteFirstGamePark("p.sv4")}));
    EXPECT_TRUE(boxes->Boxes().empty());
    EXPECT_EQ(AfxGetMainFrame(), nullptr);
    Stop();
}
