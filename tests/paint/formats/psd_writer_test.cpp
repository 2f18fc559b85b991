// The document writer and reader together: what a saved picture gives back, the rectangles and
// names the writer writes, and the composite it stores.
#include <gtest/gtest.h>

#include "common/byte_order.h"
#include "paint/formats/psd_files.h"
#include "paint/formats/psd_pixels.h"
#include "paint/blend/blend_kernels.h"
#include "paint/formats/psd_names.h"
#include "paint/picture/layer_pixels.h"
#include "paint/picture/pic_layer_ops.h"
#include "platform/cp932.h"

#include <QString>

using namespace paint;

namespace {

struct RecordInfo {
    int32_t top, left, bottom, right;
    std::vector<std::pair<int, uint32_t>> channels;   // id, data length
    int32_t mask[4] = {0, 0, 0, 0};
    std::string name;
    std::string unicode = "-";   // the Unicode name block as UTF-8; "-" for none
};

// The text of a Unicode name block's data: a count, then that many UTF-16 units, without the zeros
// some writers end it with.
std::string unicode_block_text(const std::string& b, size_t at)
{
    std::u16string text;
    for (uint32_t i = 0, n = read_be32(b, at); i < n; ++i)
        text.push_back(char16_t(uint16_t(read_be16(b, at + 4 + 2 * i))));
    while (!text.empty() && text.back() == 0)
        text.pop_back();
    return QString(reinterpret_cast<const QChar*>(text.data()), int(text.size())).toStdString();
}


// Offset of the layer and mask information section's length field.
size_t layer_section_at(const std::string& b)
{
    const size_t resources = 26 + 4 + read_be32(b, 26);
    return resources + 4 + read_be32(b, resources);
}

std::vector<RecordInfo> layer_records(const std::string& b)
{
    size_t at = layer_section_at(b) + 8;
    const int count = read_be16(b, at);
    at += 2;
    std::vector<RecordInfo> out;
    for (int i = 0; i < count; ++i) {
        RecordInfo r{int32_t(read_be32(b, at)), int32_t(read_be32(b, at + 4)), int32_t(read_be32(b, at + 8)),
                     int32_t(read_be32(b, at + 12)), {}, {}, {}};
        const int channels = read_be16(b, at + 16);
        at += 18;
        for (int c = 0; c < channels; ++c, at += 6)
            r.channels.push_back({read_be16(b, at), read_be32(b, at + 2)});
        at += 12;
        const size_t extra_end = at + 4 + read_be32(b, at);
        at += 4;
        if (read_be32(b, at) == 20)
            for (int k = 0; k < 4; ++k)
                r.mask[k] = int32_t(read_be32(b, at + 4 + 4 * k));
        at += 4 + read_be32(b, at);
        at += 4 + read_be32(b, at);
        r.name = b.substr(at + 1, uint8_t(b[at]));
        for (at += (uint8_t(b[at]) + 4) / 4 * 4; at + 12 <= extra_end; at += 12 + read_be32(b, at + 8))
            if (b.compare(at + 4, 4, "luni") == 0)
                r.unicode = unicode_block_text(b, at + 12);
        out.push_back(r);
        at = extra_end;
    }
    return out;
}

// Red, green, blue of the stored composite at (x, y).
std::array<uint8_t, 3> stored_composite(const std::string& b, int width, int height, int x, int y)
{
    size_t at = layer_section_at(b);
    at += 4 + read_be32(b, at);
    EXPECT_EQ(read_be16(b, at), 1);
    at += 2;
    const int channels = read_be16(b, 12);
    size_t rows_at = at + size_t(2) * channels * height;
    std::array<uint8_t, 3> out{};
    for (int c = 0; c < channels; ++c)
        for (int row = 0; row < height; ++row) {
            const int count = read_be16(b, at + 2 * (size_t(c) * height + row));
            if (c < 3 && row == y) {
                std::string unpacked;
                for (size_t i = rows_at; i < rows_at + count;) {
                    const int n = int8_t(b[i++]);
                    if (n >= 0) {
                        unpacked += b.substr(i, size_t(n + 1));
                        i += size_t(n + 1);
                    } else {
                        unpacked += std::string(size_t(1 - n), b[i++]);
                    }
                }
                EXPECT_EQ(int(unpacked.size()), width);
                out[size_t(c)] = uint8_t(unpacked[size_t(x)]);
            }
            rows_at += size_t(count);
        }
    return out;
}

class PsdWriterTest : public testing::Test {
protected:
    Layer* add(int index, const std::string& name)
    {
        Layer* layer = pic.layers.insert_new_layer(index);
        layer->name = name;
        return layer;
    }

