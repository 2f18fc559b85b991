// Which reading the name fields of a file without Unicode blocks are given: everyday layer names
// in code page 932 and in UTF-8 (as ImageMagick writes them) read as they were written, in files
// of several names and alone, and the fields of one file are read one way.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "paint/formats/everyday_names.h"
#include "paint/formats/psd_files.h"
#include "paint/formats/psd_name_reading.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "platform/cp932.h"

#include <QString>

using namespace paint;

namespace {

std::string to_cp932(const std::string& utf8) { return kvplatform::utf8_to_cp932(utf8); }


// The names shown for a file of name fields without Unicode blocks, bottom layer first.
std::vector<std::string> shown_names(const std::vector<std::string>& fields)
{
    PsdBuilder b;
    for (const std::string& field : fields) {
        PsdLayerSpec layer;
        layer.name = field;
        b.layers.push_back(layer);
    }
    b.set_composite({1, 2, 3});
    const auto pic = load_psd_bytes(b.bytes());
    std::vector<std::string> out;
    for (int i = 0; i < pic->layer_count(); ++i)
        out.push_back(pic->layer_at(i)->name);
    return out;
}

// The name a field of a program writing code page 932 or UTF-8 stands for.
std::string meant(const std::string& field, bool utf8) { return utf8 ? kvplatform::utf8_to_cp932_replacing(field) : field; }

// The names of the table misread in files of `size` names of one language, written by a program
// of each encoding; the names without a code page 932 form only in UTF-8. The Azerbaijani "Əl" is
// byte for byte the half-width katakana and kanji "ﾆ粛", which it reads as beside ASCII names only.
std::vector<std::string> misread_in_files_of(size_t size)
{
    std::vector<std::string> misread;
    for (const std::vector<std::string>& language : kEverydayNames)
        for (const bool utf8 : {false, true}) {
            std::vector<std::string> fields;
            for (const std::string& name : language)
                if (utf8 || to_cp932(name) != name || kvplatform::is_ascii(name))
                    fields.push_back(utf8 ? name : to_cp932(name));
            for (size_t first = 0; first < fields.size(); first += size) {
                const std::vector<std::string> file(fields.begin() + first, fields.begin() + std::min(first + size, fields.size()));
                const std::vector<std::string> shown = shown_names(file);
                const bool one_non_ascii = std::count_if(file.begin(), file.end(), [](const std::string& f) {
                    return !kvplatform::is_ascii(f);
                }) == 1;
                for (size_t i = 0; i < file.size(); ++i)
                    if (shown[i] != meant(file[i], utf8) && !(one_non_ascii && file[i] == "Əl"))
                        misread.push_back((utf8 ? "UTF-8 " : "932 ") + kvplatform::cp932_to_utf8(meant(file[i], utf8)));
            }
        }
    return misread;
}

// The first names of a list, for a message.
std::string listed(const std::vector<std::string>& names)
{
    std::string out;
    for (size_t i = 0; i < names.size() && i < 20; ++i)
        out += names[i] + "; ";
    return out;
}

TEST(PsdNameReading, EverydayNamesReadAsWrittenInFilesOfSeveralNames)
{
    for (size_t size = 1; size <= 8; ++size) {
        const std::vector<std::string> misread = misread_in_files_of(size);
        EXPECT_TRUE(misread.empty()) << size << " names a file: " << misread.size() << " misread: " << listed(misread);
    }
    EXPECT_EQ(to_cp932("ﾆ粛"), std::string("Əl"));
}

// Names that were misread alone: UTF-8 names read as code page 932 and the reverse.
TEST(PsdNameReading, NamesThatWereMisreadAloneReadAsWritten)
{
    for (const char* name : {"塗り", "描き", "消し", "обводка", "блик", "вода", "Ωμέγα", "Я", "€", "Lớp 1", "é", "è", "ü",
                             "ñ", "ö", "ç", "ä"})
        EXPECT_EQ(shown_names({name}), std::vector<std::string>{meant(name, true)}) << name;
    for (const char* name : {"ﾃｽﾄ１", "Aﾎｼ", "Aﾃｦ", "ﾒｲﾝ線画", "髪ﾊｲﾗｲﾄ", "Aﾊﾟｰﾂ", "ﾊﾟｰﾂA"})
        EXPECT_EQ(shown_names({to_cp932(name)}), std::vector<std::string>{to_cp932(name)}) << name;
}

// Latin names as ImageMagick writes them, UTF-8 without a Unicode block, whose code page 932
// reading is half-width katakana inside or before a Latin word ("Blﾃｦk", "ﾃｼber", "ﾅｾena") or
// beside a kanji ("ﾃ僕", "ﾅ旦VRE"): each, Latin-1 or Latin Extended-A, reads as written alone and
// in files of 2 to 8 names, the others ASCII words. Names that read both ways about as well alone ("ﾃｦ" is "æ") read as written beside ASCII
// words, which tell a writer of Latin words; code page 932 names beside them stay code page 932,
// and tags are no words.
TEST(PsdNameReading, LatinUtf8NamesReadAsWrittenAloneAndBesideAsciiNames)
{
    const std::vector<std::string>& ascii = kLowerCaseAsciiNames;
    struct Group {
        std::vector<std::string> names;
        bool utf8;
        size_t smallest;
    };
    const Group groups[] = {
        {kLatinUtf8Names, true, 1},
        {{"æ", "Aæ"}, true, 2},
        {{to_cp932("ﾃｽﾄ１"), to_cp932("Aﾎｼ"), to_cp932("ﾎｼ")}, false, 1},
    };
    std::vector<std::string> misread;
    for (const Group& g : groups)
        for (size_t n = 0; n < g.names.size(); ++n)
            for (size_t size = g.smallest; size <= 8; ++size) {
                std::vector<std::string> file(ascii.begin(), ascii.begin() + long(size - 1));
                file.insert(file.begin() + long(n % size), g.names[n]);
                std::vector<std::string> expected;
                for (const std::string& field : file)
                    expected.push_back(meant(field, g.utf8));
                if (shown_names(file) != expected)
                    misread.push_back(kvplatform::cp932_to_utf8(meant(g.names[n], g.utf8)) + " in " + std::to_string(size));
            }
    EXPECT_TRUE(misread.empty()) << misread.size() << ": " << listed(misread);
    // The depth tags of the program's names are no words.
    const std::vector<std::string> tagged = {to_cp932("Aﾃｦ"), "A[8bit][#0,0,0]", "B[1bit][#1,2,3]"};
    EXPECT_EQ(shown_names(tagged), (std::vector<std::string>{to_cp932("Aﾃｦ"), "A", "B"}));
}

// Capital words of accented letters beside short capital ASCII names ("ÖL" beside "BG") read as
// written in files of 2 to 8 names, beside lower-case ASCII names too; capital words of two Latin
// Extended-A letters ("ŽE", "ŰR", whose bytes are also two half-width katakana) beside the capital
// ones. Alone, a capital word of two letters is as much a half-width katakana and a kanji ("ﾃ豊")
// and stays code page 932.
TEST(PsdNameReading, CapitalWordsBesideShortAsciiNamesReadAsWritten)
{
    struct Group {
        const std::vector<std::string>& words;
        const std::vector<std::string>& ascii;
    };
    std::vector<std::string> misread;
    for (const Group& g : {Group{kCapitalWords, kCapitalAsciiNames}, Group{kCapitalWords, kLowerCaseAsciiNames},
                           Group{kTwoLetterCapitalWords, kCapitalAsciiNames}})
        for (size_t n = 0; n < g.words.size(); ++n)
            for (size_t size = 2; size <= 8; ++size) {
                std::vector<std::string> file(g.ascii.begin(), g.ascii.begin() + long(size - 1));
                file.insert(file.begin() + long(n % size), g.words[n]);
                std::vector<std::string> expected;
                for (const std::string& field : file)
                    expected.push_back(meant(field, true));
                if (shown_names(file) != expected)
                    misread.push_back(g.words[n] + " beside " + g.ascii[0] + " in " + std::to_string(size));
            }
    EXPECT_TRUE(misread.empty()) << misread.size() << ": " << listed(misread);
    EXPECT_EQ(shown_names({"ÖL"}), std::vector<std::string>{"ÖL"});
}

// Everyday code page 932 names beside ASCII names, lower-case words or short capitals, in files
// of 1 to 8 names, stay code page 932; but "Aﾃｦ", which is also "Aæ" in UTF-8 and reads so beside
// Latin words.
TEST(PsdNameReading, EverydayCodePage932NamesBesideAsciiNamesStayCodePage932)
{
    const std::vector<std::vector<std::string>> besides = {kLowerCaseAsciiNames, kCapitalAsciiNames};
    std::vector<std::string> misread;
    size_t files = 0;
    for (const std::vector<std::string>& language : kEverydayNames)
        for (const std::string& name : language) {
            const std::string field = to_cp932(name);
            if (field == name || name == "Aﾃｦ")
                continue;
            for (const std::vector<std::string>& ascii : besides)
                for (size_t size = 1; size <= 8; ++size) {
                    std::vector<std::string> file(ascii.begin(), ascii.begin() + long(size - 1));
                    file.insert(file.begin() + long(files++ % size), field);
                    if (shown_names(file) != file)
                        misread.push_back(name + " beside " + ascii[0] + " in " + std::to_string(size));
                }
        }
    EXPECT_TRUE(misread.empty()) << misread.size() << " of " << files << ": " << listed(misread);
}

// A field that only code page 932 holds (half-width katakana no UTF-8 text is, nor one cut inside
// its last character) settles its file: a half-width katakana and a kanji that read as a Latin
// word in UTF-8 ("ﾃ僕" is "Öl") stay code page 932 beside it and ASCII words.
TEST(PsdNameReading, AFieldOnlyCodePage932HoldsKeepsTheFilesNamesInIt)
{
    std::vector<std::string> misread;
    size_t files = 0;
    for (const char* proof : {"ｱﾀﾘ", "ﾃｨｰ"})
        for_each_kana_kanji_file("\xC3\xC4\xC5", proof, [&](const std::vector<std::string>& file) {
            ++files;
            if (shown_names(file) != file)
                misread.push_back(kvplatform::cp932_to_utf8(file[0]) + " beside " + proof);
        });
    EXPECT_GT(files, 10000u);
    EXPECT_TRUE(misread.empty()) << misread.size() << " of " << files << ": " << listed(misread);
}

// Such a field keeps its file code page 932 beside two "ﾃ" and kanji names that lean to UTF-8 each
// ("ﾃ僕" is "Öl") and beside a pasted name only UTF-8 holds: the names that read both ways there,
// every two half-width katakana that are UTF-8 too ("ﾂｷ" is "·"), are not read as if alone.
TEST(PsdNameReading, AFieldOnlyCodePage932HoldsOutweighsNamesThatOnlyLeanToUtf8)
{
    const std::string proof = to_cp932("ｱﾀﾘ");
    std::vector<std::string> words;   // "ﾃ" and a first level kanji whose second byte is a letter
    for (unsigned code = 0x889F; code <= 0x9872; ++code)
        if (code >> 8 <= 0xBF && (code & 0xFF) >= 'a' && (code & 0xFF) <= 'z')
            words.push_back({'\xC3', char(code >> 8), char(code & 0xFF)});
    std::vector<std::string> misread;
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        const std::vector<std::string> file = {words[i], words[i + 1], proof};
        if (shown_names(file) != file)
            misread.push_back(kvplatform::cp932_to_utf8(words[i] + " " + words[i + 1]));
    }
    for (int first = 0xC2; first <= 0xDF; ++first)
        for (int second = 0xA1; second <= 0xBF; ++second) {
            const std::string both{char(first), char(second)};
            if (shown_names({both, to_cp932("背景"), "Cień"}) != std::vector<std::string>{both, to_cp932("背景"), "Cie?"})
                misread.push_back(kvplatform::cp932_to_utf8(both) + " beside Cień");
        }
    EXPECT_GT(words.size(), 300u);
    EXPECT_TRUE(misread.empty()) << misread.size() << ": " << listed(misread);
}

