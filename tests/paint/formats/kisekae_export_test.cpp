// The dress-up export: the order of the combinations, the pages as html5lib reads them, the
// images as ImageMagick sees them, the conditional and random layers, the template, Japanese
// names, and a write that fails.
#include "paint/formats/kisekae_export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "paint/formats/format_folder.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/settings/config_params.h"
#include "paint/settings/settings_folder.h"
#include "paint/tiles/tile_mgr.h"
#include "platform/crt_rand.h"

using namespace paint;

namespace {

// Prints, for every page of the folder, its name, then each item as "text>target" for a link and
// "text" for plain text, and "missing:" with every link target that is no page of the folder.
const char kPageReader[] = R"(
import glob, html5lib, os, sys
folder = sys.argv[1]
pages = sorted(glob.glob(os.path.join(folder, "*.html")))
names = set(os.path.basename(p) for p in pages)
missing = []
for page in pages:
    tree = html5lib.parse(open(page, "rb").read().decode(sys.argv[2]), namespaceHTMLElements=False)
    items = []
    for div in tree.iter("div"):
        for node in div.iter():
            if node.tag == "a":
                items.append(node.text.strip() + ">" + node.get("href"))
                if node.get("href") not in names: missing.append(node.get("href"))
            elif node.tag == "div" and node.text and node.text.strip():
                items.append(node.text.strip())
            if node.tag in ("a", "br") and node.tail and node.tail.strip():
                items.append(node.tail.strip())
    print(os.path.basename(page) + ": " + " ".join(items))
print("missing:" + ",".join(missing))
)";

// Returns what the command prints to its standard output, or an empty string when the pipe can't
// be opened. The exit status is dropped, so callers that want a failing tool's message in the
// compared text add 2>&1 to the command.
std::string run_command(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    // fread returns 0 at the end of the output, which ends the loop; appending exactly n bytes
    // keeps a short last block from dragging in old buffer contents.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// Each test builds a picture with make, runs export_set, then checks outputs for what was shown
// and the folder for what was written.
class KisekaeTest : public testing::Test {
protected:
    // Layers named top first.
    void make(int width, int height, std::vector<std::string> names_top_first)
    {
        pic = std::make_unique<Pic>(get_tile_mgr(), width, height);
        for (size_t i = 0; i < names_top_first.size(); ++i) {
            // Index 0 is the bottom layer, so the list is read from its end: of five names, i = 0
            // takes names_top_first[4].
            Layer* layer = pic->new_layer(static_cast<int>(i));
            layer->name = names_top_first[names_top_first.size() - 1 - i];
        }
    }
    Layer* named(const std::string& name) const
    {
        for (int i = 0; i < pic->layer_count(); ++i)
            if (pic->layer_at(i)->name == name)
                return pic->layer_at(i);
        return nullptr;
    }
    // Runs the export to base.jpg; each output's visible layers (top first) go to `outputs`.
    bool export_set(const std::string& base = "base.jpg", double scale = 1.0)
    {
        outputs.clear();
        // The export calls this back once per output, while that combination's visibility is set
        // on the picture. The visible names are therefore recorded here, and the returned value is
        // the scale of that image.
        return write_kisekae_set(pic.get(), folder.path(base), settings.path("\\config\\kisekae.html"), [&] {
            std::string shown;
            for (int i = pic->layer_count() - 1; i >= 0; --i)
                if (pic->layer_at(i)->visible)
                    shown += (shown.empty() ? "" : " ") + pic->layer_at(i)->name;
            outputs.push_back(shown);
            return scale;
        });
    }
    // The folder's entries in one string, each followed by a space, the last one too. They are
    // sorted because directory_iterator gives no fixed order.
    std::string files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.os_path("")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        std::string out;
        for (const std::string& name : names)
            out += name + " ";
        return out;
    }
    std::string identify(const std::string& name) const
    {
        // With 2>&1 an unreadable image puts identify's error into the compared text instead of an
        // empty string.
        return run_command("identify -format '%w x %h' " + folder.os_path(name) + " 2>&1");
    }

    SettingsFolder settings;
    FormatFolder folder;
    std::unique_ptr<Pic> pic;
    std::vector<std::string> outputs;
};

