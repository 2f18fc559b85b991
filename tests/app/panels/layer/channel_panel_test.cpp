// The channel panel on real pictures, with the program's channel commands.
#include <QScrollBar>
#include <QTest>
#include <string>
#include <vector>

#include "app/core/channel_to_load.h"
#include "app/commands/command_dispatcher.h"
#include "app/panels/layer/layer_fixture.h"
#include "app/panels/command_buttons.h"
#include "app/panels/layer/channel_panel.h"
#include "paint/bitmap/bitmap.h"
#include "paint/canvas/app_commands.h"
#include "paint/layer/alpha_channel.h"
#include "paint/seams/app_picture_services.h"

namespace {

using namespace paint;

// The tests put a channel list on the picture from the base fixture, change channels through
// buttons, commands or the picture itself, and check the rows and the picture's state against each
// other. The constructor attaches the list once with on_picture_changed; later channel changes
// must reach the rows without another call. Command 34329 depends on channel_to_load(), which
// lives outside the fixture and pairs a picture with a channel. The destructor empties that pair
// while the application still exists, so the next test starts without a leftover reference.
class ChannelPanelTest : public LayerPanelTest {
protected:
    ChannelPanelTest()
    {
        list.on_picture_changed(pic);
        list.resize(150, 200);
        list.show();
    }
    ~ChannelPanelTest() override { channel_to_load().set(nullptr, nullptr); }

    // The names of the shown rows, top first.
    std::vector<std::string> shown() const
    {
        std::vector<std::string> names;
        // The list may hold more row widgets than channels, so a row counts only if it is not
        // hidden and has a channel. isVisibleTo ignores clipping, so rows scrolled out of view are
        // still counted.
        for (int i = 0; i < list.rows.size(); ++i)
            if (list.rows[i]->isVisibleTo(list.rows_viewport) && list.rows[i]->channel)
                names.push_back(list.rows[i]->channel->name);
        return names;
    }
    // Right of the name.
    QColor title_colour(int row) const
    {
        // grab() renders the title on demand, so the colour reflects the present state without
        // waiting for a paint event.
        const QImage shot = list.rows[row]->title->grab().toImage();
        return shot.pixelColor(shot.width() - 2, 1);
    }

