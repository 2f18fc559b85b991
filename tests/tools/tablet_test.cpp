// The mouse tablet: its packet queue in screen coordinates with the message time.
#include <gtest/gtest.h>

#include "paint/tools/tablet.h"
#include "platform/win32_window.h"

using namespace paint;

TEST(Tablet, TheMousePathQueuesPacketsThatAreReadOnce)
{
    c_tablet tablet;
    tablet.begin_stroke();
    tablet.poll(5, 6);
    EXPECT_EQ(tablet.packet_count(), 0) << "the mouse tablet reads no device";
    tablet.add_point(110, 220, 0);
    tablet.add_point(111.5, 222, 4095);
    EXPECT_EQ(tablet.packet_count(), 2);

    ASSERT_TRUE(tablet.next_packet());
    EXPECT_EQ(tablet.current.x, 110);
    EXPECT_EQ(tablet.current.pressure, 0);
    ASSERT_TRUE(tablet.next_packet());
    EXPECT_EQ(tablet.current.y, 222);
    EXPECT_EQ(tablet.current.pressure, 4095);
    EXPECT_EQ(tablet.current.time, GetMessageTime()) << "stamped with the time of the message";
    EXPECT_EQ(tablet.last_packet_time, tablet.current.time);
    EXPECT_EQ(tablet.current.values[0] | tablet.current.values[1] | tablet.current.values[2], 0);
    EXPECT_FALSE(tablet.next_packet());

    tablet.add_point(112, 223, 4095);  // a drag adds one more: only it is read
    ASSERT_TRUE(tablet.next_packet());
    EXPECT_EQ(tablet.current.x, 112);
    EXPECT_FALSE(tablet.next_packet());

    tablet.rebuild_corrected_lists();
    EXPECT_EQ(tablet.settled_packets.size(), 3u);
    EXPECT_TRUE(tablet.tail_packets.empty());
    tablet.add_point(113, 224, 4095);
    tablet.rebuild_corrected_lists();
    ASSERT_EQ(tablet.settled_packets.size(), 1u) << "a packet is settled once in a stroke";
    EXPECT_EQ(tablet.settled_packets[0].x, 113);
    tablet.rebuild_corrected_lists();
    EXPECT_TRUE(tablet.settled_packets.empty());
    tablet.begin_stroke();
    EXPECT_EQ(tablet.packet_count(), 0);
    EXPECT_FALSE(tablet.next_packet());
    tablet.add_point(1, 2, 0);
    tablet.rebuild_corrected_lists();
    EXPECT_EQ(tablet.settled_packets.size(), 1u) << "a new stroke settles from its start";
}
