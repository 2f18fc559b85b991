/*
 * Checks the table that maps key strokes to commands: commands go in by id with up to three
 * bindings, and a lookup compares key code and modifiers exactly, the earliest command in the list
 * winning.
 */
#include "paint/settings/cmd_info_list.h"

#include <gtest/gtest.h>

using paint::c_cmd_info_list;
using paint::key_binding;

namespace {

key_binding key(int vk, bool ctrl = false, bool shift = false, bool alt = false) {
    key_binding k;
    k.ctrl = ctrl;
    k.shift = shift;
    k.alt = alt;
    k.vk = vk;
    return k;
}

TEST(CmdInfoList, FindByKeyMatchesAnyOfTheThreeBindingsInListOrder) {
    c_cmd_info_list list;
    list.set_command(0x8301, "undo", key('Z', true));
    list.set_command(0x8302, "redo", key('Y', true), key('Z', true, true));
    list.set_command(0x8303, "later", key('Z', true, true));
    EXPECT_EQ(list.find_by_key(key('Z', true))->id, 0x8301);
    EXPECT_EQ(list.find_by_key(key('Z', true, true))->id, 0x8302);
    EXPECT_EQ(list.find_by_key(key('Z')), nullptr);
    EXPECT_EQ(list.find_by_key(key('Z', true, false, true)), nullptr);
}

TEST(CmdInfoList, KeyCodeZeroNeverMatches) {
    c_cmd_info_list list;
    // Code and modifiers equal the stored binding here, yet code 0 must find nothing, so an empty
    // binding cannot fire a command.
    list.set_command(0x8220, "exit", key(0, true));
    EXPECT_EQ(list.find_by_key(key(0, true)), nullptr);
    EXPECT_EQ(list.find_by_key(key(0)), nullptr);
}

TEST(CmdInfoList, SetCommandReplacesNameAndAllBindingsOfAnExistingId) {
    c_cmd_info_list list;
    list.set_command(0x8201, "new", key('N', true), key('M'));
    paint::c_cmd_info* info = list.set_command(0x8201, "renamed", key('B'));
    ASSERT_EQ(list.items.size(), 1);
    EXPECT_EQ(info, list.items[0]);
    EXPECT_EQ(info->name, "renamed");
    // M was the second binding of the first call; the second call leaves that slot out, which
    // clears it instead of keeping the old key.
    EXPECT_EQ(list.find_by_key(key('M')), nullptr);
    EXPECT_EQ(list.find_by_key(key('B')), info);
    EXPECT_FALSE(info->hold);
}

}  // namespace
