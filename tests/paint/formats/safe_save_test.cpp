// Safe saving: the temporary file, backups beside the file or in their folder, failures at every
// write step that leave the old file alone, the choice by extension, thumbnails and previews.
#include <gtest/gtest.h>

#include <memory>

#include "paint/formats/format_folder.h"
#include "paint/formats/psd_pixels.h"
#include "paint/base/c_stream.h"
#include "paint/base/failing_stream.h"
#include "paint/base/t_stream.h"
#include "paint/codec/cx_image.h"
#include "paint/formats/psd_saver.h"
#include "paint/formats/safe_save.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"
#include "paint/settings/settings_folder.h"

using namespace paint;

namespace {

// Gives each test a small painted picture, an installed configuration and a folder for its files.
// Members are built in declaration order and destroyed in reverse, so settings exists before
// config is created and outlasts it.
class SafeSaveTest : public testing::Test {
protected:
    SafeSaveTest()
    {
        Layer* layer = pic.layers.insert_new_layer(0);
        layer->name = "l";
        fill_layer_rect(pic, layer, 0, 0, 130, 70, 0xFF405060);
        pic.rebuild_tree();
        // The configuration is installed before it is loaded, so code that load() runs can already
        // reach it through the global pointer.
        set_config(config.get());
        config->load();
    }
    ~SafeSaveTest() override
    {
        // The object is destroyed while still installed, and the global pointer is cleared right
        // after, so the next test does not inherit a pointer to a deleted configuration.
        config.reset();
        set_config(nullptr);
    }

    // A document save through the temporary stream; false when it did not commit.
    bool save(const std::string& name, bool backup, const std::string& backup_folder = "",
              const c_write_stream_temp::opener& open = {})
    {
        c_write_stream_temp temp(files.path(name), backup, backup_folder, open);
        // The && keeps commit() from running after a failed write. In that case temp goes out of
        // scope uncommitted, and the target must stay as it was.
        return save_psd(&pic, temp.stream()) && temp.commit();
    }

    SettingsFolder settings;
    std::unique_ptr<c_config> config = std::make_unique<c_config>();
    FormatFolder files;
    Pic pic{get_tile_mgr(), 130, 70};
};

TEST_F(SafeSaveTest, BackupsBesideTheFileOrInTheirFolder)
{
    // There is no earlier file, so there is nothing to back up, and the temporary file must be
    // gone after the commit.
    ASSERT_TRUE(save("a.psd", true));
    EXPECT_FALSE(files.exists("a.psd.kvtmp"));
    EXPECT_FALSE(files.exists("a.psd.bak"));
    const std::string first = files.read("a.psd");
    // Known text stands in for the previous version, which makes it visible that the backup holds
    // the replaced file and not the new one.
    files.write("a.psd", "old");
    ASSERT_TRUE(save("a.psd", true));
    EXPECT_EQ(files.read("a.psd"), first);
    EXPECT_EQ(files.read("a.psd.bak"), "old");
    EXPECT_FALSE(files.exists("a.psd.kvtmp"));
    // One generation is kept: this save replaces the "old" backup with the document that was in
    // place before it.
    ASSERT_TRUE(save("a.psd", true));
    EXPECT_EQ(files.read("a.psd.bak"), first);
    // Saving with backups off also removes the backup left by the earlier save.
    ASSERT_TRUE(save("a.psd", false));
    EXPECT_FALSE(files.exists("a.psd.bak"));

    // The folder is created before the save. The backup keeps the name it would have beside the
    // file.
    QDir().mkpath(QString::fromStdString(files.os_path("bak")));
    ASSERT_TRUE(save("a.psd", true, files.path("bak")));
    EXPECT_EQ(files.read("bak/a.psd.bak"), first);
}

TEST_F(SafeSaveTest, AFailedWriteAtAnyStepLeavesTheOldFileAndItsBackup)
{
    files.write("a.psd", "old");
    files.write("a.psd.bak", "older");
    // A complete save under another name measures how many bytes the same picture takes, which
    // sets the range of the limits below.
    ASSERT_TRUE(save("b.psd", true));
    const int64_t size = int64_t(files.read("b.psd").size());
    // Every write cut short at a growing number of bytes, then a close that fails.
    std::vector<int64_t> limits;
    // The step grows with the position: 0, 1, 2, 3, 5, 7, 10, 14, 19 and so on. Early writes are
    // cut densely, while the number of saves stays small for a long file.
    for (int64_t limit = 0; limit < size; limit += 1 + limit / 3)
        limits.push_back(limit);
    // The last two cases are one byte short of complete, and all bytes written with the failure
    // left to the close.
    limits.push_back(size - 1);
    limits.push_back(size);
    for (int64_t limit : limits) {
        const bool saved = save("a.psd", true, "", [&](const std::string& path) {
            return new FailingStream(path, limit, limit == size);
        });
        EXPECT_FALSE(saved) << limit;
        // The backup is checked too, because rotating it before the new file is complete would
        // already lose the older version.
        EXPECT_EQ(files.read("a.psd"), "old") << limit;
        EXPECT_EQ(files.read("a.psd.bak"), "older") << limit;
    }
}

TEST_F(SafeSaveTest, TheExtensionChoosesTheFormat)
{
    // The extension is matched without regard to case, and the four signature bytes show that a
    // PSD was really written.
    EXPECT_TRUE(save_picture_file(&pic, files.path("upper.PSD")));
    EXPECT_EQ(files.read("upper.PSD").substr(0, 4), "8BPS");
    EXPECT_TRUE(pic_is_unmodified(&pic));
    EXPECT_TRUE(save_picture_file(&pic, files.path("flat.png")));
    // Refusals differ: ".jpeg" returns false and creates no file, while ".apd" throws a string.
    // Callers have to handle both.
    EXPECT_FALSE(save_picture_file(&pic, files.path("flat.jpeg")));
    EXPECT_FALSE(files.exists("flat.jpeg"));
    EXPECT_THROW(save_picture_file(&pic, files.path("x.apd")), const char*);
    EXPECT_FALSE(save_picture_file(nullptr, files.path("x.psd")));
    // After the successes, the refusals and the throw, no command may still be marked as running.
    EXPECT_EQ(pic.running_command, 0);
}

TEST_F(SafeSaveTest, ThumbnailsAndPreviewsFollowTheSettings)
{
    c_config_file& options = *config->binary_store();
    // The options are set after the fixture's load(), so loading cannot replace them.
    options.set_int("create_thumbnail", 1);
    options.set_int("thumbnail_size", 65);
    options.set_int("create_preview", 1);
    options.set_string("preview_file_format", "png");
    ASSERT_TRUE(save_picture_file(&pic, files.path("a.psd")));
    cx_image thumbnail, preview;
    // The two names are built differently: the thumbnail appends ".jpg" to the full name, while
    // the preview replaces the extension with ".preview.png". A size of 65 halves the 130 by 70
    // picture to 65 by 35.
    ASSERT_TRUE(thumbnail.load(files.path("a.psd.jpg")));
    EXPECT_EQ(thumbnail.width, 65);
    EXPECT_EQ(thumbnail.height, 35);
    ASSERT_TRUE(preview.load(files.path("a.preview.png")));
    // No preview size was set here, so the width must be the one get_preview_size() reports.
    EXPECT_EQ(preview.width, 100);
    EXPECT_EQ(get_preview_size(), 100);
}

}  // namespace
