// The named colour list: the line grammar, loading the file, choosing rows through the real
// colour manager and the rows' painting.
#include <QDir>

#include "app/panels/colour/color_fixture.h"
#include "app/panels/colour/color_controls.h"
#include "app/panels/colour/named_color_line.h"
#include "app/panels/colour/named_color_list.h"
#include "platform/cp932.h"

namespace {

// Follows a named colour from a line of text to the front colour. The grammar test feeds single
// lines to the parser; the list tests write a file into the temporary program folder, load it and
// look at the model, the colour manager and the painted rows. Names stay in CP932 inside the
// entries, so the tests convert at the edges. A list has to be loaded after its file is written,
// and controls that are to follow a choice must exist before the row is chosen.
TEST(NamedColorLine, TheGrammar)
{
    // A byte-by-byte search for the mark would stop at this trail byte, so the parser has to step
    // over two-byte characters as a whole.
    const std::string katakana_a = "\x83\x40";  // ァ: its second byte is "@"
    // The first "#" or "@" outside a two-byte character ends the name. After "#" come six
    // hexadecimal digits; after "@" come three decimal numbers with no space before the first.
    // Each number must fit an int and is then cut to 8 bits: 300 gives 300 - 256 = 44, and
    // 2147483647 gives 255, while 99999999999 rejects the line.
    const struct {
        std::string line;
        bool entry;
        std::string name;  // UTF-8
        int r, g, b;
    } cases[] = {
        {"#a0B0c0", true, "", 0xA0, 0xB0, 0xC0},
        {"sky#A0b0C0", true, "sky", 0xA0, 0xB0, 0xC0},
        {"x #123456789", true, "x ", 0x12, 0x34, 0x56},  // after the sixth digit ignored
        {"#12345", false, "", 0, 0, 0},                  // five digits
        {"#12345g", false, "", 0, 0, 0},                 // a digit that is no hexadecimal digit
        {"@1, 2, 3", true, "", 1, 2, 3},
        {"grey@10 20 30 40", true, "grey", 10, 20, 30},
        {"@1 2", false, "", 0, 0, 0},
        {"@ 1 2 3", false, "", 0, 0, 0},
        {"@256 0 300", true, "", 0, 0, 44},  // low 8 bits
        {"@99999999999 0 0", false, "", 0, 0, 0},
        {"big@2147483647 1 1", true, "big", 255, 1, 1},
        {"no colour", false, "", 0, 0, 0},
        {"", false, "", 0, 0, 0},
        {"a" + katakana_a + "b#010203", true, "aァb", 1, 2, 3},  // the trail "@" does not end the name
        {katakana_a + "@4 5 6", true, "ァ", 4, 5, 6},
        {"name\x83", false, "", 0, 0, 0},  // ends in a lead byte
        {"a#b@1 2 3", false, "", 0, 0, 0},  // the first mark decides
    };
    for (const auto& c : cases) {
        named_color_line entry;
        // A marker that shows whether a rejected line wrote to the caller's name.
        entry.name = "untouched";
        const bool parsed = parse_named_color_line(c.line, &entry);
        EXPECT_EQ(parsed, c.entry) << c.line;
        if (!parsed) {
            EXPECT_EQ(entry.name, "untouched");
            continue;
        }
        EXPECT_EQ(kvplatform::cp932_to_utf8(entry.name), c.name) << c.line;
        EXPECT_EQ(entry.r, c.r) << c.line;
        EXPECT_EQ(entry.g, c.g) << c.line;
        EXPECT_EQ(entry.b, c.b) << c.line;
    }
}

// Gives the CP932 bytes of a UTF-8 literal, the encoding in which the list file holds its names.
std::string utf8_name(const char* text) { return kvplatform::utf8_to_cp932(text); }

class NamedColorListTest : public ColorPanelTest {
protected:
    void write_list(const std::string& bytes) { program.write("color_list/col.txt", bytes); }
    static QString name_at(const CNamedColorList& list, int row)
    {
        return list.model->data(list.model->index(row), Qt::DisplayRole).toString();
    }
};

TEST_F(NamedColorListTest, LoadingAppendsTheMatchingLinesInFileOrder)
{
    // Mixes CRLF, LF and a lone CR as line ends. If the lone CR did not end its line, the last
    // entry would be lost as ignored text after blue's third number. The empty line, the one
    // without a mark and the one with too large a number give no row.
    write_list("red#ff0000\r\n\r\nbad line\n@99999999999 0 0\nblue@0 0 255\r" + utf8_name("青緑") + "#00c0c0\n");
    CNamedColorList list;
    // Loading must append after this entry, not replace it: 1 kept and 3 read make the 4 rows
    // below.
    list.model->entries.push_back(new CNamedColor{1, 2, 3, "kept"});
    int resets = 0;
    QObject::connect(list.model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    list.load(named_color_list_path());
    // One reset covers the whole load, however many rows it adds.
    EXPECT_EQ(resets, 1);
    ASSERT_EQ(list.model->rowCount(), 4);
    EXPECT_EQ(name_at(list, 0), "kept");
    EXPECT_EQ(name_at(list, 1), "red");
    EXPECT_EQ(name_at(list, 2), "blue");
    EXPECT_EQ(name_at(list, 3), QString::fromUtf8("青緑"));
    EXPECT_EQ(list.model->entries[3]->g, 0xC0);
    EXPECT_EQ(list.model->rowCount(list.model->index(0)), 0);  // flat
    // Row 9 lies beyond the four rows, so its data must be an invalid variant.
    EXPECT_FALSE(list.model->data(list.model->index(9), Qt::DisplayRole).isValid());
    EXPECT_FALSE(list.model->data(list.model->index(1), Qt::DecorationRole).isValid());
}

TEST_F(NamedColorListTest, AMissingOrUnreadableFileGivesAnEmptyList)
{
    CNamedColorList missing;
    missing.load(named_color_list_path());
    EXPECT_EQ(missing.model->rowCount(), 0);
    // A folder at the file's path exists but cannot be read as a file, which works whatever rights
    // the test runs with.
    QDir().mkpath(QString::fromStdString(program.native("color_list/col.txt")));
    CNamedColorList folder;
    folder.load(named_color_list_path());
    EXPECT_EQ(folder.model->rowCount(), 0);
}

TEST_F(NamedColorListTest, ChoosingARowSetsTheFrontColourAndEveryControlFollows)
{
    write_list("a#102030\nb#405060\n");
    CNamedColorList list;
    list.load(named_color_list_path());
    // The sliders are made before the choice, so their values can change only by being told of the
    // new colour.
    CRSlider red;
    CHSlider hue;
    list.setCurrentIndex(list.model->index(1));
    EXPECT_EQ(colours.get_select_rgb().r, 0x40);
    EXPECT_EQ(colours.get_select_rgb().b, 0x60);
    EXPECT_EQ(red.value, 0x40);
    EXPECT_EQ(hue.value, paint::rgb_to_hsv(paint::Rgb{0x40, 0x50, 0x60}).hue);
    // The row already current changes nothing.
    colours.set_select_rgb(paint::Rgb{7, 7, 7});
    // Qt signals a change of the current index only when the index differs, so the colour set in
    // between stays.
    list.setCurrentIndex(list.model->index(1));
    EXPECT_EQ(colours.get_select_rgb().r, 7);
    list.setCurrentIndex(list.model->index(0));
    EXPECT_EQ(colours.get_select_rgb().r, 0x10);
}

TEST_F(NamedColorListTest, RowsShowTheSquareTheNameAndTheSelection)
{
    write_list("a#ff0000\nb#00ff00\n");
    CNamedColorList list;
    list.load(named_color_list_path());
    list.resize(200, 100);
    list.show();
    list.setCurrentIndex(list.model->index(1));
    EXPECT_EQ(list.sizeHintForRow(0), 20);
    const QRect second = list.visualRect(list.model->index(1));
    EXPECT_EQ(second.height(), 20);
    // visualRect gives viewport coordinates, so the viewport is grabbed rather than the whole
    // list, whose frame would shift the pixels.
    const QImage image = list.viewport()->grab().toImage();
    EXPECT_EQ(image.pixel(second.left() + 5, second.top() + 10) & 0xFFFFFF, 0x00FF00u);
    // The selection colour shows at the row's left edge, outside the square, and at x 150, right
    // of the square.
    EXPECT_EQ(image.pixel(second.left(), second.top() + 10) & 0xFFFFFF, 0xC8C8FFu);   // selected
    EXPECT_EQ(image.pixel(second.left() + 150, second.top() + 2) & 0xFFFFFF, 0xC8C8FFu);
    const QRect first = list.visualRect(list.model->index(0));
    EXPECT_EQ(image.pixel(first.left() + 1, first.top() + 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_NE(image.pixel(first.left() + 150, first.top() + 2) & 0xFFFFFF, 0xC8C8FFu);
    // The GUI scale sets the rows' height and the text size.
    list.on_gui_scale(150);
    EXPECT_EQ(list.delegate->row_height, 30);
    EXPECT_EQ(list.font().pixelSize(), 18);
    // The second row starts at 30 at once, so the view has laid its rows out again and not just
    // stored the new height.
    EXPECT_EQ(list.visualRect(list.model->index(1)).top(), 30);
}

}  // namespace