    QChannelCtrls list;
};

TEST_F(ChannelPanelTest, NewChannelsComeOnTopCurrentAndDeletingOneRebuildsTheRows)
{
    EXPECT_TRUE(shown().empty());
    QChannelButtons buttons;
    buttons.show();
    EXPECT_EQ(buttons.buttons[1]->text(), QString::fromUtf8("α→S+"));
    EXPECT_EQ(buttons.buttons[5]->geometry(), QRect(20, 40, 18, 18));
    QTest::mouseClick(buttons.buttons[4], Qt::LeftButton);
    QTest::mouseClick(buttons.buttons[4], Qt::LeftButton);
    // New channels go to the end of alpha_channels while the list shows the newest first, so row 0
    // pairs with index 1 and row 1 with index 0.
    ASSERT_EQ(shown(), (std::vector<std::string>{pic->alpha_channels[1]->name, pic->alpha_channels[0]->name}));
    EXPECT_EQ(list.rows[0]->channel, pic->current_alpha_channel);
    EXPECT_EQ(title_colour(0), QColor(130, 130, 130));
    EXPECT_EQ(title_colour(1), QColor(Qt::white));
    // A press on the lower row's title makes its channel current.
    QTest::mousePress(list.rows[1]->title, Qt::LeftButton);
    EXPECT_EQ(pic->current_alpha_channel, pic->alpha_channels[0]);
    EXPECT_EQ(title_colour(1), QColor(130, 130, 130));
    QTest::mouseClick(buttons.buttons[5], Qt::LeftButton);
    ASSERT_EQ(shown().size(), 1u);
    // Deleting the current channel does not promote the remaining one: nothing is current, and its
    // title goes back to white.
    EXPECT_EQ(pic->current_alpha_channel, nullptr);
    EXPECT_EQ(title_colour(0), QColor(Qt::white));
}

TEST_F(ChannelPanelTest, SwitchingPicturesShowsTheOtherPicturesChannels)
{
    pic->new_alpha_channel();
    Pic* other = fixture.app->new_picture(50, 50, 72, "");
    list.on_picture_changed(other);
    EXPECT_TRUE(shown().empty());
    // The name is assigned after the channel was added; shown() reads it through the row's channel
    // pointer, so no stale copy can hide the change.
    other->new_alpha_channel()->name = "x";
    EXPECT_EQ(shown(), std::vector<std::string>{"x"});
    list.on_picture_changed(pic);
    EXPECT_EQ(shown().size(), 1u);
    list.on_picture_changed(nullptr);
    EXPECT_TRUE(shown().empty());
}

TEST_F(ChannelPanelTest, ThirtyChannelsScrollToTheLast)
{
    for (int i = 0; i < 30; ++i)
        pic->new_alpha_channel();
    QScrollBar* bar = list.verticalScrollBar();
    EXPECT_EQ(bar->singleStep(), 20);
    EXPECT_EQ(bar->pageStep(), list.viewport()->height());
    bar->setValue(bar->maximum());
    // With 30 channels listed newest first, index 29 is the oldest one. At the bar's maximum it
    // must fit entirely inside the viewport, neither cut at the top nor at the bottom.
    QChannelCtrl* last = list.rows[29];
    EXPECT_GE(last->y(), 0);
    EXPECT_LE(last->y() + last->height(), list.viewport()->height());
}

TEST_F(ChannelPanelTest, ALoadButtonLoadsItsChannelAndForgetsItOnceItIsDeleted)
{
    AlphaChannel* first = pic->new_alpha_channel();
    pic->select_all();
    // The saved selection is full except for a 10 x 10 hole, so 0 at (5, 5) and 255 at (50, 50)
    // together tell a real load from an empty or a complete selection.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            pic->selection_mask()->row(y)[x] = 0;
    pic->save_selection_to_channel(first);
    pic->deselect();
    // The second channel takes the top row and moves the first to index 1, so the click must load
    // the channel of its own row.
    pic->new_alpha_channel();
    QChannelCtrl* row = list.rows[1];
    ASSERT_EQ(row->channel, first);
    row->load_button->click();
    EXPECT_TRUE(pic->has_selection);
    EXPECT_EQ(pic->selection_mask()->row(5)[5], 0);
    EXPECT_EQ(pic->selection_mask()->row(50)[50], 255);
    EXPECT_TRUE(is_command_enabled(34329));
    // Deleted and its undo record dropped: the command is disabled and reads nothing freed.
    pic->delete_alpha_channel(first);
    pic->clear_undo();
    EXPECT_EQ(channel_to_load().channel_of(pic), nullptr);
    EXPECT_FALSE(is_command_enabled(34329));
    run_command(34329);
}

TEST_F(ChannelPanelTest, TheReferenceGoesWithItsPicture)
{
    AlphaChannel* channel = pic->new_alpha_channel();
    channel_to_load().set(pic, channel);
    EXPECT_EQ(channel_to_load().channel_of(pic), channel);
    list.on_picture_changed(nullptr);
    fixture.app->close_view(fixture.app->current_view());
    uint8_t done = 1;
    fixture.app->on_idle(&done);  // the idle step frees the closed picture
    EXPECT_EQ(get_current_pic(), nullptr);
    // The new picture could be allocated at the freed one's address, so a kept pointer might match
    // it by accident; null here means the reference was dropped with the old picture.
    Pic* next = fixture.app->new_picture(30, 30, 72, "");
    EXPECT_EQ(channel_to_load().channel_of(next), nullptr);
    EXPECT_FALSE(is_command_enabled(34329));
}

TEST_F(ChannelPanelTest, AnotherPictureDoesNotLoadTheChannel)
{
    AlphaChannel* channel = pic->new_alpha_channel();
    channel_to_load().set(pic, channel);
    EXPECT_TRUE(is_command_enabled(34329));
    // The reference still names the first picture, but the command works on the current one, so it
    // is disabled as soon as another picture takes over.
    fixture.app->new_picture(50, 50, 72, "");
    EXPECT_FALSE(is_command_enabled(34329));
}

}  // namespace