// Half-width katakana names starting "ﾆｯ", "ﾆｰ" or "ﾆ｡", the bytes of the Vietnamese "Ư", "ư" and
// "ơ" in UTF-8, followed by what is no Vietnamese ("ﾆｯﾄ色" is "ƯĐF"), stay code page 932 alone and
// beside each ASCII name, and a depth change writes them so into the new Unicode block.
TEST(PsdNameReading, KatakanaStartingWithAVietnameseLetterInUtf8StaysCodePage932)
{
    std::vector<std::string> misread;
    for (const char* name : {"ﾆｯﾄ色", "ﾆｯﾄ１", "ﾆｯﾄ２", "ﾆｯﾄ影", "ﾆｰﾄ影", "ﾆ｡ﾃ佑", "ﾆｯﾃ１"}) {
        const std::string field = to_cp932(name);
        std::vector<std::vector<std::string>> files = {{field}};
        for (const std::vector<std::string>* ascii : {&kLowerCaseAsciiNames, &kCapitalAsciiNames})
            for (const std::string& a : *ascii)
                files.insert(files.end(), {{field, a}, {a, field}});
        for (const std::vector<std::string>& file : files)
            if (shown_names(file) != file)
                misread.push_back(std::string(name) + " in " + std::to_string(file.size()));
    }
    EXPECT_TRUE(misread.empty()) << misread.size() << ": " << listed(misread);
    PsdBuilder b;
    for (const char* name : {"ﾆｯﾄ色", "Layer 1"}) {
        PsdLayerSpec layer;
        layer.name = to_cp932(name);
        b.layers.push_back(layer);
    }
    b.set_composite({1, 2, 3});
    const auto pic = load_psd_bytes(b.bytes());
    pic->layer_at(0)->set_color_mode(COLOR_MODE_8BIT);
    EXPECT_EQ(load_psd_bytes(psd_bytes(*pic))->layer_at(0)->name, to_cp932("ﾆｯﾄ色"));
}