    Pic pic{get_tile_mgr(), 150, 100};
};

TEST_F(PsdWriterTest, EverythingTheWriterWritesReadsBack)
{
    Layer* base = add(0, "base");
    fill_layer_rect(pic, base, 0, 0, 150, 100, 0xFF204060);
    fill_layer_rect(pic, base, 10, 10, 20, 20, 0x80102030);
    base->blend_key = blend_keys::multiply;
    base->opacity = 200;
    base->protect_alpha = 1;
    Layer* end = add(1, "end");
    end->section_type = SECTION_FOLDER_END;
    Layer* ink = add(2, "ink");
    ink->set_color_mode(COLOR_MODE_1BIT | 10 << 8 | 20 << 16 | 30 << 24);
    fill_layer_rect(pic, ink, 5, 5, 90, 40, 0xFF000000);
    Layer* tone = add(3, "tone");
    tone->set_color_mode(COLOR_MODE_8BIT | 200 << 8 | 100 << 16 | 50 << 24);
    fill_layer_rect(pic, tone, 70, 30, 140, 90, 0x7F000000);
    tone->visible = 0;
    tone->clipping = 1;
    Layer* folder = add(4, "folder");
    folder->section_type = SECTION_CLOSED_FOLDER;
    folder->pass_through = 1;
    folder->blend_key = blend_keys::pass;
    Layer* masked = add(5, "masked");
    fill_layer_rect(pic, masked, 60, 60, 100, 100, 0xFFFFFFFF);
    masked->mask = new LayerMask(masked);
    masked->mask->default_value = 0;
    masked->mask->flags[0] = 1;
    fill_sc_rect(pic, *masked->mask->tiles, 64, 64, 90, 80, 200, 0);
    add(6, "empty");
    for (const char* name : {"first", "second"}) {
        pic.alpha_channels.push_back(new AlphaChannel(&pic));
        pic.alpha_channels.back()->name = name;
    }
    fill_sc_rect(pic, *pic.alpha_channels[1]->tiles, 30, 30, 100, 70, 99, 0);
    pic.rebuild_tree();
    pic.replace_current_layer(masked, false);

    const std::string bytes = psd_bytes(pic);
    EXPECT_EQ(read_be16(bytes, 12), 5);
    const auto loaded = load_psd_bytes(bytes);
    ASSERT_EQ(loaded->layer_count(), pic.layer_count());
    for (int i = 0; i < pic.layer_count(); ++i) {
        const Layer* a = pic.layer_at(i);
        const Layer* b = loaded->layer_at(i);
        SCOPED_TRACE(a->name);
        EXPECT_EQ(b->name, a->name);
        EXPECT_EQ(b->color_mode, a->color_mode);
        EXPECT_EQ(std::vector<uint8_t>(b->color, b->color + 3), std::vector<uint8_t>(a->color, a->color + 3));
        EXPECT_EQ(b->blend_key, a->blend_key);
        EXPECT_EQ(b->opacity, a->opacity);
        EXPECT_EQ(b->clipping, a->clipping);
        EXPECT_EQ(b->visible, a->visible);
        EXPECT_EQ(b->protect_alpha, a->protect_alpha);
        EXPECT_EQ(b->section_type, a->section_type);
        EXPECT_EQ(b->pass_through, a->pass_through);
        EXPECT_EQ(layer_bytes(b), layer_bytes(a));
        if (a->mask) {
            ASSERT_TRUE(b->mask);
            EXPECT_EQ(b->mask->flags[0], a->mask->flags[0]);
            EXPECT_EQ(b->mask->flags[1], a->mask->flags[1]);
        }
    }
    ASSERT_EQ(loaded->alpha_channels.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(loaded->alpha_channels[i]->name, pic.alpha_channels[i]->name);
        EXPECT_EQ(sc_bytes(*loaded->alpha_channels[i]->tiles), sc_bytes(*pic.alpha_channels[i]->tiles));
    }
    EXPECT_EQ(loaded->current_layer(), loaded->layer_at(5));
    EXPECT_EQ(std::vector<int32_t>(loaded->resolution, loaded->resolution + 6),
              std::vector<int32_t>(pic.resolution, pic.resolution + 6));
}

// Layers packed on the workers give the bytes of packing them one after another: more layers
// than one window, with masks, empty layers, a folder and tiles of every state.
TEST_F(PsdWriterTest, LayersPackedOnTheWorkersGiveTheBytesOfThePlainOrder)
{
    for (int i = 0; i < 23; ++i) {
        Layer* layer = add(i, "layer " + std::to_string(i));
        if (i == 6 || i == 13) {
            layer->section_type = i == 6 ? SECTION_FOLDER_END : SECTION_OPEN_FOLDER;
            continue;
        }
        if (i % 5 == 4)
            continue;   // empty
        const uint32_t colour = 0xFF000000u | uint32_t(i * 0x0A1B2C);
        fill_layer_rect(pic, layer, (i * 13) % 120, (i * 7) % 80, 150, 100, colour);
        fill_layer_rect(pic, layer, i, i, i + 20, i + 9, 0x80000000u | uint32_t(i * 3));
        if (i % 3 == 0) {
            layer->mask = new LayerMask(layer);
            fill_sc_rect(pic, *layer->mask->tiles, i, 10, 100, 60 + i, uint8_t(i * 9), 0);
        }
        if (i % 4 == 1)
            for (int64_t t = 0; t < layer->image->base->tile_count(); ++t)
                layer->image->base->tile_at(t)->compress();
    }
    pic.rebuild_tree();
    auto save = [&](bool on_workers) {
        auto* raw = new memory_stream;
        c_write_stream out(raw);
        PsdSaver saver(&pic, out);
        saver.pack_on_workers = on_workers;
        EXPECT_TRUE(saver.save());
        out.flush();
        return raw->bytes;
    };
    const std::string plain = save(false);
    EXPECT_EQ(save(true), plain);
    EXPECT_EQ(load_psd_bytes(plain)->layer_count(), 23);
}

TEST_F(PsdWriterTest, RectanglesCoverWholeTiles)
{
    add(0, "empty");
    fill_layer_rect(pic, add(1, "dot"), 70, 5, 71, 6, 0xFF0000FF);
    fill_layer_rect(pic, add(2, "edge"), 140, 90, 150, 100, 0xFF00FF00);
    Layer* masked = add(3, "blank mask");
    masked->mask = new LayerMask(masked);
    const std::vector<RecordInfo> records = layer_records(psd_bytes(pic));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(std::vector<int>({records[0].top, records[0].left, records[0].bottom, records[0].right}),
              std::vector<int>({0, 0, 0, 0}));
    for (const auto& channel : records[0].channels)
        EXPECT_EQ(channel.second, 2u);
    EXPECT_EQ(std::vector<int>({records[1].top, records[1].left, records[1].bottom, records[1].right}),
              std::vector<int>({0, 64, 64, 128}));
    EXPECT_EQ(std::vector<int>({records[2].top, records[2].left, records[2].bottom, records[2].right}),
              std::vector<int>({64, 128, 128, 192}));
    EXPECT_EQ(records[3].channels.size(), 5u);
    EXPECT_EQ(records[3].channels[4], std::make_pair(-2, 2u));
    EXPECT_EQ(std::vector<int>(records[3].mask, records[3].mask + 4), std::vector<int>({-64, -64, -64, -64}));
}

TEST_F(PsdWriterTest, TheStoredCompositeShowsEveryChange)
{
    Layer* layer = add(0, "a");
    pic.rebuild_tree();
    pic.update_all_tiles(~0u);
    // Painted after the last composite: the writer brings the tiles up to date itself.
    fill_layer_rect(pic, layer, 0, 0, 150, 100, 0xFF102030);
    const std::string bytes = psd_bytes(pic);
    const auto rgb = stored_composite(bytes, 150, 100, 149, 99);
    EXPECT_EQ(std::vector<int>(rgb.begin(), rgb.end()), std::vector<int>({0x10, 0x20, 0x30}));
}

TEST_F(PsdWriterTest, EveryBlendKeyReadsBack)
{
    std::vector<uint32_t> keys(std::begin(blend_function_keys), std::end(blend_function_keys));
    keys.push_back(blend_keys::soft_light);
    keys.push_back(make_blend_key("abcd"));   // another program's mode, kept as it is
    for (size_t i = 0; i < keys.size(); ++i)
        add(int(i), "k" + std::to_string(i))->blend_key = keys[i];
    const auto loaded = load_psd_bytes(psd_bytes(pic));
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(loaded->layer_at(int(i))->blend_key, keys[i]) << i;
}

TEST_F(PsdWriterTest, DepthTagsInTheNameTextCannotChangeALayer)
{
    Layer* shade = add(0, "shade[8bit]");
    fill_layer_rect(pic, shade, 0, 0, 10, 10, 0xFF112233);
    Layer* ink = add(1, "ink");
    ink->set_color_mode(COLOR_MODE_1BIT | 255 << 8);
    fill_layer_rect(pic, ink, 0, 0, 10, 10, 0xFF000000);
    ink->name = "renamed[#1,2,3]";
    Layer* tone = add(2, "tone[1bit]");
    tone->set_color_mode(COLOR_MODE_8BIT | 7 << 8 | 8 << 16 | 9 << 24);
    const auto loaded = load_psd_bytes(psd_bytes(pic));
    EXPECT_EQ(loaded->layer_at(0)->name, "shade");
    EXPECT_EQ(loaded->layer_at(0)->color_mode, COLOR_MODE_FULL);
    EXPECT_EQ(layer_bytes(loaded->layer_at(0)), layer_bytes(shade));
    EXPECT_EQ(loaded->layer_at(1)->name, "renamed[#1,2,3]");
    EXPECT_EQ(layer_bytes(loaded->layer_at(1)), layer_bytes(ink));
    EXPECT_EQ(loaded->layer_at(2)->name, "tone");
    EXPECT_EQ(loaded->layer_at(2)->color_mode, COLOR_MODE_8BIT);
    EXPECT_EQ(loaded->layer_at(2)->color[2], 9);
}

TEST_F(PsdWriterTest, LongNamesAreCutOnACharacterBoundary)
{
    const std::string kanji = "\x95\x5C";   // 表: its trail byte is a backslash
    std::string long_kanji;
    for (int i = 0; i < 150; ++i)
        long_kanji += kanji;
    add(0, std::string(200, 'n'));
    Layer* tone = add(1, long_kanji);
    tone->set_color_mode(COLOR_MODE_8BIT | 1 << 8 | 2 << 16 | 3 << 24);
    add(2, long_kanji);
    pic.alpha_channels.push_back(new AlphaChannel(&pic));
    pic.alpha_channels[0]->name = long_kanji;
    const auto loaded = load_psd_bytes(psd_bytes(pic));
    EXPECT_EQ(loaded->layer_at(0)->name, std::string(200, 'n'));
    // "[8bit][#1,2,3]" takes 14 bytes: 120 characters fit before it.
    EXPECT_EQ(loaded->layer_at(1)->name, long_kanji.substr(0, 240));
    EXPECT_EQ(loaded->layer_at(1)->color_mode, COLOR_MODE_8BIT);
    EXPECT_EQ(loaded->layer_at(1)->color[2], 3);
    EXPECT_EQ(loaded->layer_at(2)->name, long_kanji.substr(0, 254));
    EXPECT_EQ(loaded->alpha_channels[0]->name, long_kanji.substr(0, 254));
}

// A record's Unicode name block as other programs write it.
std::string unicode_block(const std::string& utf8)
{
    const std::u16string text = QString::fromStdString(utf8).toStdU16String();
    std::string data = be32(int64_t(text.size()));
    for (char16_t c : text)
        data += be16(c);
    return "8BIMluni" + be32(int64_t(data.size())) + data;
}

// A file of one empty layer whose record holds the name field and the extra blocks given.
std::string one_layer_file(const std::string& field, const std::string& extra)
{
    PsdBuilder b;
    PsdLayerSpec layer;
    layer.name = field;
    layer.extra = extra;
    b.layers = {layer};
    b.set_composite({1, 2, 3});
    return b.bytes();
}

std::string utf8(const std::string& cp932) { return kvplatform::cp932_to_utf8(cp932); }
std::string cp932(const std::string& utf8) { return kvplatform::utf8_to_cp932(utf8); }

// Other programs write their own code page or UTF-8 in the name field and the name itself in the
// Unicode block: the name shows in code page 932 where it can, '?' for a character it lacks, and a
// save writes the name field and the block back as the file gave them, and a field without a
// block without one.
TEST(PsdNames, OtherProgramsNamesShowAndSaveAsTheyWereWritten)
{
    struct Case {
        const char* what;
        std::string field;
        std::string extra;
        const char* shown;
        const char* saved;
    };
    const Case cases[] = {
        {"code page 932, no block", cp932("レイヤー1"), "", "レイヤー1", "-"},
        {"half-width katakana, no block", cp932("ﾚｲﾔｰ"), "", "ﾚｲﾔｰ", "-"},
        {"code page 932 that is UTF-8 too", cp932("燿ア"), "", "燿ア", "-"},
        {"code page 932, overlong UTF-8", cp932("烙ｼ"), "", "烙ｼ", "-"},
        {"code page 932 and its block", cp932("表示"), unicode_block("表示"), "表示", "表示"},
        {"UTF-8, no block (ImageMagick)", "レイヤー 1", "", "レイヤー 1", "-"},
        {"two-byte UTF-8, no block", "Слой", "", "Слой", "-"},
        {"accented UTF-8, no block", "Café", "", "Caf?", "-"},
        {"UTF-8 that is no code page 932, no block", "フォルダ", "", "フォルダ", "-"},
        {"UTF-8 and a block (GIMP)", "レイヤー 1", unicode_block("レイヤー 1"), "レイヤー 1", "レイヤー 1"},
        {"UTF-8 outside the code page", "Café", unicode_block("Café"), "Caf?", "Café"},
        {"UTF-8, no code page 932 (GIMP)", "中文图层", unicode_block("中文图层"), "中文??", "中文图层"},
        {"Korean (GIMP)", "한국어", unicode_block("한국어"), "???", "한국어"},
        {"a mark it lacks (GIMP)", "レイヤー ✓", unicode_block("レイヤー ✓"), "レイヤー ?", "レイヤー ✓"},
        {"Mac Roman (psd-tools)", "Caf\x8e", unicode_block("Café"), "Caf?", "Café"},
        {"only the block (psd-tools, Krita)", "?", unicode_block("レイヤー 1"), "レイヤー 1", "レイヤー 1"},
        {"a block ended by a zero", "?", unicode_block(std::string("絵", 3) + std::string(1, '\0')), "絵", "絵"},
        {"a block whose count overruns it", "name", "8BIMluni" + be32(4) + be32(9), "name", "-"},
        {"an empty block", "name", unicode_block(""), "name", ""},
        {"a block that starts with U+FFFE", "x", unicode_block("\uFFFE[8bit]"), "?", "\uFFFE[8bit]"},
        {"depth tags in the block", "?", unicode_block("線画Ω[8bit][#1,2,3]"), "線画Ω", "線画Ω[8bit][#1,2,3]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto loaded = load_psd_bytes(one_layer_file(c.field, c.extra));
        const Layer* layer = loaded->layer_at(0);
        EXPECT_EQ(utf8(layer->name), c.shown);
        const std::vector<RecordInfo> saved = layer_records(psd_bytes(*loaded));
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0].name, c.field);
        EXPECT_EQ(saved[0].unicode, c.saved);
    }
}

