// The picture's use of the settings: the blend mode of new folders and command names.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "paint/picture/pic_fixture.h"
#include "paint/seams/app_picture_services.h"
#include "paint/settings/cmd_info_list.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"
#include "paint/settings/settings_folder.h"

namespace {

// A loaded configuration over a temporary application folder, published while it lives.
class PicSettingsTest : public PicTest {
protected:
    PicSettingsTest()
    {
        set_config(config.get());
        config->load();
    }
    // The body runs before the base fixture's members are destroyed, so the picture is torn down
    // with no configuration published.
    ~PicSettingsTest() override
    {
        config.reset();
        set_config(nullptr);
    }

    // Declared before config, so the folder exists before the configuration is made and outlasts
    // it.
    SettingsFolder folder;
    std::unique_ptr<paint::c_config> config = std::make_unique<paint::c_config>();
};

struct FolderModeCase {
    const char* value;   // UTF-8
    bool pass_through;
};

TEST_F(PicSettingsTest, FolderModeSettingChoosesPassThrough)
{
    const FolderModeCase cases[] = {{"pass", true}, {"通過", true}, {"norm", false}, {"mul ", false}};
    for (const FolderModeCase& c : cases) {
        SCOPED_TRACE(c.value);
        // The table is UTF-8, but the setting is stored in Shift-JIS, so the value is converted
        // first.
        config->binary_store()->set_string("layer_folder_default_layer_mode", sjis(c.value));
        paint::Layer* header = pic.new_folder(0);
        EXPECT_EQ(header->pass_through, c.pass_through ? 1 : 0);
        EXPECT_EQ(header->blend_key,
                  c.pass_through ? paint::blend_keys::pass : paint::blend_keys::normal);
        // A pass-through folder has no node of its own in the tree. Other values, even "mul ",
        // give a normal folder with one.
        EXPECT_EQ(header->node == nullptr, c.pass_through);
    }
}

TEST_F(PicSettingsTest, CommandNamesComeFromTheCommandTable)
{
    config->command_table()->set_command(7, "undo", {});
    EXPECT_EQ(command_name(7), "undo");
    // An id the table does not know is shown as its number, and 0 gives an empty name.
    EXPECT_EQ(command_name(8), "8");
    EXPECT_EQ(command_name(0), "");
}

}  // namespace
