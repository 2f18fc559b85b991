// The colour controls by class name, as the panel factory asks for them.
#include <QTest>
#include <memory>
#include <typeinfo>

#include "app/app_fixture.h"
#include "app/panels/colour/color_panels.h"
#include "app/panels/dock_panel.h"
#include "app/panels/panel_factory.h"
#include "app/panels/colour/color_fixture.h"
#include "app/panels/colour/color_controls.h"
#include "app/panels/colour/named_color_list.h"
#include "app/panels/colour/swatch_panel.h"

namespace {

// Checks that control class names and dock names lead to the real colour controls, and that these
// work with the running program. The first test collects the registered makers and compares their
// order and dynamic types with a table. The next starts the program and clicks the front/back
// swatch, so the command goes through the program's own dispatcher. The last builds whole docks
// through the panel factory and checks their contents and the sizes that layout gives them.
class ColorPanelsTest : public ColorPanelTest {};

TEST_F(ColorPanelsTest, EachClassNameMakesItsControl)
{
    // The list file has to exist before the makers run, because the named colour list is expected
    // to hold these two rows as soon as it is made.
    program.write("color_list/col.txt", "a#010203\nb@4 5 6\n");
    const struct {
        const char* name;
        const std::type_info& type;
    } cases[] = {{"CFBColorCtrl", typeid(CFBColorCtrl)},
                 {"FHsvCtrl", typeid(FHsvCtrl)},
                 {"BHsvCtrl", typeid(BHsvCtrl)},
                 {"CRSlider", typeid(CRSlider)},
                 {"CGSlider", typeid(CGSlider)},
                 {"CBSlider", typeid(CBSlider)},
                 {"CHSlider", typeid(CHSlider)},
                 {"CSSlider", typeid(CSSlider)},
                 {"CVSlider", typeid(CVSlider)},
                 {"QTSwatchControl", typeid(QTSwatchControl)},
                 {"CNamedColorList", typeid(CNamedColorList)},
                 {"LayerMaskColorSlider", typeid(LayerMaskColorSlider)}};
    std::vector<QString> registered;
    register_color_panel_makers([&](const QString& name, std::function<QWidget*()> maker) {
        registered.push_back(name);
        std::unique_ptr<QWidget> control(maker());
        // A failed ASSERT inside the lambda leaves just this callback, so the remaining names are
        // still registered and checked.
        ASSERT_NE(control, nullptr) << name.toStdString();
        if (auto* list = dynamic_cast<CNamedColorList*>(control.get())) {
            EXPECT_EQ(list->model->rowCount(), 2);  // read from the program's list file
        }
    });
    // Fatal on a mismatch, because the loop below indexes both lists by position. The order of
    // registration is therefore part of what is checked.
    ASSERT_EQ(registered.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(registered[i], cases[i].name);
        std::unique_ptr<QWidget> control(make_color_control(cases[i].name));
        ASSERT_NE(control, nullptr);
        // typeid on a reference to a polymorphic object gives its dynamic type, so a control of a
        // derived or sibling class would not match.
        const QWidget& made = *control;
        EXPECT_EQ(typeid(made), cases[i].type) << cases[i].name;
    }
    EXPECT_EQ(make_color_control("CLayerList"), nullptr);
}

}  // namespace

namespace {

// With the application object: its command dispatcher runs the transparent-colour toggle.
TEST(FrontBackSwatchInTheProgram, TheSquaresAndTheToggleRunTheProgramsCommand)
{
    // A plain TEST, since the colour fixture would put its recording runner in place of the
    // program's dispatcher.
    AppFixture fixture;
    fixture.start();
    paint::ColorMgr* colours = paint::get_color_mgr();
    ASSERT_NE(colours, nullptr);
    CFBColorCtrl swatch;
    QTest::mouseClick(swatch.toggle, Qt::LeftButton);
    EXPECT_TRUE(colours->transparent);
    QTest::mouseClick(swatch.squares[1], Qt::LeftButton);
    EXPECT_EQ(colours->index, 1);
    EXPECT_FALSE(colours->transparent);
    // Transparent is already off here and must stay off: a square switches the mode off rather
    // than toggling it.
    QTest::mouseClick(swatch.squares[0], Qt::LeftButton);
    EXPECT_EQ(colours->index, 0);
    EXPECT_FALSE(colours->transparent);
}

}  // namespace

namespace {

class ColorDocksTest : public ColorPanelsTest {};

TEST_F(ColorDocksTest, TheFactoryFillsTheColourDocksWithTheRealControls)
{
    for (const char* dock : {"color_panel", "back_color_panel", "rgb_slider_panel", "hsv_slider_panel", "swatch_panel",
                             "color_list_panel"}) {
        OrvoPanel panel(nullptr);
        panel.build_content(dock);
        ASSERT_GT(panel.items.size(), 0) << dock;
        for (int i = 0; i < panel.items.size(); ++i)
            EXPECT_EQ(dynamic_cast<CPanelPlaceholder*>(panel.items[i]->widget), nullptr) << dock << " item " << i;
    }
    OrvoPanel mask(nullptr);
    mask.build_content("layer_mask_panel");
    int bars = 0;
    // The comparison adds 1 for each item that is a mask slider and 0 for the others.
    for (int i = 0; i < mask.items.size(); ++i)
        bars += dynamic_cast<LayerMaskColorSlider*>(mask.items[i]->widget) != nullptr;
    EXPECT_EQ(bars, 1);
    // The picker stays square at the panel's width; the swatch panel gets the height of its grid.
    OrvoPanel front(nullptr);
    front.build_content("color_panel");
    front.resize(206, 400);
    front.layout_children();
    for (int i = 0; i < front.items.size(); ++i)
        if (auto* picker = dynamic_cast<FHsvCtrl*>(front.items[i]->widget)) {
            EXPECT_EQ(picker->size(), QSize(200, 200));
        }
    OrvoPanel swatches(nullptr);
    swatches.build_content("swatch_panel");
    swatches.resize(186, 400);
    swatches.layout_children();
    auto* control = dynamic_cast<QTSwatchControl*>(swatches.items[0]->widget);
    ASSERT_NE(control, nullptr);
    // 16 columns of 11 pixels need 16 rows for 256 entries: the tabs are 16 + 6 = 22 high and the
    // body 16 * 11 + 1 = 177.
    EXPECT_EQ(control->height(), 22 + 177);
}

}  // namespace
