// The colour docks' contents by name, as the panel factory asks for them.
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <typeinfo>

#include "app/color_panels.h"
#include "app/colors/color_fixture.h"
#include "app/qkvcolorctrl.h"
#include "app/qkvcolorlist.h"
#include "app/qkvswatch.h"
#include "paint/seams/app_services.h"
#include "platform/cp932.h"

namespace {

// Member dir_ exists before the constructor body runs and is removed after the destructor body.
// The program folder therefore names an existing directory for as long as it is set.
class ColorPanelsTest : public ColorPanelTest {
protected:
    ColorPanelsTest() { set_app_dir_string(kvplatform::from_native_path(dir_.path().toStdString())); }
    ~ColorPanelsTest() override { set_app_dir_string(""); }
    QTemporaryDir dir_;
};

// The direct children's C++ types, top to bottom.
std::vector<std::string> stack_of(QWidget* panel)
{
    // Pairs sort by y first, so the result follows the position on screen and not the order in
    // which the children were created. Children that are not widgets, such as a layout, are
    // skipped.
    std::vector<std::pair<int, std::string>> found;
    for (QObject* child : panel->children())
        if (auto* w = dynamic_cast<QWidget*>(child))
            found.emplace_back(w->y(), typeid(*w).name());
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (const auto& f : found)
        names.push_back(f.second);
    return names;
}

template <class... T>
std::vector<std::string> types()
{
    // The pack expands in the order written, and the names come from typeid as in stack_of, so the
    // two lists compare directly.
    return {typeid(T).name()...};
}

TEST_F(ColorPanelsTest, EachDockGetsItsControlsTopToBottom)
{
    // Five panels are compared as stacks; the swatch and the colour list are checked by their own
    // type below, which makes the seven expected registrations.
    const std::map<QString, std::vector<std::string>> stacks = {
        {"color_panel", types<CFBColorCtrl, FHsvCtrl>()},
        {"back_color_panel", types<BHsvCtrl>()},
        {"rgb_slider_panel", types<CRSlider, CGSlider, CBSlider>()},
        {"hsv_slider_panel", types<CHSlider, CSSlider, CVSlider>()},
        {"layer_mask_panel", types<LayerMaskColorSlider>()},
    };
    std::vector<QString> registered;
    register_color_panel_makers([&](const QString& name, std::function<QWidget*()> maker) {
        registered.push_back(name);
        // The panel has no parent, so the pointer owns it and deletes its children with it. A
        // failed ASSERT here leaves only the callback, not the test.
        std::unique_ptr<QWidget> panel(maker());
        ASSERT_NE(panel, nullptr) << name.toStdString();
        if (name == "swatch_panel")
            EXPECT_NE(dynamic_cast<QTSwatchControl*>(panel.get()), nullptr);
        else if (name == "color_list_panel")
            EXPECT_NE(dynamic_cast<CNamedColorList*>(panel.get()), nullptr);
        else
            EXPECT_EQ(stack_of(panel.get()), stacks.at(name)) << name.toStdString();
    });
    EXPECT_EQ(registered.size(), 7u);
    // A name that belongs to no colour panel gives null.
    EXPECT_EQ(make_color_panel("layer_panel"), nullptr);
}

TEST_F(ColorPanelsTest, TheColumnKeepsThePickerSquareAtItsWidth)
{
    std::unique_ptr<QWidget> panel(make_color_panel("color_panel"));
    panel->resize(200, 300);
    panel->show();
    FHsvCtrl* picker = nullptr;
    for (QObject* child : panel->children())
        if (auto* p = dynamic_cast<FHsvCtrl*>(child))
            picker = p;
    ASSERT_NE(picker, nullptr);
    // The picker starts 40 pixels down and its height follows the panel's width of 200, not the
    // 300 pixels of height.
    EXPECT_EQ(picker->geometry(), QRect(0, 40, 200, 200));
    panel->resize(60, 300);
    EXPECT_EQ(picker->geometry(), QRect(0, 40, 100, 100));  // never below its minimum
    std::unique_ptr<QWidget> bars(make_color_panel("rgb_slider_panel"));
    bars->resize(180, 60);
    bars->show();
    for (QObject* child : bars->children())
        EXPECT_EQ(static_cast<QWidget*>(child)->width(), 180);
}

}  // namespace
