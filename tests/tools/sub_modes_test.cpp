// The stroke mode and the sub-modes across a restart of the tool state, through "kv.cfg".
#include <memory>

#include "paint/base/screen.h"
#include "paint/settings/config.h"
#include "paint/settings/settings_folder.h"
#include "tools/tool_state_fixture.h"

using namespace paint;

namespace {

class SubModesTest : public testing::Test {
protected:
    SubModesTest() { set_toolkit_screen(&screen_); }
    ~SubModesTest() override
    {
        stop();
        set_toolkit_screen(nullptr);
        reset_modes();
    }
    // The values the sub-modes have when the program starts.
    static void reset_modes()
    {
        tool_modes::lasso = 2, tool_modes::shape = 3, tool_modes::vec_shape = 6;
        tool_modes::gradation = 1, tool_modes::spuit = 1;
    }
    // The application's start: the configuration loaded, then the tool state made.
    void start()
    {
        config_ = std::make_unique<c_config>();
        set_config(config_.get());
        config_->load();
        data_ = std::make_unique<c_tool_data>();
    }
    // And its end: the tool state first, then the configuration, which writes the files.
    void stop()
    {
        data_.reset();
        config_.reset();
        set_config(nullptr);
    }

    SettingsFolder folder_;
    TScreen screen_{1920, 1200};
    std::unique_ptr<c_config> config_;
    std::unique_ptr<c_tool_data> data_;
};

}  // namespace

TEST_F(SubModesTest, TheSixSubModesComeBackAfterARestart)
{
    start();
    EXPECT_EQ(data_->stroke_mode, 1);
    EXPECT_EQ(data_->lasso_mode(), 2);
    data_->set_stroke_mode(7);
    data_->set_lasso_mode(1);
    data_->set_shape_mode(10);
    data_->set_gradation_shape(2);
    tool_modes::vec_shape = 20;
    tool_modes::spuit = 4;
    stop();
    EXPECT_NE(folder_.read("\\config\\kv.cfg").find("n30201=7"), std::string::npos);
    reset_modes();

    start();
    EXPECT_EQ(data_->stroke_mode, 7);
    EXPECT_EQ((std::vector<int>{tool_modes::lasso, tool_modes::shape, tool_modes::vec_shape, tool_modes::gradation,
                                tool_modes::spuit}),
              (std::vector<int>{1, 10, 20, 2, 4}));
}

TEST_F(SubModesTest, AValueThatIsNoNumberKeepsTheDefault)
{
    folder_.write("\\config\\kv.cfg", "n30201=3\nn30202=lasso\nn30203=x5\n");
    start();
    EXPECT_EQ(data_->stroke_mode, 3);
    EXPECT_EQ(tool_modes::lasso, 2);
    EXPECT_EQ(tool_modes::shape, 3);
}

TEST_F(SubModesTest, WithoutSettingsTheModesKeepTheirValues)
{
    tool_modes::shape = 8;
    c_tool_data data;
    EXPECT_EQ(data.stroke_mode, 1);
    EXPECT_EQ(data.tool, TOOL_BRUSH);
    EXPECT_EQ(data.shape_mode(), 8);
    EXPECT_EQ(data.key_data.size(), 0);
}
