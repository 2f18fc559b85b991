/*
 * Checks how a layer name is split into a label and a tag, at "@" for groups and at "|" for random
 * choice. Names are read as double-byte text, so the second byte of a character is no separator
 * even when it equals 0x40 or 0x7C. A space or tab ends the tag.
 */
#include "paint/layer/kisekae_tags.h"

#include <gtest/gtest.h>

namespace {

TEST(KisekaeTags, GroupTagAndItemLabel)
{
    const struct {
        const char* name;
        const char* tag;
        const char* label;
    } cases[] = {
        {"shirt@top", "top", "shirt"},
        {"shirt@top layer", "top", "shirt"},
        {"shirt@top\tx", "top", "shirt"},
        {"a@b@c", "b@c", "a"},
        {"plain", "", "plain"},
        {"@", "", ""},
        // A double-byte character whose second byte is "@" is no separator.
        {"\x83\x40@g", "g", "\x83\x40"},
        {"\x83\x40", "", "\x83\x40"},
        // A full-width space holds the byte of "@" and ends no tag either.
        {"hat\x81\x40" "big", "", "hat\x81\x40" "big"},
        {"x@y|z", "y|z", "x"},
        {"a@b\x81\x40" "c d", "b\x81\x40" "c", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kisekae_group_tag(c.name), c.tag);
        EXPECT_EQ(kisekae_item_label(c.name), c.label);
    }
}

// If nothing, or white space, follows the "|", the label doubles as the tag: "star| big" gives
// "star", while "star|big" gives "big".
TEST(KisekaeTags, RandomTagAndLabel)
{
    const struct {
        const char* name;
        const char* tag;
        const char* label;
    } cases[] = {
        {"hat|head", "head", "hat"},
        {"hat|head 2", "head", "hat"},
        {"hat|", "hat", "hat"},
        {"star| big", "star", "star"},
        {"star|\tbig", "star", "star"},
        {"star|big", "big", "star"},
        {"x@y|z", "z", "x@y"},
        {"plain", "", "plain"},
        {"\x83\x7c|r", "r", "\x83\x7c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kisekae_random_tag(c.name), c.tag);
        EXPECT_EQ(kisekae_random_label(c.name), c.label);
    }
}

}  // namespace