// A save of a file read back is the same file again, whatever names the first save wrote: a name
// ending in a lone lead byte keeps the tags of its 1-bit or 8-bit layer out of its Unicode name.
TEST(PsdNames, ASaveOfAReadFileIsTheSameFile)
{
    const char* fields[] = {"a\x81[8bit][#1,2,3]", "\x81[1bit][#0,0,0]", "x\x95", "\xE0\xA0\x83\x41[8bit]", "Caf\xC3\xA9[1bit]"};
    for (const char* field : fields) {
        SCOPED_TRACE(field);
        for (const std::string& extra : {std::string(), unicode_block(utf8(field))}) {
            const std::string first = psd_bytes(*load_psd_bytes(one_layer_file(field, extra)));
            const auto loaded = load_psd_bytes(first);
            const std::string second = psd_bytes(*loaded);
            EXPECT_EQ(second, first);
            EXPECT_EQ(layer_records(second)[0].unicode.find("bit]["), layer_records(second)[0].unicode.rfind("bit]["));
            loaded->layer_at(0)->set_color_mode(COLOR_MODE_8BIT | 7 << 8);
            const std::string retagged = psd_bytes(*loaded);
            EXPECT_EQ(psd_bytes(*load_psd_bytes(retagged)), retagged);
        }
    }
    // A zero would end the name in its field: inside a Unicode name it shows as '?'.
    const auto zero = load_psd_bytes(one_layer_file("x", unicode_block(std::string("a\0b", 3))));
    EXPECT_EQ(zero->layer_at(0)->name, "a?b");
    zero->layer_at(0)->set_color_mode(COLOR_MODE_1BIT);
    const std::string tagged = psd_bytes(*zero);
    EXPECT_EQ(psd_bytes(*load_psd_bytes(tagged)), tagged);
}