TEST_F(KisekaeTest, GroupsEnumerateFirstGroupOutermostAndPagesLinkTheirNeighbours)
{
    make(30, 20, {"red@hat", "blue@hat", "tee@top", "coat@top", "back"});
    ASSERT_TRUE(export_set());
    // Two hats times two tops give four outputs; the top changes fastest. "back" has no mark and
    // shows in each of them.
    EXPECT_EQ(outputs, (std::vector<std::string>{"red@hat tee@top back", "red@hat coat@top back",
                                                 "blue@hat tee@top back", "blue@hat coat@top back"}));
    // The numbers are the item's place in each group, the outer group first: base_0_1 is hat 0
    // (red) with top 1 (coat).
    EXPECT_EQ(files(), "base_0_0.html base_0_0.jpg base_0_1.html base_0_1.jpg base_1_0.html base_1_0.jpg "
                       "base_1_1.html base_1_1.jpg ");
    const std::string page = folder.read("base_0_1.html");
    // A chosen item is plain text, and the others link to the page that differs in that one group.
    // From 0_1, blue changes the first number and leads to 1_1, while tee changes the second and
    // leads to 0_0.
    EXPECT_EQ(page, "<img src=\"base_0_1.jpg\" align=\"left\">\r\n<br><br>\r\n<div>\r\nred<br>\r\n"
                    "<a href=\"base_1_1.html\">blue</a><br>\r\n</div><br>\r\n<div>\r\n"
                    "<a href=\"base_0_0.html\">tee</a><br>\r\ncoat<br>\r\n</div><br>\r\n");
    for (const char* image : {"base_0_0.jpg", "base_1_1.jpg"})
        EXPECT_EQ(identify(image), "30 x 20");
    // The skip leaves the test here, so the checks above run even without html5lib.
    if (std::system("/usr/bin/python3 -c 'import html5lib' > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-html5lib is not installed";
    // Written only after the file list was compared, since the script would otherwise appear in
    // it.
    folder.write("pages.py", kPageReader);
    const std::string parsed =
        run_command("/usr/bin/python3 " + folder.os_path("pages.py") + " " + folder.os_path("") + " ascii 2>&1");
    EXPECT_NE(parsed.find("base_0_1.html: red blue>base_1_1.html tee>base_0_0.html coat\n"), std::string::npos)
        << parsed;
    EXPECT_NE(parsed.find("missing:\n"), std::string::npos) << parsed;
}

TEST_F(KisekaeTest, EachChoiceShowsItsItemBeforeHidingTheOthersSoRevertsFoldIntoOneStep)
{
    make(8, 8, {"red@hat", "blue@hat", "tee@top", "coat@top"});
    // Drops the steps recorded while the picture was built, so that the count below holds the
    // export's alone.
    pic->clear_undo();
    ASSERT_TRUE(export_set());
    int steps = 0;
    // The limit of 100 ends the loop should undo never run out.
    while (pic->can_undo() && steps < 100) {
        pic->undo();
        ++steps;
    }
    EXPECT_EQ(steps, 8);
    for (int i = 0; i < pic->layer_count(); ++i)
        EXPECT_TRUE(pic->layer_at(i)->visible) << pic->layer_at(i)->name;
}

TEST_F(KisekaeTest, WithoutMarksOnePageAndOneImageAndShiftZoomScalesThem)
{
    make(1000, 800, {"plain"});
    ASSERT_TRUE(export_set("base.jpg", 0.5));
    EXPECT_EQ(files(), "base.html base.jpg ");
    EXPECT_EQ(identify("base.jpg"), "500 x 400");
    EXPECT_EQ(params::dressup_scale, 0.5);
    // The export leaves its scale in this global, which outlives the test, so it is put back for
    // those that follow.
    params::dressup_scale = 1.0;
}

TEST_F(KisekaeTest, ConditionalLayersFollowTheChosenLabels)
{
    make(8, 8, {"=red", "!red", "red@hat", "reddish@hat", "blue@hat"});
    ASSERT_TRUE(export_set());
    // "=red" shows with "reddish" as well as "red", so the condition is not a match of the whole
    // label; "!red" shows only when neither is chosen.
    EXPECT_EQ(outputs, (std::vector<std::string>{"=red red@hat", "=red reddish@hat", "!red blue@hat"}));
}

TEST_F(KisekaeTest, OneMemberRandomGroupShowsInAboutHalfTheOutputs)
{
    std::vector<std::string> names = {"star|"};
    for (int i = 0; i < 20; ++i)
        names.push_back("a" + std::to_string(i) + "@a");
    for (int i = 0; i < 10; ++i)
        names.push_back("b" + std::to_string(i) + "@b");
    make(4, 4, names);
    // A fixed seed makes the random choices the same on every run.
    kvplatform::crt_srand(1);
    ASSERT_TRUE(export_set());
    // 20 items in one group times 10 in the other.
    ASSERT_EQ(outputs.size(), 200u);
    int shown = 0;
    // "star|" is the top layer, so when visible it begins the recorded string.
    for (const std::string& output : outputs)
        shown += output.rfind("star|", 0) == 0;
    // Half of 200 is 100, with a standard deviation of about 7, so these bounds lie some four
    // deviations away on either side.
    EXPECT_GT(shown, 70);
    EXPECT_LT(shown, 130);
}

TEST_F(KisekaeTest, TemplateSurroundsEveryPageWithoutItsMarkers)
{
    std::filesystem::create_directories(settings.os_path("/config"));
    // The template mixes line ends, has an empty line and lacks a final line end. The pages are
    // expected with CRLF throughout, the empty line gone, and the contents at the first "@"; the
    // second leaves nothing behind.
    std::ofstream(settings.os_path("/config/kisekae.html"), std::ios::binary)
        << "<html>\r\n\r\n<body>\n@\r\n</body>\r\n@\r\n</html>";
    make(8, 8, {"a@g", "b@g"});
    ASSERT_TRUE(export_set());
    for (const char* page : {"base_0.html", "base_1.html"}) {
        const std::string text = folder.read(page);
        EXPECT_EQ(text.rfind("<html>\r\n<body>\r\n<img src=", 0), 0u) << text;
        EXPECT_NE(text.find("</div><br>\r\n</body>\r\n</html>\r\n"), std::string::npos) << text;
        // The labels lose their "@g" too, so one "@" anywhere fails this.
        EXPECT_EQ(text.find("@"), std::string::npos);
    }
}

TEST_F(KisekaeTest, JapaneseNamesMatchTheirFilesWhenReadAsCodePage932)
{
    // 帽子@頭 and 表@頭: 表's second byte is a backslash.
    make(8, 8, {"\x96\x58\x8E\x71@\x93\xAA", "\x95\x5C@\x93\xAA"});
    ASSERT_TRUE(export_set("\x92\x85\x82\xB9\x91\xD6\x82\xA6.jpg"));   // 着せ替え.jpg
    // The base name goes in as code page 932 but the files on disk carry it in UTF-8, while the
    // page's own text stays in code page 932, hence iconv below.
    EXPECT_EQ(files(), "着せ替え_0.html 着せ替え_0.jpg 着せ替え_1.html 着せ替え_1.jpg ");
    const std::string page = run_command("iconv -f CP932 -t UTF-8 '" + folder.os_path("着せ替え_0.html") + "'");
    EXPECT_NE(page.find("<img src=\"着せ替え_0.jpg\""), std::string::npos) << page;
    EXPECT_NE(page.find("帽子<br>"), std::string::npos) << page;
    EXPECT_NE(page.find("<a href=\"着せ替え_1.html\">表</a>"), std::string::npos) << page;
}

TEST_F(KisekaeTest, AnImageThatCannotBeWrittenStopsTheExport)
{
    make(8, 8, {"a@g", "b@g"});
    // A folder where the first image should go: it fails and nothing more is written.
    std::filesystem::create_directory(folder.os_path("base_0.jpg"));
    EXPECT_FALSE(export_set());
    // "base_0.jpg" is the folder made above. The page is there because it is written before its
    // image, and nothing of the second combination follows.
    EXPECT_EQ(files(), "base_0.html base_0.jpg ");
}

}  // namespace
