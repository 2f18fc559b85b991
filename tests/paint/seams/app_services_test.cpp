/*
 * Pins the application folder string, which an override can point elsewhere and an empty override
 * sends back to the executable's folder, then the message box's caption and yes-or-no result, and
 * the interface language before anything sets it.
 */
#include "paint/seams/app_services.h"

#include "paint/settings/settings_folder.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

TEST(AppServices, AppFolderIsTheExecutablesFolderWithBackslashes) {
    set_app_dir_string("");
    std::string expected = QCoreApplication::applicationDirPath().toStdString();
    for (char& c : expected)
        if (c == '/') c = '\\';
    EXPECT_EQ(get_app_dir_string(), expected);
    EXPECT_NE(get_app_dir_string().back(), '\\');
    EXPECT_EQ(get_app_dir_string().find('/'), std::string::npos);
}

TEST(AppServices, AppFolderCanPointElsewhereAndBack) {
    const std::string own = get_app_dir_string();
    {
        SettingsFolder folder;
        EXPECT_NE(get_app_dir_string(), own);
        EXPECT_EQ(folder.path("\\config"), get_app_dir_string() + "\\config");
    }
    EXPECT_EQ(get_app_dir_string(), own);
}

TEST(AppServices, MessageBoxCarriesTheProductCaptionAndReportsTheAnswer) {
    int answer = IDOK;
    std::string caption;
    // The handler holds references to the locals above, so the previous handler goes back before
    // they die; a later box would otherwise write into a dead string.
    const auto previous = kvplatform::set_message_box_handler(
        [&](HWND, const char*, const char* c, UINT) {
            caption = c;
            return answer;
        });
    EXPECT_TRUE(show_message_box("text", MB_OK));
    EXPECT_EQ(caption, "Kovral");
    answer = 0;
    EXPECT_FALSE(show_message_box("text", MB_OK));
    kvplatform::set_message_box_handler(previous);
}

TEST(AppServices, JapaneseStandsWhileNothingSetsTheLanguage) {
    EXPECT_EQ(english_ui, 0);
}

}  // namespace