// The file's Unicode name holds while the name is the one it came with: a rename from the program
// writes its own, and undoing the rename gives the file's back. A copy's " のコピー" makes its
// name one of the program; a colour changed in the program shows in the tags of the file's name.
TEST(PsdNames, TheFilesUnicodeNameHoldsOnlyWhileTheNameIsUnchanged)
{
    const auto pic = load_psd_bytes(one_layer_file("Caf\x8e", unicode_block("Café")));
    Layer* layer = pic->layer_at(0);
    PicLayerOps ops(pic.get());
    auto saved = [&] {
        std::vector<std::string> names;
        for (const RecordInfo& r : layer_records(psd_bytes(*pic)))
            names.push_back(r.unicode);
        return names;
    };
    ops.set_name(layer, cp932("カフェ"));
    EXPECT_EQ(saved(), std::vector<std::string>{"カフェ"});
    pic->undo();
    EXPECT_EQ(saved(), std::vector<std::string>{"Café"});
    pic->redo();
    EXPECT_EQ(saved(), std::vector<std::string>{"カフェ"});
    pic->undo();
    ops.set_name(layer, "Caf?");   // the same name again: nothing changed
    EXPECT_EQ(saved(), std::vector<std::string>{"Café"});
    ops.duplicate_layer(layer);
    layer->set_color_mode(COLOR_MODE_1BIT | 9 << 8);
    EXPECT_EQ(saved(), (std::vector<std::string>{"Café[1bit][#9,0,0]", "Caf? のコピー"}));
}

