// The PSDs the program refuses, made as the programs that write them make them (ImageMagick where
// it can write the kind, bytes built here where it cannot): README.md lists each under the text of
// the one box it shows, and each shows that box and opens nothing. The kinds README.md says open
// do open.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/core/app_object.h"
#include "paint/formats/psd_builder.h"  // the format tests' hand-made PSD files
#include "paint/picture/pic.h"
#include "platform/cp932.h"
#include "platform/win32_msgbox.h"

namespace {

using namespace paint;

// The texts of the boxes, as README.md quotes them.
const std::string kUnsupported = "対応していない形式です";
const std::string kDamaged = "ファイルが壊れています";
const std::string kMode = "対応していないモード";

// The README's paragraph on refused PSDs, up to the next heading, with every run of spaces and
// line ends read as one space, so that the words looked for may be wrapped anywhere.
std::string readme_refusals()
{
    QFile file(QString(KV_TESTS_DIR) + "/../README.md");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    const int start = text.indexOf("PSDs it refuses");
    if (start < 0)
        return {};
    return text.mid(start, text.indexOf("\n#", start) - start).simplified().toStdString();
}

// The box text README.md lists a case under: the last of the three named before the case's
// words, or "" when it is named before any (among the files that open).
std::string listed_under(const std::string& refusals, const std::string& words)
{
    const size_t at = refusals.find(words);
    std::string box;
    size_t nearest = 0;
    for (const std::string& text : {kUnsupported, kDamaged, kMode}) {
        const size_t found = refusals.rfind(text, at);
        if (found != std::string::npos && found >= nearest) {
            box = text;
            nearest = found;
        }
    }
    return box;
}

// A layered file of one 4 x 3 layer with its three colours and an RLE composite, as the format
// tests make it, changed by `change`.
std::string layered_psd(const std::function<void(PsdBuilder&)>& change)
{
    PsdBuilder b;
    PsdLayerSpec layer;
    layer.bottom = 3;
    layer.right = 4;
    for (int id : {0, 1, 2})
        layer.channels.push_back({id, channel_data(plane(4, 3, 'x'))});
    b.layers.push_back(layer);
    b.set_composite({'x', 'x', 'x'});
    change(b);
    return b.bytes();
}

// A file without layers whose composite of `channels` channels is raw.
std::string flat_raw(int channels)
{
    return layered_psd([channels](PsdBuilder& b) {
        b.layers.clear();
        b.channels = channels;
        b.composite = be16(0);
        for (int i = 0; i < channels; ++i)
            for (const std::string& row : plane(b.width, b.height, char('a' + i)))
                b.composite += row;
    });
}

struct RefusedPsd {
    std::string file;
    std::string readme;   // the words README.md names the case by
    // ImageMagick's arguments before the output file, or none for `bytes`.
    QStringList magick;
    std::string bytes;
    const std::string* box;   // the box's text; null when the file opens
};

// Every kind README.md names, refused or not.
std::vector<RefusedPsd> refused_psds()
{
    // ImageMagick's rose, with many colours: a PNG of it keeps them, not a palette.
    const QStringList rose{"rose:"}, transparent = rose + QStringList{"-alpha", "set", "-channel", "A", "-evaluate", "set", "50%", "+channel"};
    return {
        {"raw.psd", "`-compress None` of a picture without transparency", rose + QStringList{"-compress", "None"}, "", nullptr},
        {"rle.psd", "`-compress RLE`", transparent + QStringList{"-compress", "RLE"}, "", nullptr},
        {"zip.psd", "ZIP, as ImageMagick writes a picture it read from a PNG", {"rose.png"}, "", &kUnsupported},
        {"transparent_raw.psd", "`-compress None` writes a picture with transparency", transparent + QStringList{"-compress", "None"}, "", &kUnsupported},
        {"default.psd", "its default for a picture read from a JPEG or made by ImageMagick itself", transparent, "", &kUnsupported},
        {"flat_raw.psd", "a flat picture (no layers) raw", {}, flat_raw(3), &kUnsupported},
        {"flat_alpha_raw.psd", "raw, with or without an alpha channel", {}, flat_raw(4), &kUnsupported},
        {"deep.psd", "16 or 32 bits a channel", rose + QStringList{"-depth", "16"}, "", &kUnsupported},
        {"deeper.psd", "16 or 32 bits a channel", {}, layered_psd([](PsdBuilder& b) { b.depth = 32; }), &kUnsupported},
        {"cmyk16.psd", "in any colour mode", rose + QStringList{"-colorspace", "CMYK", "-depth", "16"}, "", &kUnsupported},
        {"mask36.psd", "a layer mask record of any size but 20 bytes", {}, layered_psd([](PsdBuilder& b) { b.layers[0].mask = std::string(36, '\0'); }), &kUnsupported},
        {"many_layers.psd", "77 layers of 30000 x 30000 pixels", {},
         layered_psd([](PsdBuilder& b) {
             b.width = b.height = 30000;
             b.layers.assign(77, b.layers[0]);
         }),
         &kUnsupported},
        {"large.psd", "PSB, version 2", {}, layered_psd([](PsdBuilder&) {}).replace(5, 1, 1, '\2'), &kDamaged},
        {"bitmap.psd", "bitmap (1 bit a pixel)", rose + QStringList{"-monochrome", "-depth", "1"}, "", &kDamaged},
        {"wide.psd", "a side longer than 30000 pixels", {}, layered_psd([](PsdBuilder& b) { b.width = 30001; }), &kDamaged},
        {"resource.psd", "an image resource whose signature is not \"8BIM\"", {}, layered_psd([](PsdBuilder& b) { b.resources = "MeSa" + be16(1000) + be16(0) + be32(0); }), &kDamaged},
        {"cut.psd", "a file cut short", {}, layered_psd([](PsdBuilder&) {}).substr(0, 60), &kDamaged},
        {"indexed.psd", "palette (indexed)", rose + QStringList{"-type", "Palette"}, "", &kMode},
        {"cmyk.psd", "CMYK", rose + QStringList{"-colorspace", "CMYK", "-depth", "8"}, "", &kMode},
        {"multichannel.psd", "multichannel", {}, layered_psd([](PsdBuilder& b) { b.mode = 7; }), &kMode},
        {"duotone.psd", "duotone", {}, layered_psd([](PsdBuilder& b) { b.mode = 8; }), &kMode},
        {"lab.psd", "Lab", {}, layered_psd([](PsdBuilder& b) { b.mode = 9; }), &kMode},
    };
}

TEST(RefusedPsds, TheReadmeListsEachUnderItsBox)
{
    const std::string refusals = readme_refusals();
    ASSERT_FALSE(refusals.empty()) << "README.md has its paragraph on refused PSDs";
    for (const RefusedPsd& c : refused_psds()) {
        EXPECT_NE(refusals.find(c.readme), std::string::npos) << "README.md names " << c.file << ": " << c.readme;
        EXPECT_EQ(listed_under(refusals, c.readme), c.box ? *c.box : "") << c.file << ": " << c.readme;
    }
}

TEST(RefusedPsds, EachShowsItsBoxAndOpensNothing)
{
    AppFixture fixture;
    fixture.start();
    const QString convert = "/usr/bin/convert";   // Debian's ImageMagick
    const bool magick = QFileInfo::exists(convert);
    if (magick) {
        EXPECT_EQ(QProcess::execute(convert, {"rose:", QString::fromStdString(fixture.native("rose.png"))}), 0);
    }
    std::vector<std::string> boxes;   // caption: text
    const kvplatform::message_box_handler previous =
        kvplatform::set_message_box_handler([&](HWND, const char* text, const char* caption, UINT) {
            boxes.push_back(kvplatform::cp932_to_utf8(caption) + ": " + kvplatform::cp932_to_utf8(text));
            return IDOK;
        });
    for (const RefusedPsd& c : refused_psds()) {
        if (c.magick.isEmpty()) {
            fixture.write(c.file, c.bytes);
        } else if (magick) {
            QProcess made;
            made.setWorkingDirectory(QString::fromStdString(fixture.native("")));
            made.start(convert, c.magick + QStringList{QString::fromStdString(c.file)});
            EXPECT_TRUE(made.waitForFinished(60000) && made.exitCode() == 0) << c.file;
        } else {
            continue;
        }
        const std::string path = fixture.path(c.file);
        const std::string told = !c.box            ? ""
                                 : c.box == &kMode ? "ファイルオープンエラー: " + kMode
                                                   : "Kovral: " + *c.box + ": " + kvplatform::shown_path(path);
        boxes.clear();
        EXPECT_EQ(open_picture_reporting(*fixture.app, path) != nullptr, !c.box) << c.file;
        EXPECT_EQ(boxes, told.empty() ? std::vector<std::string>{} : std::vector<std::string>{told}) << c.file;
    }
    kvplatform::set_message_box_handler(previous);
}

// A large-document file under its own extension is no file the program opens: nothing opens and
// no box shows, as README.md says.
TEST(RefusedPsds, ALargeDocumentNamedPsbOpensNothingAndSaysNothing)
{
    AppFixture fixture;
    fixture.start();
    ASSERT_NE(readme_refusals().find("one named .psb opens nothing and says nothing"), std::string::npos);
    fixture.write("large.psb", layered_psd([](PsdBuilder&) {}).replace(5, 1, 1, '\2'));
    EXPECT_EQ(open_picture_reporting(*fixture.app, fixture.path("large.psb")), nullptr);
    EXPECT_TRUE(fixture.messages.empty());
    EXPECT_TRUE(fixture.app->open_pictures.empty());
}

}  // namespace
