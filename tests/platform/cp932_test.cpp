#include "platform/cp932.h"

#include "common/hyo_sample.h"

#include <gtest/gtest.h>

using namespace kvplatform;

TEST(Cp932, ConvertsBothWays) {
    EXPECT_EQ(cp932_to_utf8("a" + hyo_cp932 + "b"), "a" + hyo_utf8 + "b");
    EXPECT_EQ(utf8_to_cp932("a" + hyo_utf8 + "b"), "a" + hyo_cp932 + "b");
    EXPECT_EQ(cp932_to_utf8("plain ascii\\~"), "plain ascii\\~");
}

TEST(Cp932, TextWithoutAFormComesBackUnchanged) {
    const std::string e_acute = "\xC3\xA9";             // é has no CP932 form
    EXPECT_EQ(utf8_to_cp932(e_acute), e_acute);
    const std::string cut_lead_byte = "ab\x95";          // a double-byte character cut off
    EXPECT_EQ(cp932_to_utf8(cut_lead_byte), cut_lead_byte);
}

TEST(Cp932, PathSeparatorsSkipTrailBytes) {
    EXPECT_EQ(to_native_path("dir\\" + hyo_cp932 + "\\x.txt"), "dir/" + hyo_utf8 + "/x.txt");
    EXPECT_EQ(from_native_path("/dir/" + hyo_utf8 + "/x.txt"), "\\dir\\" + hyo_cp932 + "\\x.txt");
}
