// The layer list: rows of the listed layers, their layout, and what presses, drags and drops on
// them do to the real picture.
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "app/window/main_window.h"
#include "app/panels/dock_panel.h"
#include "app/panels/layer/layer_list.h"
#include "app/panels/layer/layer_fixture.h"
#include "paint/base/modifier_keys.h"
#include "paint/bitmap/bitmap.h"
#include "paint/bitmap/dib.h"
#include "paint/layer/layer_mask.h"
#include "paint/picture/pic_layer_ops.h"
#include <QScrollBar>

namespace {

using namespace paint;

class LayerListTest : public LayerPanelTest {
protected:
    LayerListTest()
    {
        list.resize(200, 300);
        list.show();
    }
    ~LayerListTest() override { LayerTitle::set_drag_runner(previous_runner); }

    // The names of the shown rows, top first, with their x.
    std::vector<std::pair<std::string, int>> shown_rows() const
    {
        std::vector<std::pair<std::string, int>> shown;
        for (int i = 0; i < list.rows.size(); ++i)
            if (list.rows[i]->isVisibleTo(list.rows_viewport) && list.rows[i]->layer)
                shown.emplace_back(list.rows[i]->layer->name, list.rows[i]->x());
        return shown;
    }
    LayerCtrl* row(const Layer* layer) const { return list.row_of(layer); }
    // The names bottom first, end markers left out.
    std::vector<std::string> order() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < pic->layer_count(); ++i)
            if (!pic->layer_at(i)->is_end_marker())
                names.push_back(pic->layer_at(i)->name);
        return names;
    }
    // Drags the source's title onto the target's at y, as the blocking drag would: the source's
    // press runs the drag, during which the target gets the enter, move and drop.
    void drag_title(Layer* source, Layer* target, int y)
    {
        LayerTitle* to = row(target)->title;
        LayerTitle::set_drag_runner([to, y](LayerTitle*) {
            QMimeData data;
            QDragEnterEvent enter(QPoint(5, y), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(to, &enter);
            QDragMoveEvent move(QPoint(5, y), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(to, &move);
            QDropEvent drop(QPointF(5, y), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(to, &drop);
        });
        QTest::mousePress(row(source)->title, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTest::mouseRelease(row(source)->title, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }

    LayerCtrls list;
    LayerTitle::drag_runner previous_runner = LayerTitle::set_drag_runner([](LayerTitle*) {});
};

TEST_F(LayerListTest, RowsListTheLayersTopFirstAndAClosedFolderHidesItsContent)
{
    using rows = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(shown_rows(), (rows{{"c", 0}, {"f", 0}, {"b", 10}, {"a", 0}}));
    // The folder button closes and opens the folder; the end marker never gets a row.
    QTest::mousePress(row(folder)->folder, Qt::LeftButton);
    EXPECT_EQ(folder->section_type, SECTION_CLOSED_FOLDER);
    EXPECT_EQ(shown_rows(), (rows{{"c", 0}, {"f", 0}, {"a", 0}}));
    QTest::mousePress(row(folder)->folder, Qt::LeftButton);
    EXPECT_EQ(shown_rows(), (rows{{"c", 0}, {"f", 0}, {"b", 10}, {"a", 0}}));
    // A folder row shows its folder button, a layer row its thumbnail.
    EXPECT_TRUE(row(folder)->folder->isVisibleTo(row(folder)));
    EXPECT_FALSE(row(folder)->thumbnail->isVisibleTo(row(folder)));
    EXPECT_TRUE(row(b)->thumbnail->isVisibleTo(row(b)));
}

TEST_F(LayerListTest, TheThumbnailBoxFollowsTheScaleAndTheRowsTheThumbnail)
{
    struct scale_case {
        int scale, thumb_w, thumb_h, row_h;
    };
    // A 400 x 100 picture: wider than high, the box is the width.
    for (const scale_case& k : {scale_case{100, 40, 10, 20}, scale_case{120, 48, 12, 20}, scale_case{300, 120, 30, 34}}) {
        list.on_gui_scale(k.scale);
        list.relayout();
        LayerCtrl* top = row(c);
        EXPECT_EQ(top->thumbnail->size(), QSize(k.thumb_w + 2, k.thumb_h + 2)) << k.scale;
        EXPECT_EQ(top->height(), k.row_h) << k.scale;
        EXPECT_EQ(row(folder)->y(), k.row_h) << k.scale;
    }
}

TEST_F(LayerListTest, ClippedRowsStartSevenPixelsInAndTheTitleFillsTheRest)
{
    pic->layer_ops->set_clipping(b, 1);
    EXPECT_EQ(row(b)->eye->x(), 7);
    EXPECT_EQ(row(a)->eye->x(), 1);
    const LayerCtrl* plain = row(a);
    EXPECT_EQ(plain->title->x(), 1 + 16 + plain->thumbnail->width());
    EXPECT_EQ(plain->title->x() + plain->title->width(), plain->width());
}

TEST_F(LayerListTest, DropsMoveAboveOnTheUpperHalfAndBelowOnTheLowerHalf)
{
    const int h = row(a)->title->height();
    drag_title(c, a, h - 2);
    EXPECT_EQ(order(), (std::vector<std::string>{"c", "a", "b", "f"}));
    EXPECT_EQ(pic->current_layer(), c);  // the press made it current
    pic->undo();
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "b", "f", "c"}));
    drag_title(a, c, 1);
    EXPECT_EQ(order(), (std::vector<std::string>{"b", "f", "c", "a"}));
    // On its own title nothing moves and nothing is recorded.
    pic->clear_undo();
    drag_title(a, a, 1);
    EXPECT_EQ(order(), (std::vector<std::string>{"b", "f", "c", "a"}));
    EXPECT_FALSE(pic->can_undo());
    // The indicator goes once the drop is done.
    EXPECT_EQ(row(a)->title->drop_indicator, 0);
}

TEST_F(LayerListTest, DragsFromAnythingButATitleAreNotAccepted)
{
    QMimeData data;
    QDragEnterEvent enter(QPoint(5, 2), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row(a)->title, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_EQ(row(a)->title->drop_indicator, 0);
}

TEST_F(LayerListTest, ModifiedThumbnailClicksTurnTheLayersAlphaIntoTheSelection)
{
    paint_alpha(pic, a, 0, 0, 10, 10, 200);
    struct click_case {
        Qt::KeyboardModifiers keys;
        uint8_t inside;    // the selection at (5, 5), where the layer's alpha is 200
        uint8_t outside;   // at (20, 5), selected 100 before, no alpha
    };
    const click_case cases[] = {
        {Qt::NoModifier, 100, 100},                       // a plain click does nothing
        {Qt::ControlModifier, 200, 0},                    // replaces
        {Qt::AltModifier, 200, 0},                        // replaces
        {Qt::AltModifier | Qt::ShiftModifier, 200, 100},  // adds: the larger
        {Qt::ControlModifier | Qt::AltModifier, 0, 100},  // subtracts
    };
    for (const click_case& k : cases) {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                pic->selection_mask()->row(y)[x] = 100;
        pic->has_selection = 1;
        QTest::mousePress(row(a)->thumbnail, Qt::LeftButton, k.keys, QPoint(3, 3));
        QTest::mouseRelease(row(a)->thumbnail, Qt::LeftButton, k.keys, QPoint(3, 3));
        EXPECT_EQ(pic->selection_mask()->row(5)[5], k.inside) << int(k.keys);
        EXPECT_EQ(pic->selection_mask()->row(5)[20], k.outside) << int(k.keys);
    }
    held_modifiers() = modifier_state{};
}

TEST_F(LayerListTest, TheEyeHidesTheLayerInTheCompositeAsOneUndoStep)
{
    paint_alpha(pic, c, 0, 0, 10, 10, 255);
    pic->update_changed_tiles();
    uint8_t before[3];
    pic->composite_pixel(before, 5, 5);
    EXPECT_EQ(before[0], 200);
    QTest::mousePress(row(c)->eye, Qt::LeftButton);
    EXPECT_EQ(c->visible, 0);
    pic->update_changed_tiles();
    uint8_t after[3];
    pic->composite_pixel(after, 5, 5);
    EXPECT_EQ(after[0], 255);
    pic->undo();
    EXPECT_EQ(c->visible, 1);
}

TEST_F(LayerListTest, ARightClickTogglesTheCurrentChannelAndTitlesShowIt)
{
    QTest::mousePress(row(b)->title, Qt::RightButton);
    EXPECT_EQ(pic->current_channel_layer(), b);
    const QImage shot = row(b)->title->grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(shot.width() - 1, shot.height() - 1), QColor(Qt::white));
    QTest::mousePress(row(b)->title, Qt::RightButton);
    EXPECT_EQ(pic->current_channel_layer(), nullptr);
    // The current layer's title is blue-grey.
    EXPECT_EQ(row(c)->title->grab().toImage().pixelColor(0, 0), QColor(130, 130, 190));
}

TEST_F(LayerListTest, TitlesShowTheKindPrefixesInOrderAndTheMaskSuffix)
{
    b->color_mode = COLOR_MODE_8BIT;
    b->vector_flags[0] = 1;
    a->color_mode = COLOR_MODE_1BIT;
    // The text is drawn, not kept: compare the grabs with titles of the expected texts.
    auto grab_of = [](QWidget* title) { return title->grab().toImage(); };
    const QImage vector8 = grab_of(row(b)->title);
    b->name = "v: 8: b";
    b->color_mode = COLOR_MODE_FULL;
    b->vector_flags[0] = 0;
    EXPECT_EQ(grab_of(row(b)->title), vector8);
    const QImage one_bit = grab_of(row(a)->title);
    a->name = "1: a";
    a->color_mode = COLOR_MODE_FULL;
    EXPECT_EQ(grab_of(row(a)->title), one_bit);
    // A layer with a mask gets the suffix after its name.
    c->mask = new LayerMask(c);
    const QImage masked = grab_of(row(c)->title);
    delete c->mask;
    c->mask = nullptr;
    c->name = "c [LM]";
    EXPECT_EQ(grab_of(row(c)->title), masked);
}

TEST_F(LayerListTest, OpacityChangesRepaintNoRowAndVisibilityChangesDo)
{
    QApplication::processEvents();
    int paints = 0;
    struct counter : QObject {
        explicit counter(int& n) : n(n) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++n;
            return false;
        }
        int& n;
    } count(paints);
    for (int i = 0; i < list.rows.size(); ++i)
        list.rows[i]->title->installEventFilter(&count);
    pic->layer_ops->set_opacity(b, 100);
    QApplication::processEvents();
    EXPECT_EQ(paints, 0);
    pic->layer_ops->set_visible(b, 0);
    QApplication::processEvents();
    EXPECT_GT(paints, 0);
}