// A field well formed one way only does not decide alone for a file whose other fields read
// sensibly only the other way: a UTF-8 name cut inside its last character, a UTF-8 name pasted
// among code page 932 ones, even names only code page 932 holds. The field itself is read the one
// way it can be.
TEST(PsdNameReading, OneFieldValidOneWayDoesNotOverruleTheOthers)
{
    const std::string cut_japanese = std::string("レイヤー").substr(0, 11);   // cp932 only
    struct Case {
        const char* what;
        std::vector<std::string> fields;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"a cut name among Japanese UTF-8 names", {"線画", "塗り", cut_japanese}, {to_cp932("線画"), to_cp932("塗り"), cut_japanese}},
        {"a cut name among Latin UTF-8 names", {"Blæk", "über", "Sk\xC3"}, {"Bl?k", "?ber", "Sk\xC3"}},
        {"a cut Latin name beside a Latin UTF-8 name", {"Lumi\xC3", "Blæk"}, {"Lumi\xC3", "Bl?k"}},
        {"a UTF-8 name pasted among code page 932 names",
         {to_cp932("ﾃｽﾄ１"), to_cp932("Aﾎｼ"), "フォルダ"},
         {to_cp932("ﾃｽﾄ１"), to_cp932("Aﾎｼ"), to_cp932("フォルダ")}},
        {"a UTF-8 name that only UTF-8 explains among names only code page 932 holds",
         {to_cp932("塗り"), to_cp932("線画"), "レイヤー"},
         {to_cp932("塗り"), to_cp932("線画"), to_cp932("レイヤー")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown_names(c.fields), c.shown) << c.what;
}

// A name pasted from a program writing UTF-8 among code page 932 names, whose bytes read as code
// page 932 too ("レイヤー 2"), reads as written beside a name only code page 932 holds, and does not
// outvote the names beside it however far it leans: every two half-width katakana that read both
// ways, alone and before " 1" ("ﾚｲﾔｰ 1" is no "ڲ\u0530 1"), and "ﾆｯﾄ" before each first level
// kanji ("ﾆｯﾄ帽" is no "ƯĖX") read as written beside it and "背景" or "線画"; so do several, and a
// reading with an unassigned code point is no text even where no name only code page 932 holds.
TEST(PsdNameReading, APastedNameDoesNotOutvoteTheNamesBesideIt)
{
    const std::string pasted = "レイヤー 2";
    std::vector<std::string> users = {to_cp932("ﾚｲﾔｰ 1"), to_cp932("ﾆｯﾄ帽")};
    for (int first = 0xA1; first <= 0xDF; ++first)
        for (int second = 0xA1; second <= 0xDF; ++second)
            for (const char* tail : {"", " 1"})
                users.push_back(std::string{char(first), char(second)} + tail);
    for (unsigned code = 0x889F; code <= 0x9872; ++code)
        users.push_back(to_cp932("ﾆｯﾄ") + std::string{char(code >> 8), char(code & 0xFF)});
    std::vector<std::string> misread;
    size_t files = 0;
    for (const std::string& user : users) {
        if (!kvplatform::is_valid_utf8(user) || kvplatform::cp932_to_utf8(user) == user)
            continue;
        const std::vector<std::string> file = {user, to_cp932(files++ % 2 ? "背景" : "線画"), pasted};
        if (shown_names(file) != std::vector<std::string>{file[0], file[1], to_cp932(pasted)})
            misread.push_back(kvplatform::cp932_to_utf8(user));
    }
    EXPECT_GT(files, 1000u);
    EXPECT_TRUE(misread.empty()) << misread.size() << " of " << files << ": " << listed(misread);
    struct Case {
        const char* what;
        std::vector<std::string> fields;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"several names beside one pasted",
         {to_cp932("ﾚｲﾔｰ 1"), to_cp932("ﾆｯﾄ帽"), to_cp932("ﾃｽ"), to_cp932("背景"), pasted},
         {to_cp932("ﾚｲﾔｰ 1"), to_cp932("ﾆｯﾄ帽"), to_cp932("ﾃｽ"), to_cp932("背景"), to_cp932(pasted)}},
        {"no text beside the pasted name alone", {to_cp932("ﾚｲﾔｰ 1"), pasted}, {to_cp932("ﾚｲﾔｰ 1"), to_cp932(pasted)}},
        {"beside a name only code page 932 holds that may be a cut one",
         {to_cp932("ﾆ述"), "余白", to_cp932("ﾄｰﾝ")},
         {to_cp932("ﾆ述"), to_cp932("余白"), to_cp932("ﾄｰﾝ")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown_names(c.fields), c.shown) << c.what;
}

// A name typed in Vietnamese with each tone a combining mark after its whole letter reads as
// written alone, beside a name written whole ("Ổ") and among other such names.
TEST(PsdNameReading, VietnameseTonesTypedAfterTheirLettersReadAsWritten)
{
    std::vector<std::string> names = {"Được", "Lưỡi"};
    for (const std::string& name : kEverydayNames[7])
        if (tones_typed_apart(name) != name)
            names.push_back(name);
    std::vector<std::string> misread;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string apart = tones_typed_apart(names[i]), next = tones_typed_apart(names[(i + 1) % names.size()]);
        for (const std::vector<std::string>& file : std::vector<std::vector<std::string>>{
                 {apart}, {apart, "Ổ"}, {apart, "Bầu trời", "Ổ"}, {apart, next}}) {
            std::vector<std::string> expected;
            for (const std::string& field : file)
                expected.push_back(meant(field, true));
            if (shown_names(file) != expected)
                misread.push_back(names[i] + " in " + std::to_string(file.size()));
        }
    }
    EXPECT_GT(names.size(), 40u);
    EXPECT_EQ(tones_typed_apart("Được"), "Đ\u01B0\u01A1\u0323c");
    EXPECT_TRUE(misread.empty()) << misread.size() << ": " << listed(misread);
}

// Two names of a half-width katakana and a first level kanji, each the bytes of a short Latin word
// too ("ﾆ柔" is "Ə_", "ﾃ派" "Ôh", "ﾈ浪" "ȘQ"), beside "Layer 1" and "Layer 2", stay code page 932.
TEST(PsdNameReading, TwoKatakanaAndKanjiNamesBesideLayerNamesStayCodePage932)
{
    const std::vector<std::pair<const char*, const char*>> pairs = {
        {"ﾃ桑", "ﾈ浪"}, {"ﾈ鷲", "ﾅ影"}, {"ﾅ点", "ﾆ醜"}, {"ﾆ縮", "ﾃ臭"}, {"ﾆ柔", "ﾃ派"},
        {"ﾈ麓", "ﾅ康"}, {"ﾄ子", "ﾈ朗"}, {"ﾃ瑛", "ﾆ淳"}, {"ﾅ卜", "ﾆ秀"}, {"ﾄ盃", "ﾆ渋"},
    };
    for (const auto& [a, b] : pairs) {
        const std::vector<std::string> file = {to_cp932(a), "Layer 1", to_cp932(b), "Layer 2"};
        EXPECT_EQ(shown_names(file), file) << a << " " << b;
    }
}

// Every first level kanji (those people write) and one half-width katakana or mark, either way
// round, alone in a file, is code page 932, but "ﾃ" before a kanji whose second byte is a
// lower-case letter: that is also an accented capital starting a word in UTF-8 ("ﾃ僕" is "Öl"),
// and the short word wins. "ﾆ" to "ﾉ" before a kanji, a letter beyond Latin Extended-A and an
// ASCII character in UTF-8 ("ﾆ粛" is "Əl", "ﾈ和" "Șa"), stay code page 932 beside ASCII names of
// words too.
TEST(PsdNameReading, KanjiBesideOneHalfWidthKatakanaStaysCodePage932)
{
    std::vector<std::string> misread, capitalised;
    size_t names = 0;
    for (unsigned code = 0x889F; code <= 0x9872; ++code) {
        const std::string k{char(code >> 8), char(code & 0xFF)};
        if (kvplatform::cp932_to_utf8(k) == k)
            continue;
        for (int kana = 0xA6; kana <= 0xDF; ++kana)
            for (const std::string& name : {k + char(kana), char(kana) + k}) {
                ++names;
                if (!kvplatform::is_valid_utf8(name))
                    continue;
                if (kana >= 0xC6 && kana <= 0xC9 && name[0] == char(kana))
                    for (const char* ascii : {"Layer 1", "BG"})
                        if (shown_names({name, ascii}) != std::vector<std::string>{name, ascii})
                            misread.push_back(kvplatform::cp932_to_utf8(name) + " beside " + ascii);
                if (shown_names({name}) == std::vector<std::string>{name})
                    continue;
                const bool word = kana == 0xC3 && name[0] == char(kana) && name[2] >= 'a' && name[2] <= 'z';
                (word ? capitalised : misread).push_back(kvplatform::cp932_to_utf8(name) + " " + name);
            }
    }
    EXPECT_EQ(names, 2965u * 58u * 2u);
    EXPECT_TRUE(misread.empty()) << misread.size() << ": " << listed(misread);
    EXPECT_LT(capitalised.size(), 26u * 8u) << listed(capitalised);
}

// Every kanji of JIS X 0208 followed by any kana, a mark used with kana, or a printable ASCII
// character, alone in a file, reads more ordinary as code page 932 than as UTF-8 wherever it is
// both, but for a second level kanji and a katakana whose UTF-8 reading is one character and an
// ASCII one ("邃ア" is "℃A"): fewer than 1 % of the pairs.
TEST(PsdNameReading, NoKanjiAndKanaPairIsTakenForUtf8)
{
    std::vector<std::string> seconds;
    for (unsigned code = 0x829F; code <= 0x8396; ++code)
        if (code <= 0x82F1 || code >= 0x8340)
            seconds.push_back({char(code >> 8), char(code & 0xFF)});
    for (const char* mark : {"々", "ー", "、", "。", "・", "ヽ", "ヾ", "ゝ", "ゞ", "〆"})
        seconds.push_back(to_cp932(mark));
    for (char c = ' '; c <= '~'; ++c)
        seconds.push_back(std::string(1, c));
    std::vector<std::string> misread;
    size_t pairs = 0;
    for (unsigned code = 0x889F; code <= 0xEAA4; ++code) {
        const std::string k{char(code >> 8), char(code & 0xFF)};
        if (!kvplatform::is_cp932_lead_byte(uint8_t(code >> 8)) || kvplatform::cp932_to_utf8(k) == k)
            continue;
        for (const std::string& s : seconds) {
            const std::string field = k + s;
            ++pairs;
            if (kvplatform::cp932_to_utf8(field) != field && kvplatform::is_valid_utf8(field) &&
                utf8_reading_cost(field) <= cp932_reading_cost(field))
                misread.push_back(kvplatform::cp932_to_utf8(field));
        }
    }
    EXPECT_EQ(pairs, 6355u * 275u);
    EXPECT_LT(misread.size() * 100, pairs) << misread.size() << ": " << listed(misread);
}

// The fields of one file are read one way: a field well formed one way only, or a field beside
// a Unicode block that shows how its writer writes, decides for the fields that read both ways,
// where they could be of its writer: a UTF-8 name in Greek tells that "ﾎｼ" is a Greek "μ", a UTF-8
// name in kana tells nothing of it.
TEST(PsdNameReading, AFilesFieldsAreReadOneWay)
{
    const std::string both = to_cp932("ﾎｼ");   // "μ" in UTF-8
    EXPECT_EQ(shown_names({both, "Ωμέγα"}), (std::vector<std::string>{to_cp932("μ"), kvplatform::utf8_to_cp932_replacing("Ωμέγα")}));
    EXPECT_EQ(shown_names({both, "フォルダ"}), (std::vector<std::string>{both, to_cp932("フォルダ")}));
    EXPECT_EQ(shown_names({both, to_cp932("表示")}), (std::vector<std::string>{both, to_cp932("表示")}));
    const std::u16string utf8_block = u"Ωμ", cp932_block = u"ﾎｼ";
    const std::string greek = "Ωμ";
    EXPECT_TRUE(name_fields_are_utf8({{&both, nullptr}, {&greek, &utf8_block}}));
    EXPECT_FALSE(name_fields_are_utf8({{&greek, nullptr}, {&both, &cp932_block}}));
}

// Every kanji of JIS X 0208 followed by a hiragana, in UTF-8, reads more ordinary as UTF-8 than
// as code page 932 wherever it is both (about half of them).
TEST(PsdNameReading, Utf8KanjiAndHiraganaPairsReadAsUtf8)
{
    size_t both = 0;
    std::vector<std::string> misread;
    for (unsigned code = 0x889F; code <= 0xEAA4; ++code) {
        const std::string k{char(code >> 8), char(code & 0xFF)};
        if (!kvplatform::is_cp932_lead_byte(uint8_t(code >> 8)) || kvplatform::cp932_to_utf8(k) == k)
            continue;
        for (unsigned h = 0x829F; h <= 0x82F1; ++h) {
            const std::string field = kvplatform::cp932_to_utf8(k + std::string{char(h >> 8), char(h & 0xFF)});
            bool cp932 = false;
            kvplatform::cp932_to_utf8_replacing(field, &cp932);
            both += cp932;
            if (cp932 && utf8_reading_cost(field) >= cp932_reading_cost(field))
                misread.push_back(field);
        }
    }
    EXPECT_GT(both, 250000u);
    EXPECT_TRUE(misread.empty()) << misread.size() << ": " << listed(misread);
}

// A name written one way, by a program of code page 932 (the user's) or of UTF-8 (pasted, or the
// file's own).
struct Written {
    std::string text;   // UTF-8
    bool utf8;
};

std::vector<std::string> fields_of(const std::vector<Written>& names)
{
    std::vector<std::string> out;
    for (const Written& n : names)
        out.push_back(n.utf8 ? n.text : to_cp932(n.text));
    return out;
}

std::vector<std::string> meant_names(const std::vector<Written>& names)
{
    std::vector<std::string> out;
    for (const Written& n : names)
        out.push_back(kvplatform::utf8_to_cp932_replacing(n.text));
    return out;
}

// A name that reads plainly one way is read that way whatever stands beside it, and the names that
// read both ways about as well follow the names of their file that read plainly: short words with
// a letter beyond Latin Extended-A in UTF-8 files, the user's short katakana names beside a pasted
// name, pasted names beside a name only code page 932 holds, Vietnamese decomposed.
TEST(PsdNameReading, NamesThatReadPlainlyOneWayReadSoWhateverStandsBeside)
{
    const std::string torn = tones_typed_apart("Tóc mái"), cloud = tones_typed_apart("Đám mây");
    struct Case {
        const char* what;
        std::vector<Written> names;
    };
    const std::vector<Case> cases = {
        {"short Azerbaijani words after a long one", {{"Kölgə", true}, {"Əl 2", true}, {"Əl 3", true}}},
        {"short Azerbaijani words beside words only UTF-8 holds", {{"Əl sol", true}, {"Əl sağ", true}, {"Əl 2", true}}},
        {"short Azerbaijani words beside an ASCII name", {{"Eskiz", true}, {"Əl 1", true}, {"Əl 2", true}, {"Göz", true}}},
        {"two-letter Vietnamese words beside a longer one", {{"Bóng", true}, {"Ưa", true}, {"Ưu", true}}},
        {"a two-letter Vietnamese word alone", {{"Ưa", true}}},
        {"a two-letter Vietnamese word beside an ASCII name", {{"Ưu", true}, {"Layer 1", true}}},
        {"a two-letter Vietnamese word in lower case", {{"ưa", true}, {"sketch", true}}},
        {"katakana beside a pasted name, tones typed apart", {{"ﾆｸ", false}, {torn, true}}},
        {"katakana beside another pasted name", {{"ﾌｸ", false}, {cloud, true}}},
        {"katakana and a kanji beside a pasted name", {{"ﾅｲﾌ色", false}, {torn, true}}},
        {"katakana after a Vietnamese letter's bytes beside a pasted name", {{"ﾆｯﾄ色", false}, {cloud, true}}},
        {"katakana beside a pasted Azerbaijani name", {{"ﾕｷ", false}, {"Qələm", true}}},
        {"other katakana beside it", {{"ﾍｱ", false}, {"Qələm", true}}},
        {"Vietnamese decomposed, the horn a mark", {{decomposed("Lửa"), true}}},
        {"Vietnamese decomposed, the horn on both vowels", {{decomposed("Sương"), true}}},
        {"Vietnamese decomposed beside ASCII names", {{decomposed("Ướt"), true}, {"Layer 1", true}, {"BG", true}}},
        {"Vietnamese decomposed in a file of its own", {{decomposed("Lớp mới"), true}, {decomposed("Bầu trời"), true}}},
        {"Vietnamese decomposed beside the user's names", {{decomposed("Nước"), true}, {"ﾎｼ", false}, {"背景", false}}},
        {"a pasted Polish word beside a proof", {{"Łuk", true}, {"背景", false}, {"ﾚｲﾔｰ 1", false}}},
        {"a pasted Czech word beside a proof", {{"Čára", true}, {"ｼｬﾄﾞｳ２", false}}},
        {"a pasted Turkish word beside a proof", {{"Gölge", true}, {"線画", false}, {"ﾎｼ", false}}},
        {"a pasted French word beside a proof", {{"Ébauche", true}, {"ｱﾀﾘ", false}}},
        {"two pasted names beside a proof", {{"スクリーン", true}, {"ｼｬﾄﾞｳ２", false}, {"Gölge", true}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown_names(fields_of(c.names)), meant_names(c.names)) << c.what;
}

// What one rule still lost: a capital two-letter word charged twice for its rare start, one strong
// lean outvoted by two weak ones, the user's names following names pasted beside them, a reading
// of one punctuation mark alone preferred to two kana, pinyin tone letters charged as rare ones.
TEST(PsdNameReading, NamesTheRuleLostReadAsWritten)
{
    const std::string rain = decomposed("Mưa"), river = decomposed("Sông"), fire = decomposed("Lửa");
    struct Case {
        const char* what;
        std::vector<Written> names;
    };
    const std::vector<Case> cases = {
        {"a capital Romanian word beside a longer one", {{"Umbră", true}, {"ȘI", true}, {"Layer 1", true}}},
        {"a capital Azerbaijani word beside a longer one", {{"Kölgə", true}, {"ƏN", true}}},
        {"a long Czech word beside two short ones", {{"Pozadí", true}, {"Řa", true}, {"Ďo", true}}},
        {"a long Turkish word beside two short Azerbaijani ones", {{"Sarı", true}, {"Əl 1", true}, {"Əl 2", true}}},
        {"the moon beside pasted Vietnamese, decomposed", {{"ﾂｷ", false}, {rain, true}, {river, true}}},
        {"a star beside pasted Vietnamese, decomposed", {{"ﾎｼ", false}, {fire, true}, {rain, true}, {river, true}}},
        {"an insect beside pasted Azerbaijani", {{"ﾑｼ", false}, {"Qələm", true}, {"Kölgə", true}}},
        {"a star beside pasted Azerbaijani", {{"ﾎｼ", false}, {"Rəng", true}, {"Şəkil", true}}},
        {"the moon alone", {{"ﾂｷ", false}}},
        {"the moon beside Layer 1", {{"ﾂｷ", false}, {"Layer 1", false}}},
        {"pinyin alone", {{"Xiǎo", true}}},
        {"pinyin beside an ASCII name", {{"Hǎi", true}, {"Layer 1", true}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown_names(fields_of(c.names)), meant_names(c.names)) << c.what;
}

// A UTF-8 name with a character newer than this Qt's Unicode tables ("\u0872", an Arabic letter of
// Unicode 14.0, whose bytes are also "爍ｲ") is no proof that the file is code page 932: the names
// beside it read as they would without it, and it reads as they do.
TEST(PsdNameReading, ANameNewerThanTheUnicodeTablesProvesNoCodePage932)
{
    const std::string newer = "\u0872";
    ASSERT_EQ(QChar::category(0x872), QChar::Other_NotAssigned) << "this Qt knows Unicode 14.0: take a newer character";
    const std::vector<std::string> shown = shown_names({"Kölgə", "Əl 2", newer});
    EXPECT_EQ(shown[0], meant("Kölgə", true));
    EXPECT_EQ(shown[1], meant("Əl 2", true));
    for (const std::vector<Written>& names : std::vector<std::vector<Written>>{
             {{"Layer \u0872", true}, {"Ébauche", true}}, {{"Layer \u0872", true}, {"Kölgə", true}, {"Layer 1", true}}})
        EXPECT_EQ(shown_names(fields_of(names)), meant_names(names)) << names[0].text;
}

// The user's half-width names whose bytes are UTF-8 but for a code point no version of Unicode
// assigned ("ﾅｶﾞｼ" is "Ŷ" and U+07BC, "ﾗｸ" U+05F8) prove the file code page 932: the names beside
// that read both ways stay the user's beside pasted names, which read as written.
TEST(PsdNameReading, HalfWidthNamesNoUnicodeHoldsProveCodePage932)
{
    const std::vector<std::vector<Written>> besides = {
        {{"ﾑｼ", false}, {"Тень 2", true}, {"Кожа", true}},
        {{"ﾎｼ", false}, {"Μάτια", true}, {"Δέρμα", true}},
        {{"ﾃｨ", false}, {"Été", true}, {"Åker", true}},
        {{"ﾂｷ", false}, {"Kölgə", true}},
    };
    std::vector<std::string> misread;
    for (const char* unheld : {"ﾅｶﾞｼ", "ﾆｶﾞｵ", "ﾐｶﾞｷ", "ﾋｶﾞｼ", "ﾂｸﾞｲ", "ﾈｺﾞｻ", "ﾗｸ", "ﾗｼ", "ﾗｽ"})
        for (std::vector<Written> names : besides) {
            names.insert(names.begin(), {unheld, false});
            if (shown_names(fields_of(names)) != meant_names(names))
                misread.push_back(std::string(unheld) + " beside " + names[2].text);
        }
    EXPECT_TRUE(misread.empty()) << misread.size() << ": " << listed(misread);
}

// A name of one mark reads as written alone, beside ASCII names and beside a word ("§" is no "ﾂｧ",
// "•" no "窶｢", "※" no "窶ｻ"), but the middle dot, which names nothing alone: its bytes are the
// user's "ﾂｷ".
TEST(PsdNameReading, ANameOfOneMarkReadsAsWritten)
{
    std::vector<std::string> misread;
    for (const char* mark : {"•", "‰", "‡", "‥", "※", "§", "¶", "«", "»", "¿", "¡"})
        for (const std::vector<std::string>& beside : std::vector<std::vector<std::string>>{
                 {}, {"Layer 1"}, {"BG", "sketch"}, {"Ébauche"}, {"Lumière", "Layer 2"}}) {
            std::vector<std::string> file = {mark};
            file.insert(file.end(), beside.begin(), beside.end());
            std::vector<std::string> expected;
            for (const std::string& field : file)
                expected.push_back(meant(field, true));
            if (shown_names(file) != expected)
                misread.push_back(std::string(mark) + " beside " + std::to_string(beside.size()));
        }
    EXPECT_TRUE(misread.empty()) << misread.size() << ": " << listed(misread);
    for (const std::vector<Written>& names :
         std::vector<std::vector<Written>>{{{"ﾂｷ", false}}, {{"ﾂｷ", false}, {"Layer 1", false}}, {{"ﾂｷ", false}, {"Ébauche", true}}})
        EXPECT_EQ(shown_names(fields_of(names)), meant_names(names)) << names.size();
}

// Only a lead byte of a character of two to four bytes, followed by continuation bytes that may
// go on with it, starts a UTF-8 name cut inside its last character: "\xF8", "\xF5", "\xC0",
// "\xC1" and an overlong or surrogate start are no UTF-8 at all, so the field proves the file code
// page 932.
TEST(PsdNameReading, OnlyAPossibleUtf8StartIsACutName)
{
    const std::string empty;
    for (const std::string& field :
         {std::string("\xF8\xBD\xBC"), std::string("\xF5\xBD\xBC"), std::string("ab\xC0"), std::string("ab\xC1"),
          std::string("ab\xE0\x9F"), std::string("ab\xED\xA0"), std::string("ab\xF0\x8F")}) {
        EXPECT_FALSE(name_fields_are_utf8({{&field, nullptr}, {&empty, nullptr}, {&empty, nullptr}, {&empty, nullptr}}))
            << kvplatform::cp932_to_utf8(field);
        EXPECT_FALSE(field_read_as_utf8(field, true));
    }
}

// Names of alphabets the costs once took for no text, Hebrew and Hindi, and Latin typed apart as the
// file names of some systems give it ("Größe" as "o" and a diaeresis), read as written alone,
// beside ASCII names and in files of their language, though their bytes are also half-width
// katakana with small kana or kanji ("רקע" is "ﾗｨﾗｧﾗ｢", "Řez" "Rﾌ憩z"); the user's "ﾗｲ", "ﾗｰ" and
// "Aﾌｧ", whose UTF-8 readings are a Hebrew ligature or a mark no letter takes, stay the user's.
TEST(PsdNameReading, OtherAlphabetsAndLatinTypedApartReadAsWritten)
{
    const std::vector<std::vector<Written>> files = {
        {{"רקע", true}},
        {{"שמש", true}, {"עץ", true}},
        {{"רקע", true}, {"Layer 1", true}},
        {{"परत 1", true}},
        {{"तारा", true}, {"घर", true}},
        {{"छाया", true}, {"BG", true}},
        {{decomposed("Größe"), true}},
        {{decomposed("Ça"), true}, {decomposed("Řez"), true}},
        {{decomposed("Işık"), true}, {"Layer 1", true}},
        {{decomposed("Ñu"), true}, {decomposed("Öz"), true}, {decomposed("Păr"), true}},
        {{"ﾗｲ", false}},
        {{"ﾗｰ", false}, {"Layer 1", false}},
        {{"Aﾌｧ", false}},
    };
    for (const std::vector<Written>& names : files)
        EXPECT_EQ(shown_names(fields_of(names)), meant_names(names)) << names[0].text;
}

// The user's short names that read both ways beside a pasted short word with no name only code page
// 932 holds: where their UTF-8 readings part and would be words of two alphabets ("ﾎｵ" is a Greek
// "ε", "ȚI" Romanian), no UTF-8 writer wrote them both, and the file is the user's.
TEST(PsdNameReading, NamesThatWouldBeTwoAlphabetsInUtf8AreTheUsers)
{
    for (const char* pasted : {"ȚI", "Ñu", "Öz"}) {
        const std::vector<Written> names = {{"ﾎｵ", false}, {pasted, true}};
        EXPECT_EQ(shown_names(fields_of(names))[0], to_cp932("ﾎｵ")) << pasted;
    }
}

// A depth change writes a Unicode block for the changed layer, and one for every record whose
// field the file written would read otherwise: each holds the name as its file meant it.
TEST(PsdNameReading, ADepthChangeWritesTheNamesAsTheFileMeantThem)
{
    const std::vector<std::vector<Written>> files = {
        {{"Kölgə", true}, {"Əl 2", true}, {"Əl 3", true}},
        {{"Bóng", true}, {"Ưa", true}, {"Ưu", true}},
        {{"ﾆｸ", false}, {tones_typed_apart("Tóc mái"), true}},
        {{"ﾕｷ", false}, {"Qələm", true}},
        {{"Pozadí", true}, {"Řa", true}, {"Ďo", true}},
        {{"ﾂｷ", false}, {decomposed("Mưa"), true}, {decomposed("Sông"), true}},
        {{"ﾅｶﾞｼ", false}, {"ﾑｼ", false}, {"Тень 2", true}, {"Кожа", true}},
        {{"ﾑｼ", false}, {"ﾅｶﾞｼ", false}, {"Тень 2", true}, {"Кожа", true}},
        {{"•", true}, {"Layer 1", true}},
        {{"§", true}, {"Ébauche", true}},
        {{"Layer \u0872", true}, {"Ébauche", true}},
    };
    for (const std::vector<Written>& names : files) {
        PsdBuilder b;
        for (const std::string& field : fields_of(names)) {
            PsdLayerSpec layer;
            layer.name = field;
            b.layers.push_back(layer);
        }
        b.set_composite({1, 2, 3});
        const auto pic = load_psd_bytes(b.bytes());
        pic->layer_at(0)->set_color_mode(COLOR_MODE_8BIT);
        const auto saved = load_psd_bytes(psd_bytes(*pic));
        for (size_t i = 0; i < names.size(); ++i) {
            const std::u16string meant = QString::fromStdString(names[i].text + (i == 0 ? "[8bit][#0,0,0]" : "")).toStdU16String();
            EXPECT_EQ(saved->layer_at(int(i))->psd.file_name.unicode, meant) << names[i].text;
        }
    }
}

}  // namespace
