// Independent readers against our files and our reader against theirs: Debian's psd-tools must
// see the same layer tree with every field and raise no warning, and composite the layers as we
// do, Japanese layer names included; ImageMagick must read our composite, and the layered files
// it writes must open in ours with the same pixels; layer names psd-tools, ImageMagick and GIMP
// wrote must show in ours and come back to them after a save of ours. Each check runs when its tool
// is installed (scripts/install-deps; GIMP only by hand).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "paint/blend/blend_kernels.h"
#include "paint/codec/cx_image.h"
#include "paint/formats/everyday_names.h"
#include "paint/formats/format_folder.h"
#include "paint/formats/psd_files.h"
#include "paint/formats/psd_pixels.h"
#include "paint/formats/raster_io.h"
#include "paint/picture/layer_pixels.h"
#include "platform/cp932.h"

using namespace paint;

namespace {

// The start of each psd-tools script: every warning logged is kept in `caught`, the script's
// body runs with the raised ones kept in `raised`, and its last line prints both.
const char kCatchWarnings[] = R"(
import logging, sys, warnings
caught = []
class Keep(logging.Handler):
    def emit(self, record):
        caught.append(record.getMessage())
logging.getLogger().addHandler(Keep())
logging.getLogger().setLevel(logging.WARNING)
warnings.simplefilter("always")
)";

// Prints the layer tree bottom to top: "L" layers and "G" groups after their children in
// parentheses, with name, record rectangle, opacity, visibility, blend key, clipping and mask,
// and for groups the data lengths of their colour and transparency channels; then "warnings:"
// and every warning psd-tools logged or raised; and writes its own composite of the layers,
// flattened on white, to the PNG given.
const std::string kPsdToolsScript = kCatchWarnings + std::string(R"(
from PIL import Image
with warnings.catch_warnings(record=True) as raised:
    from psd_tools import PSDImage
    psd = PSDImage.open(sys.argv[1])
    def walk(group):
        out = []
        for layer in group:
            r = layer._record
            m = layer.mask
            mask = "-" if m is None else "%d,%d,%d,%d,%d" % (m.left, m.top, m.right, m.bottom, m.background_color)
            fields = "%s %d,%d,%d,%d %d %d %s %d %s" % (layer.name, r.left, r.top, r.right, r.bottom, layer.opacity,
                     layer.visible, r.blend_mode.value.decode("latin1"), r.clipping.value, mask)
            if layer.is_group():
                lengths = ",".join(str(c.length) for c in r.channel_info if c.id.value >= -1)
                out.append("(")
                out += walk(layer)
                out.append(")G " + fields + " " + lengths)
            else:
                out.append("L " + fields)
        return out
    print("\n".join(walk(psd)))
    image = psd.composite(force=True).convert("RGBA")
    white = Image.new("RGBA", image.size, (255, 255, 255, 255))
    Image.alpha_composite(white, image).convert("RGB").save(sys.argv[2])
print("warnings:" + "|".join(caught + [str(w.message) for w in raised]))
)");

// Lists the layer names bottom to top, one a line, then "warnings:" and every warning; with
// more arguments, first gives the layers those names, bottom first, and saves the file under the
// second argument.
const std::string kPsdToolsNames = kCatchWarnings + std::string(R"(
with warnings.catch_warnings(record=True) as raised:
    from psd_tools import PSDImage
    psd = PSDImage.open(sys.argv[1])
    if len(sys.argv) > 2:
        for layer, name in zip(list(psd), sys.argv[3:]):
            layer.name = name
        psd.save(sys.argv[2])
        psd = PSDImage.open(sys.argv[2])
    for layer in psd:
        print(layer.name)
print("warnings:" + "|".join(caught + [str(w.message) for w in raised]))
)");

bool tool_present(const std::string& check) { return std::system((check + " > /dev/null 2>&1").c_str()) == 0; }