TEST_F(LayerListTest, ClosingTheLastPictureHidesEveryRow)
{
    ASSERT_FALSE(shown_rows().empty());
    fixture.app->close_view(fixture.app->current_view());
    uint8_t done = 1;
    fixture.app->on_idle(&done);  // the idle step frees the closed picture
    EXPECT_EQ(list.picture, nullptr);
    EXPECT_TRUE(shown_rows().empty());
    for (int i = 0; i < list.rows.size(); ++i)
        EXPECT_EQ(list.rows[i]->layer, nullptr);
}

TEST_F(LayerListTest, AThumbnailIsConvertedOncePerRevision)
{
    c->make_thumbnail();
    ASSERT_NE(c->thumbnail, nullptr);
    LayerThumbnail* thumb = row(c)->thumbnail;
    c->thumbnail->pixel_ptr(0, 0)[0] = 10;  // blue
    c->thumbnail->pixel_ptr(0, 0)[2] = 30;  // red
    c->thumbnail_version = 7;
    EXPECT_TRUE(thumb->update_image());
    EXPECT_FALSE(thumb->update_image());
    EXPECT_EQ(thumb->image->pixelColor(0, 0).red(), 30);
    EXPECT_EQ(thumb->image->pixelColor(0, 0).blue(), 10);
    c->thumbnail_version = 8;
    EXPECT_TRUE(thumb->update_image());
}