TEST(PsdNames, TagsAreParsed)
{
    struct Case {
        const char* stored;
        const char* name;
        int mode;
        bool has_color;
        int r, g, b;
    };
    const Case cases[] = {
        {"ink[1bit][#10,20,30]", "ink", COLOR_MODE_1BIT, true, 10, 20, 30},
        {"x[#1, 2,3]", "x[#1, 2,3]", COLOR_MODE_FULL, true, 1, 2, 3},
        {"a[8bit]", "a", COLOR_MODE_8BIT, false, 0, 0, 0},
        {"a[8bit][1bit]", "a[8bit]", COLOR_MODE_1BIT, false, 0, 0, 0},
        {"bad[#12,x]", "bad[#12,x]", COLOR_MODE_FULL, false, 0, 0, 0},
        {"bad[#]", "bad[#]", COLOR_MODE_FULL, false, 0, 0, 0},
        {"huge[#99999999999,1,1]", "huge[#99999999999,1,1]", COLOR_MODE_FULL, false, 0, 0, 0},
        {"wrap[#256,257,1]", "wrap[#256,257,1]", COLOR_MODE_FULL, true, 0, 1, 1},
        {"t[#1,2,3][1bit][#4,5,6]", "t[#1,2,3]", COLOR_MODE_1BIT, true, 4, 5, 6},
        {"[#", "[#", COLOR_MODE_FULL, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const PsdNameTags tags = parse_psd_layer_name(c.stored);
        EXPECT_EQ(tags.name, c.name) << c.stored;
        EXPECT_EQ(tags.mode, c.mode) << c.stored;
        EXPECT_EQ(tags.has_color, c.has_color) << c.stored;
        if (c.has_color) {
            EXPECT_EQ(std::vector<int>(tags.color, tags.color + 3), std::vector<int>({c.r, c.g, c.b})) << c.stored;
        }
    }
}

// A Unicode block as psd-tools and GIMP write it: padded with zeros to a multiple of 4 bytes.
std::string padded_unicode_block(const std::string& utf8)
{
    std::string block = unicode_block(utf8);
    if (block.size() % 4)
        block = "8BIMluni" + be32(int64_t(block.size() - 12 + 2)) + block.substr(12) + std::string(2, '\0');
    return block;
}

// A Unicode block as Krita writes it: the text ends with a U+0000 inside the count.
std::string zero_ended_unicode_block(const std::string& utf8) { return unicode_block(utf8 + std::string(1, '\0')); }

// A file of empty layers with the name fields and blocks given.
std::string named_layers_file(const std::vector<std::pair<std::string, std::string>>& names)
{
    PsdBuilder b;
    for (const auto& [field, extra] : names) {
        PsdLayerSpec layer;
        layer.name = field;
        layer.extra = extra;
        b.layers.push_back(layer);
    }
    b.set_composite({1, 2, 3});
    return b.bytes();
}

// Files of other programs saved untouched: every record's name field and Unicode block come back
// byte for byte, the padding after a block and the zero that ends a text inside its count too, and
// a field without a block gets none.
TEST(PsdNames, UntouchedRecordsKeepTheirNameFieldsAndBlocks)
{
    const std::vector<std::vector<std::pair<std::string, std::string>>> files = {
        {{"Layer 1", padded_unicode_block("Layer 1")}, {"?", padded_unicode_block("塗り")}, {"Caf\x8e", padded_unicode_block("Café")}},
        {{"線画", padded_unicode_block("線画")}, {"Слой 1", padded_unicode_block("Слой 1")}, {"图层", padded_unicode_block("图层")}},
        {{"Layer 1", zero_ended_unicode_block("Layer 1")}, {"?", zero_ended_unicode_block("消し")}},
        {{"塗り", ""}, {"描き", ""}, {"フォルダ", ""}, {"Lớp 1", ""}},
        {{cp932("ﾃｽﾄ１"), ""}, {cp932("線画"), ""}, {cp932("Aﾎｼ"), ""}},
    };
    for (const auto& names : files) {
        const std::string file = named_layers_file(names);
        SCOPED_TRACE(names[0].first);
        EXPECT_EQ(record_name_bytes(psd_bytes(*load_psd_bytes(file))), record_name_bytes(file));
    }
}

// A depth or colour change rewrites a record's Unicode block from the name as the file reads it,
// and the names left untouched beside it read back as before.
TEST(PsdNames, ARetaggedNameKeepsTheFilesReading)
{
    const auto pic = load_psd_bytes(named_layers_file({{"塗り", ""}, {"描き", ""}, {"Café", ""}}));
    ASSERT_EQ(pic->layer_count(), 3);
    pic->layer_at(0)->set_color_mode(COLOR_MODE_8BIT);
    pic->layer_at(2)->set_color_mode(COLOR_MODE_1BIT | 9 << 8);
    const std::string saved = psd_bytes(*pic);
    const std::vector<RecordInfo> records = layer_records(saved);
    EXPECT_EQ(records[0].unicode, "塗り[8bit][#0,0,0]");
    EXPECT_EQ(records[2].unicode, "Café[1bit][#9,0,0]");
    const auto back = load_psd_bytes(saved);
    const std::vector<std::string> expected = {cp932("塗り"), cp932("描き"), "Caf?"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(back->layer_at(i)->name, expected[size_t(i)]) << i;
    EXPECT_EQ(back->layer_at(2)->color_mode, COLOR_MODE_1BIT);
}

// A file of name fields without Unicode blocks, one of them retagged: the retagged one's new
// Unicode block holds the name as written, the records beside it come back byte for byte, and
// every name reads back as the text given for it.
void expect_retagged_name_reads_as_written(const std::vector<std::string>& fields, int retagged, const std::string& block,
                                           const std::vector<std::string>& texts)
{
    SCOPED_TRACE(block);
    std::vector<std::pair<std::string, std::string>> names;
    for (const std::string& field : fields)
        names.push_back({field, ""});
    const std::string file = named_layers_file(names);
    const auto pic = load_psd_bytes(file);
    pic->layer_at(retagged)->set_color_mode(COLOR_MODE_8BIT);
    const std::string saved = psd_bytes(*pic);
    const std::vector<std::string> before = record_name_bytes(file), after = record_name_bytes(saved);
    const auto back = load_psd_bytes(saved);
    for (int i = 0; i < pic->layer_count(); ++i) {
        if (i == retagged)
            EXPECT_EQ(layer_records(saved)[size_t(i)].unicode, block);
        else
            EXPECT_EQ(after[size_t(i)], before[size_t(i)]) << i;
        EXPECT_EQ(back->layer_at(i)->name, kvplatform::utf8_to_cp932_replacing(texts[size_t(i)])) << i;
    }
    EXPECT_EQ(back->layer_at(retagged)->color_mode, COLOR_MODE_8BIT);
}

// ImageMagick's Latin names, Latin-1, Latin Extended-A and the letters of Romanian, Vietnamese and
// Azerbaijani beyond them, and capital words beside short ASCII names, keep their reading when
// retagged.
TEST(PsdNames, ARetaggedLatinNameKeepsItsUtf8Reading)
{
    struct Case {
        std::vector<std::string> fields;
        int retagged;
        const char* block;
    };
    const Case cases[] = {
        {{"Layer 1", "Blæk", "über", "Temp °C"}, 1, "Blæk[8bit][#0,0,0]"},
        {{"Öl"}, 0, "Öl[8bit][#0,0,0]"},
        {{"sketch", "¡Sí!", "Træ"}, 2, "Træ[8bit][#0,0,0]"},
        {{"žena"}, 0, "žena[8bit][#0,0,0]"},
        {{"BG", "ÖL"}, 1, "ÖL[8bit][#0,0,0]"},
        {{"Layer 1", "ŒUVRE", "ırmak"}, 1, "ŒUVRE[8bit][#0,0,0]"},
        {{"Șapte"}, 0, "Șapte[8bit][#0,0,0]"},
        {{"Layer 1", "Mưa"}, 1, "Mưa[8bit][#0,0,0]"},
        {{"BG", "ŽE", "Rəng"}, 1, "ŽE[8bit][#0,0,0]"},
    };
    for (const Case& c : cases)
        expect_retagged_name_reads_as_written(c.fields, c.retagged, c.block, c.fields);
}

// Code page 932 names beside a name only code page 932 holds and a pasted UTF-8 name that reads as
// code page 932 too keep their reading when retagged ("ﾚｲﾔｰ 1" is no "ڲ\u0530 1"), and so does the
// pasted one.
TEST(PsdNames, ARetaggedNameBesideAPastedOneKeepsItsReading)
{
    const std::vector<std::string> texts[] = {{"ﾚｲﾔｰ 1", "背景", "レイヤー 2"}, {"ﾆｯﾄ帽", "線画", "レイヤー 2"}};
    for (const std::vector<std::string>& t : texts) {
        const std::vector<std::string> fields = {cp932(t[0]), cp932(t[1]), t[2]};
        expect_retagged_name_reads_as_written(fields, 0, t[0] + "[8bit][#0,0,0]", t);
        expect_retagged_name_reads_as_written(fields, 2, t[2] + "[8bit][#0,0,0]", t);
    }
}

}  // namespace