std::string run(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

std::string rect_text(const int r[4]) { return std::to_string(r[1]) + "," + std::to_string(r[0]) + "," + std::to_string(r[3]) + "," + std::to_string(r[2]); }

// The record rectangle the writer gives a grid: its content in whole tiles, top, left, bottom,
// right; `none` when no tile holds data.
template <class Grid>
void written_rect(const Grid& grid, int out[4], int none)
{
    int top = -1, left = 1 << 30, bottom = -1, right = -1;
    for (int row = 0; row < grid.rows(); ++row)
        for (int col = 0; col < grid.cols(); ++col)
            if (grid.tile(col, row)->has_data()) {
                top = top < 0 ? row : top;
                left = std::min(left, col);
                bottom = row + 1;
                right = std::max(right, col + 1);
            }
    const int v[4] = {top, left, bottom, right};
    for (int i = 0; i < 4; ++i)
        out[i] = top < 0 ? none : v[i] * 64;
}

// The tree as the script prints it, from our flat list. A group record has no pixels of its
// own: an empty rectangle, and channels of the compression word alone.
std::string expected_tree(const Pic& pic)
{
    std::ostringstream out;
    for (int i = 0; i < pic.layer_count(); ++i) {
        const Layer* l = pic.layer_at(i);
        if (l->is_end_marker()) {
            out << "(\n";
            continue;
        }
        int rect[4] = {0, 0, 0, 0}, mask[4];
        if (!l->is_folder())
            written_rect(*l->image->base, rect, 0);
        const uint32_t key = l->blend_key;
        out << (l->is_folder() ? ")G " : "L ") << kvplatform::cp932_to_utf8(l->name) << " " << rect_text(rect) << " " << int(l->opacity) << " "
            << int(l->visible) << " " << char(key) << char(key >> 8) << char(key >> 16) << char(key >> 24) << " "
            << int(l->clipping) << " ";
        if (l->mask) {
            written_rect(*l->mask->tiles, mask, -64);
            out << rect_text(mask) << "," << int(l->mask->default_value);
        } else {
            out << "-";
        }
        if (l->is_folder())
            out << " 2,2,2,2";
        out << "\n";
    }
    return out.str();
}

// The names one a line, as the script prints them.
std::string lines(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& name : names)
        out += name + "\n";
    return out;
}

// The layer names of a picture as UTF-8, bottom first.
std::vector<std::string> shown_names(const Pic& pic)
{
    std::vector<std::string> out;
    for (int i = 0; i < pic.layer_count(); ++i)
        out.push_back(kvplatform::cp932_to_utf8(pic.layer_at(i)->name));
    return out;
}

class PsdIndependentTest : public testing::Test {
protected:
    PsdIndependentTest()
    {
        // Every memory limit of ImageMagick lifted.
        folder.write("policy.xml", "<policymap>"
                                   "<policy domain=\"resource\" name=\"memory\" value=\"16GiB\"/>"
                                   "<policy domain=\"resource\" name=\"map\" value=\"16GiB\"/>"
                                   "<policy domain=\"resource\" name=\"area\" value=\"4GP\"/>"
                                   "<policy domain=\"resource\" name=\"disk\" value=\"16GiB\"/>"
                                   "<policy domain=\"resource\" name=\"width\" value=\"64KP\"/>"
                                   "<policy domain=\"resource\" name=\"height\" value=\"64KP\"/>"
                                   "</policymap>");
        magick = "MAGICK_CONFIGURE_PATH='" + folder.os_path("") + "' convert ";
        // A picture of normal layers, a multiply layer, a clipped layer, a hidden one and a
        // folder with a masked layer inside; no key that strict readers refuse. Two names are
        // Japanese, the second with a backslash as its second byte.
        Layer* paper = add(0, kvplatform::utf8_to_cp932("レイヤー1").c_str(), SECTION_LAYER);
        fill_layer_rect(pic, paper, 0, 0, 150, 100, 0xFFF0E0D0);
        add(1, "folder end", SECTION_FOLDER_END);
        Layer* inside = add(2, kvplatform::utf8_to_cp932("表示").c_str(), SECTION_LAYER);
        fill_layer_rect(pic, inside, 20, 10, 120, 90, 0xC0205080);
        inside->mask = new LayerMask(inside);
        fill_sc_rect(pic, *inside->mask->tiles, 64, 0, 100, 64, 0, 255);
        Layer* clipped = add(3, "clipped", SECTION_LAYER);
        fill_layer_rect(pic, clipped, 0, 40, 150, 60, 0xFF00FF00);
        clipped->clipping = 1;
        add(4, "group", SECTION_OPEN_FOLDER);
        Layer* multiply = add(5, "multiply", SECTION_LAYER);
        fill_layer_rect(pic, multiply, 100, 50, 150, 100, 0xFF8080FF);
        multiply->blend_key = blend_keys::multiply;
        multiply->opacity = 128;
        Layer* hidden = add(6, "hidden", SECTION_LAYER);
        fill_layer_rect(pic, hidden, 0, 0, 30, 30, 0xFF000000);
        hidden->visible = 0;
        // A second folder, with a layer of its own on top.
        add(7, "second end", SECTION_FOLDER_END);
        Layer* top = add(8, "top", SECTION_LAYER);
        fill_layer_rect(pic, top, 70, 5, 90, 95, 0xFF102030);
        add(9, "second", SECTION_CLOSED_FOLDER);
        for (int i = 0; i < pic.layer_count(); ++i)
            pic.layer_at(i)->update_opacity_table();
        pic.rebuild_tree();
        pic.replace_current_layer(paper, false);
        folder.write("ours.psd", psd_bytes(pic));
        EXPECT_TRUE(export_flat_image(folder.path("ours.png"), &pic));
    }