TEST_F(LayerListTest, ManyLayersScrollToTheLast)
{
    for (int i = 0; i < 30; ++i)
        pic->new_layer(pic->layer_count());
    list.resize(200, 200);
    QScrollBar* bar = list.verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->singleStep(), 20);
    bar->setValue(bar->maximum());
    EXPECT_LE(row(a)->y() + row(a)->height(), list.viewport()->height() + 20);
    EXPECT_GE(row(a)->y(), 0);
}

}  // namespace

namespace {

using namespace paint;

// The "layer_panel" dock as the program fills it, grabbed offscreen: folder content indented
// and every row with its eye icon.
TEST_F(LayerPanelTest, TheLayerDockShowsTheRowsWithTheirIcons)
{
    // Plain squares stand for the program's icons: red for shown, blue for hidden.
    auto* app = fixture.app.get();
    QPixmap shown(16, 16), hidden(16, 16);
    shown.fill(Qt::red);
    hidden.fill(Qt::blue);
    app->layer_visible1 = shown;
    app->layer_visible0 = hidden;
    pic->layer_ops->set_visible(a, 0);
    TKovralForm* form = app->ui_mgr->current_main_form();
    auto* panel = dynamic_cast<OrvoPanel*>(form->find_dock("layer_panel")->content);
    ASSERT_NE(panel, nullptr);
    LayerCtrls* list = panel->findChild<LayerCtrls*>();
    ASSERT_NE(list, nullptr);
    panel->resize(220, 400);
    panel->show();
    QApplication::processEvents();
    const QImage shot = list->viewport()->grab().toImage();
    auto eye_colour = [&](const Layer* layer) {
        const LayerCtrl* row = list->row_of(layer);
        return shot.pixelColor(row->x() + row->eye->x() + 8, row->y() + row->eye->y() + 8);
    };
    EXPECT_EQ(eye_colour(c), QColor(Qt::red));
    EXPECT_EQ(eye_colour(b), QColor(Qt::red));
    EXPECT_EQ(eye_colour(a), QColor(Qt::blue));
    EXPECT_EQ(list->row_of(b)->x(), 10);
    // The folder row shows no thumbnail; the layer rows do, with the grey outline.
    const LayerCtrl* row_c = list->row_of(c);
    EXPECT_EQ(shot.pixelColor(row_c->thumbnail->x(), row_c->y() + row_c->thumbnail->y()), QColor(Qt::gray));
}

}  // namespace