    // The names psd-tools reads from a file of ours, one a line, and its warnings.
    std::string psd_tools_names(const std::string& file)
    {
        folder.write("names.py", kPsdToolsNames);
        return run("PYTHONIOENCODING=utf-8 /usr/bin/python3 '" + folder.os_path("names.py") + "' '" + folder.os_path(file) + "' 2>&1");
    }

    // Opens another program's file, checks the names it shows, and saves it as resaved.psd: every
    // record's name field and Unicode name block come back as the file had them.
    void open_and_save(const std::string& file, const std::vector<std::string>& shown)
    {
        const std::string original = folder.read(file);
        const auto loaded = load_psd_bytes(original);
        EXPECT_EQ(shown_names(*loaded), shown);
        const std::string resaved = psd_bytes(*loaded);
        EXPECT_EQ(record_name_bytes(resaved), record_name_bytes(original));
        folder.write("resaved.psd", resaved);
    }

    // A file ImageMagick writes of our composite and one layer of it for each label, bottom first.
    void magick_layers_file(const std::string& file, const std::vector<std::string>& labels)
    {
        const std::string png = "'" + folder.os_path("ours.png") + "'";
        std::string command = magick + png;   // the composite
        for (const std::string& label : labels)
            command += " \\( " + png + " -set label '" + label + "' \\)";
        ASSERT_EQ(std::system((command + " -compress RLE '" + folder.os_path(file) + "'").c_str()), 0);
    }

    Layer* add(int index, const char* name, int32_t section)
    {
        Layer* layer = pic.layers.insert_new_layer(index);
        layer->name = name;
        layer->section_type = section;
        return layer;
    }

    // The largest difference of any colour byte between two images of the same size.
    static int largest_difference(const std::string& a, const std::string& b)
    {
        cx_image x, y;
        if (!x.load(a) || !y.load(b) || x.width != y.width || x.height != y.height)
            return 256;
        int worst = 0;
        for (int row = 0; row < x.height; ++row)
            for (int i = 0; i < x.width * 3; ++i)
                worst = std::max(worst, std::abs(int(x.pixel_ptr(0, row)[i]) - int(y.pixel_ptr(0, row)[i])));
        return worst;
    }

    FormatFolder folder;
    std::string magick;
    Pic pic{get_tile_mgr(), 150, 100};
};

TEST_F(PsdIndependentTest, PsdToolsSeesOurTreeAndCompositesAsWeDo)
{
    if (!tool_present("/usr/bin/python3 -c 'import psd_tools'"))
        GTEST_SKIP() << "python3-psd-tools is not installed";
    folder.write("check.py", kPsdToolsScript);
    const std::string out = run("PYTHONIOENCODING=utf-8 /usr/bin/python3 '" + folder.os_path("check.py") + "' '" + folder.os_path("ours.psd") +
                                "' '" + folder.os_path("tools.png") + "' 2>&1");
    const size_t warnings = out.find("warnings:");
    ASSERT_NE(warnings, std::string::npos) << out;
    EXPECT_EQ(out.substr(0, warnings), expected_tree(pic));
    EXPECT_EQ(out.substr(warnings), "warnings:\n");
    // psd-tools blends in floating point, we in integers: they agree to the last level.
    EXPECT_LE(largest_difference(folder.path("tools.png"), folder.path("ours.png")), 1);
}

// A folder is a group record, not a layer: ImageMagick lists the composite and the ordinary
// layers with pixels, by name, and no folder; our reader gives the folders empty grids.
TEST_F(PsdIndependentTest, FoldersAreNoLayersToImageMagickAndHoldNoPixelsWhenRead)
{
    const auto loaded = load_psd_bytes(folder.read("ours.psd"));
    ASSERT_EQ(loaded->layer_count(), pic.layer_count());
    for (int i = 0; i < loaded->layer_count(); ++i) {
        const Layer* l = loaded->layer_at(i);
        if (l->section_type == SECTION_LAYER)
            continue;
        const Tiles& grid = *l->image->base;
        for (int row = 0; row < grid.rows(); ++row)
            for (int col = 0; col < grid.cols(); ++col)
                EXPECT_FALSE(grid.tile(col, row)->has_data()) << l->name << " " << col << "," << row;
    }
    if (!tool_present("identify -version"))
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::string listed = run("MAGICK_CONFIGURE_PATH='" + folder.os_path("") + "' identify -format '%[label]|%wx%h\\n' '" +
                                   folder.os_path("ours.psd") + "' 2> /dev/null");
    // The composite first (it has no label), then each layer's whole tiles; ImageMagick labels
    // them with the name field's code page 932 bytes.
    EXPECT_EQ(listed, "|150x100\n" + kvplatform::utf8_to_cp932("レイヤー1") + "|192x128\n" + kvplatform::utf8_to_cp932("表示") +
                          "|128x128\nclipped|192x64\nmultiply|128x128\nhidden|64x64\ntop|64x128\n");
}

TEST_F(PsdIndependentTest, ImageMagickReadsOurCompositeAndWeReadItsLayers)
{
    if (!tool_present("convert -version"))
        GTEST_SKIP() << "ImageMagick is not installed";
    ASSERT_EQ(std::system((magick + "'" + folder.os_path("ours.psd") + "[0]' '" + folder.os_path("magick.png") + "'").c_str()), 0);
    EXPECT_EQ(largest_difference(folder.path("magick.png"), folder.path("ours.png")), 0);

    // ImageMagick writes the first image as the composite and the others as layers.
    const Layer* sources[] = {pic.layer_at(0), pic.layer_at(2), pic.layer_at(5)};
    std::string inputs;
    for (int i = 0; i < 3; ++i) {
        const std::string name = "layer" + std::to_string(i) + ".png";
        ASSERT_TRUE(save_layer_image(folder.path(name), &pic, const_cast<Layer*>(sources[i])));
        inputs += " '" + folder.os_path(name) + "'";
    }
    struct Case {
        const char* file;
        std::string options;
        int layers;
    };
    const Case cases[] = {
        {"several.psd", "'" + folder.os_path("ours.png") + "'" + inputs + " -compress RLE", 3},
        {"raw.psd", "'" + folder.os_path("ours.png") + "'" + inputs + " -compress None", 3},
        {"single.psd", "'" + folder.os_path("layer0.png") + "' -compress RLE", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(std::system((magick + c.options + " '" + folder.os_path(c.file) + "'").c_str()), 0);
        const auto loaded = load_psd_bytes(folder.read(c.file));
        ASSERT_EQ(loaded->layer_count(), c.layers);
        for (int i = 0; i < c.layers; ++i) {
            const Layer* source = c.layers == 1 ? pic.layer_at(0) : sources[i];
            // A layer's own mask is not part of its pixels: compare the plain pixels.
            EXPECT_EQ(layer_pixels(*loaded, loaded->layer_at(i)), layer_pixels(pic, source)) << i;
        }
    }
}

// Names other programs wrote show in code page 932 where they can and come back to those programs,
// after a save of ours, as they wrote them: psd-tools writes "?" or Mac Roman in the name field,
// ImageMagick UTF-8 and no Unicode name, GIMP UTF-8 and a Unicode name.
const std::vector<std::string> kOtherNames = {"レイヤー 1", "Café", "表示 Ωμ", "plain"};
const std::vector<std::string> kOtherNamesShown = {"レイヤー 1", "Caf?", "表示 Ωμ", "plain"};

TEST_F(PsdIndependentTest, NamesPsdToolsWroteComeBackToIt)
{
    if (!tool_present("/usr/bin/python3 -c 'import psd_tools'"))
        GTEST_SKIP() << "python3-psd-tools is not installed";
    Pic plain{get_tile_mgr(), 64, 64};
    for (int i = 0; i < 4; ++i)
        plain.layers.insert_new_layer(i)->name = "x";
    folder.write("plain.psd", psd_bytes(plain));
    folder.write("names.py", kPsdToolsNames);
    std::string command = "PYTHONIOENCODING=utf-8 /usr/bin/python3 '" + folder.os_path("names.py") + "' '" +
                          folder.os_path("plain.psd") + "' '" + folder.os_path("tools.psd") + "'";
    for (const std::string& name : kOtherNames)
        command += " '" + name + "'";
    ASSERT_EQ(run(command + " 2>&1"), lines(kOtherNames) + "warnings:\n");
    open_and_save("tools.psd", kOtherNamesShown);
    EXPECT_EQ(psd_tools_names("resaved.psd"), lines(kOtherNames) + "warnings:\n");
}

// ImageMagick writes names in UTF-8 and no Unicode name: they show as written, and psd-tools
// reads the names of our save as it read ImageMagick's file.
TEST_F(PsdIndependentTest, NamesImageMagickWroteShowAndComeBackAsTheyWere)
{
    if (!tool_present("convert -version") || !tool_present("/usr/bin/python3 -c 'import psd_tools'"))
        GTEST_SKIP() << "ImageMagick or python3-psd-tools is not installed";
    magick_layers_file("magick.psd", {"レイヤー 1", "Café レイヤー", "Слой", "背景", "Straße", "フォルダ", "plain"});
    const std::string original = psd_tools_names("magick.psd");
    open_and_save("magick.psd", {"レイヤー 1", "Caf? レイヤー", "Слой", "背景", "Stra?e", "フォルダ", "plain"});
    const std::string resaved = psd_tools_names("resaved.psd");
    EXPECT_EQ(resaved, original);
    EXPECT_EQ(resaved.substr(resaved.rfind("\nwarnings:") + 1), "warnings:\n");
}

// ImageMagick's Latin names, Latin-1, Latin Extended-A, Romanian, Vietnamese and Azerbaijani, and
// capital words beside short ASCII names, show as written, as do short words beside a longer one. After a depth change of one, psd-tools
// reads that layer's new Unicode name as written, with its tags, and the others as it read
// ImageMagick's file, without a warning.
TEST_F(PsdIndependentTest, LatinNamesImageMagickWroteShowAndRetagAsWritten)
{
    if (!tool_present("convert -version") || !tool_present("/usr/bin/python3 -c 'import psd_tools'"))
        GTEST_SKIP() << "ImageMagick or python3-psd-tools is not installed";
    for (const std::vector<std::string>& labels :
         {std::vector<std::string>{"Blæk", "Layer 1", "über", "Öl", "Temp °C", "¡Sí!", "Skæg", "±"},
          std::vector<std::string>{"žena", "BG", "ÖL", "ŒUVRE", "żaba", "ırmak", "űr", "ÉBAUCHE"},
          std::vector<std::string>{"Șapte", "BG", "ŽE", "Mưa", "Rəng", "Layer 1"},
          std::vector<std::string>{"Əl 2", "Kölgə", "Əl 3"}, std::vector<std::string>{"Ưa", "Bóng", "Ưu"}}) {
        SCOPED_TRACE(labels[0]);
        magick_layers_file("magick.psd", labels);
        std::vector<std::string> shown;
        for (const std::string& label : labels)
            shown.push_back(kvplatform::cp932_to_utf8(kvplatform::utf8_to_cp932_replacing(label)));
        open_and_save("magick.psd", shown);
        const auto loaded = load_psd_bytes(folder.read("magick.psd"));
        loaded->layer_at(0)->set_color_mode(COLOR_MODE_8BIT);
        folder.write("retagged.psd", psd_bytes(*loaded));
        const std::string original = psd_tools_names("magick.psd"), retagged = psd_tools_names("retagged.psd");
        EXPECT_EQ(retagged, labels[0] + "[8bit][#0,0,0]" + original.substr(original.find('\n')));
        EXPECT_EQ(retagged.substr(retagged.rfind("\nwarnings:") + 1), "warnings:\n");
    }
}

// Files of the program and its kin, without Unicode names, that an earlier reading misread: a
// Czech word beside two short ones that read both ways, the user's "ﾂｷ" beside two pasted
// Vietnamese names typed apart (decomposed), the user's "ﾅｶﾞｼ" (in UTF-8 "Ŷ" and a code point no
// Unicode holds) and "ﾑｼ" beside pasted Russian names, names of one mark ("•", "§"), Hebrew, Latin
// typed apart and an Arabic letter of Unicode 14.0 in files of ImageMagick, and the user's "ﾎｵ"
// beside a pasted "ȚI". After a depth change of the first, psd-tools reads that layer's new Unicode
// name as the file meant it, with its tags, and the others as it read them before, without a
// warning.
TEST_F(PsdIndependentTest, ADepthChangeWritesTheNameTheFileMeant)
{
    if (!tool_present("/usr/bin/python3 -c 'import psd_tools'"))
        GTEST_SKIP() << "python3-psd-tools is not installed";
    const std::vector<std::vector<std::pair<std::string, bool>>> files = {
        {{"Pozadí", true}, {"Řa", true}, {"Ďo", true}},
        {{"ﾂｷ", false}, {decomposed("Mưa"), true}, {decomposed("Sông"), true}},
        {{"ﾅｶﾞｼ", false}, {"ﾑｼ", false}, {"Тень 2", true}, {"Кожа", true}},
        {{"ﾑｼ", false}, {"ﾅｶﾞｼ", false}, {"Тень 2", true}, {"Кожа", true}},
        {{"•", true}, {"Layer 1", true}},
        {{"§", true}, {"Ébauche", true}},
        {{"רקע", true}, {"שמש", true}},
        {{decomposed("Größe"), true}, {"Layer 1", true}},
        {{"ﾎｵ", false}, {"ȚI", true}},
        {{"Layer \u0872", true}, {"Ébauche", true}},
    };
    for (const auto& names : files) {
        SCOPED_TRACE(names[0].first);
        PsdBuilder b;
        for (const auto& [name, utf8] : names) {
            PsdLayerSpec layer;
            layer.name = utf8 ? name : kvplatform::utf8_to_cp932(name);
            b.layers.push_back(layer);
        }
        b.set_composite({1, 2, 3});
        folder.write("ours.psd", b.bytes());
        const auto loaded = load_psd_bytes(b.bytes());
        loaded->layer_at(0)->set_color_mode(COLOR_MODE_8BIT);
        folder.write("retagged.psd", psd_bytes(*loaded));
        const std::string original = psd_tools_names("ours.psd"), retagged = psd_tools_names("retagged.psd");
        EXPECT_EQ(retagged, names[0].first + "[8bit][#0,0,0]" + original.substr(original.find('\n')));
        EXPECT_EQ(retagged.substr(retagged.rfind("\nwarnings:") + 1), "warnings:\n");
    }
}

TEST_F(PsdIndependentTest, NamesGimpWroteComeBackToIt)
{
    if (!tool_present("gimp-console --version"))
        GTEST_SKIP() << "GIMP is not installed";
    const std::string gimp = "HOME='" + folder.os_path("") + "' timeout 600 gimp-console -i -b '";
    std::string make = "(let* ((image (car (gimp-image-new 64 64 RGB))))";
    for (const std::string& name : kOtherNames)
        make += " (let ((layer (car (gimp-layer-new image 64 64 RGBA-IMAGE \"" + name +
                "\" 100 LAYER-MODE-NORMAL)))) (gimp-image-insert-layer image layer 0 -1))";
    make += " (file-psd-save RUN-NONINTERACTIVE image (car (gimp-image-get-active-drawable image)) \"" +
            folder.os_path("gimp.psd") + "\" \"gimp.psd\" 1 0))";
    ASSERT_EQ(std::system((gimp + make + "' -b '(gimp-quit 0)' > /dev/null 2>&1").c_str()), 0);
    // GIMP lists the top layer first: each new layer went on top.
    open_and_save("gimp.psd", kOtherNamesShown);
    const std::string path = folder.os_path("resaved.psd");
    const std::string list = "(let* ((image (car (gimp-file-load RUN-NONINTERACTIVE \"" + path + "\" \"" + path +
                             "\"))) (layers (vector->list (cadr (gimp-image-get-layers image))))) (gimp-message "
                             "(apply string-append \"names:\" (map (lambda (l) (string-append (car (gimp-item-get-name l)) "
                             "\"|\")) (reverse layers)))))";
    const std::string out = run(gimp + list + "' -b '(gimp-quit 0)' 2>&1");
    std::string expected = "names:";
    for (const std::string& name : kOtherNames)
        expected += name + "|";
    EXPECT_NE(out.find(expected + "\n"), std::string::npos) << out;
}

}  // namespace
