#include "paint/formats/psd_name_reading.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <QChar>
#include <QString>
#include <QVector>

#include "platform/cp932.h"

namespace paint {

namespace {

// What a character is, as far as its neighbours care.
enum class Kind { none, lower, upper, digit, space, symbol, half_kana, full, latin, greek, cyrillic, han, hangul, other };

// What a field well formed only one way weighs against the reading costs of the fields that read
// both ways: more than an ambiguous name leans the wrong way ("邃ア" and "℃A" differ by less),
// less than a Japanese word misread ("塗り" and "蝪励ｊ" differ by 4.1) or two Latin ones.
constexpr double kOneWayWeight = 4.0;

// What each of up to two ASCII names holding a word ("Layer 1", "BG") takes off the UTF-8 reading
// of a name that reads as Latin text: their writer writes Latin words.
constexpr double kLatinWordsBeside = 1.0;

// What a Vietnamese tone typed as a combining mark after its vowel adds to the vowel: a little, as
// the same vowel written whole costs no more than another letter.
constexpr double kToneMark = 1.0;

// What a name cut inside its last character adds to its UTF-8 reading: few names are cut, and a
// code page 932 name ending in a half-width katakana is no cut name ("ﾄｰﾝ" is no cut "İ").
constexpr double kCut = 2.0;

bool is_letter(Kind k) { return k == Kind::lower || k == Kind::upper || k == Kind::latin; }

// ---- the code page 932 reading ----

// A half-width katakana of the row that a small kana, a voicing mark or the long mark may follow.
bool small_kana_fits(unsigned small, unsigned before)
{
    auto one_of = [before](std::initializer_list<unsigned> codes) {
        for (unsigned c : codes)
            if (c == before)
                return true;
        return false;
    };
    switch (small) {
    case 0xA7: return one_of({0xCC, 0xC2, 0xB8, 0xB3});                                        // ｧ: ﾌｧ ﾂｧ ｸｧ ｳﾞｧ
    case 0xA8: return one_of({0xC3, 0xCC, 0xB3, 0xC2, 0xB8, 0xBD});                            // ｨ: ﾃｨ ﾌｨ ｳｨ
    case 0xA9: return one_of({0xC4, 0xB3});                                                    // ｩ: ﾄｩ ｳﾞｩ
    case 0xAA: return one_of({0xBC, 0xC1, 0xC2, 0xCC, 0xB3, 0xB2, 0xB7, 0xB8, 0xC6, 0xCB});    // ｪ: ｼｪ ﾁｪ ﾌｪ
    case 0xAB: return one_of({0xCC, 0xC2, 0xB3, 0xB8});                                        // ｫ: ﾌｫ ｳｫ
    case 0xAC: case 0xAD: case 0xAE:                                                           // ｬｭｮ after the i row
        return one_of({0xB7, 0xBC, 0xC1, 0xC6, 0xCB, 0xD0, 0xD8, 0xC3, 0xCC});
    case 0xAF: return before >= 0xA7 && before != 0xAF && before != 0xB0 && before != 0xDD;   // ｯ
    default: return true;
    }
}

// The cost of a half-width character after the one before it (0 when none or no kana); a small
// kana right after a full-width character may end a word written in both widths.
double half_cost(unsigned c, unsigned before, unsigned base, bool after_full)
{
    const bool first = before == 0;
    if (c <= 0xA5)
        return c == 0xA5 ? 1.5 : 2.0;   // "･", and "｡", "｢", "｣", "､"
    if (c == 0xA6)
        return 2.5;   // "ｦ" is seldom written in katakana
    if (c == 0xDE || c == 0xDF) {   // "ﾞ" after ｶ-ﾄ, ﾊ-ﾎ and ｳ; "ﾟ" after ﾊ-ﾎ
        const bool fits = c == 0xDE ? (before >= 0xB6 && before <= 0xC4) || (before >= 0xCA && before <= 0xCE) || before == 0xB3
                                    : before >= 0xCA && before <= 0xCE;
        return fits ? 0.8 : 4.0;
    }
    if (c >= 0xA7 && c <= 0xB0) {   // small kana and "ｰ" follow a kana
        if (first)
            return after_full ? 2.5 : 4.0;
        if (c == 0xB0)
            return before == 0xB0 ? 2.0 : 1.2;
        return small_kana_fits(c, base) ? 1.4 : 3.9;
    }
    return 1.4;
}

// The cost of a double-byte character by how often it is written.
double full_cost(unsigned code)
{
    if (code == 0x8140)
        return 1.5;                                         // full-width space
    if (code >= 0x8141 && code <= 0x815B)
        return 1.2;                                         // 、。・ー々 and their kin
    if (code >= 0x815C && code <= 0x81AC)
        return 2.0;                                         // brackets, arithmetic, ☆★○●
    if (code >= 0x824F && code <= 0x829A)
        return 1.8;                                         // full-width digits and letters
    if ((code >= 0x829F && code <= 0x82F1) || (code >= 0x8340 && code <= 0x8396))
        return 1.2;                                         // hiragana, katakana
    if (code >= 0x889F && code <= 0x9872)
        return 1.8;                                         // first level kanji
    if (code >= 0x989F && code <= 0xEAA4)
        return 3.5;                                         // second level kanji
    if ((code >= 0x839F && code <= 0x83D6) || (code >= 0x8440 && code <= 0x8491))
        return 4.5;                                         // full-width Greek, Cyrillic
    return 6.0;                                             // symbols, box drawing, the vendors' extensions
}

Kind ascii_kind(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return Kind::lower;
    if (c >= 'A' && c <= 'Z')
        return Kind::upper;
    if (c >= '0' && c <= '9')
        return Kind::digit;
    return c == ' ' ? Kind::space : Kind::symbol;
}

// Controls are no text, and these marks are seldom in a name.
double ascii_cost(unsigned char c)
{
    if (c < 0x20 || c == 0x7F)
        return 20.0;
    return std::strchr("@\\^`{|}~", c) && c != 0 ? 2.5 : 0.0;
}

// What a neighbour adds: mixed widths and Latin words run into kanji are less usual.
double cp932_pair_cost(Kind before, Kind now)
{
    if ((before == Kind::half_kana && now == Kind::full) || (before == Kind::full && now == Kind::half_kana))
        return 1.0;
    if (before == Kind::full && now == Kind::lower)
        return 1.5;
    // Half-width katakana inside a lower-case Latin word: "Blﾃｦk" and "ﾃｼber" are UTF-8 misread.
    if (before == Kind::half_kana && now == Kind::lower)
        return 2.0;
    if (before == Kind::lower && now == Kind::half_kana)
        return 1.5;
    if ((is_letter(before) && (now == Kind::half_kana || now == Kind::full)) ||
        ((before == Kind::half_kana || before == Kind::full) && is_letter(now)))
        return 0.3;
    return 0.0;
}

// ---- the UTF-8 reading ----

// The letters beyond Latin Extended-A that whole languages write every day: Vietnamese "ơ" and
// "ư", Romanian "ș" and "ț", Azerbaijani "ə".
bool everyday_latin_beyond_a(uint32_t c) { return c > 0x17F && QString("ƏƠơƯưȘșȚțə").contains(QChar(c)); }

// A letter of Latin-1, Latin Extended-A or one of those.
bool everyday_latin(uint32_t c)
{
    return (c >= 0xC0 && c <= 0x17F && c != 0xD7 && c != 0xF7) || everyday_latin_beyond_a(c);
}

Kind script_of(uint32_t c)
{
    if (c < 0x80)
        return ascii_kind(static_cast<unsigned char>(c));
    if ((c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x1E00 && c <= 0x1EFF) || everyday_latin_beyond_a(c))
        return Kind::latin;
    if (c >= 0x370 && c <= 0x3FF)
        return Kind::greek;
    if (c >= 0x400 && c <= 0x4FF)
        return Kind::cyrillic;
    if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF))
        return Kind::han;
    if (c >= 0xAC00 && c <= 0xD7A3)
        return Kind::hangul;
    return Kind::other;
}

// A kanji or a symbol by its row in code page 932, which tells how often Japanese writes it;
// `missing` for one without a form there.
double cp932_form_cost(uint32_t c, double missing)
{
    bool exact = false;
    const std::string form = kvplatform::utf8_to_cp932_replacing(QString::fromUcs4(&c, 1).toStdString(), &exact);
    if (!exact || form.size() != 2)
        return missing;
    const unsigned code = unsigned(static_cast<unsigned char>(form[0])) << 8 | static_cast<unsigned char>(form[1]);
    return full_cost(code);
}

double utf8_char_cost(uint32_t c)
{
    if (c < 0x80)
        return ascii_cost(static_cast<unsigned char>(c));
    if (c < 0xA0)
        return 15.0;   // controls
    if (c < 0xC0)
        return QString("¡¢£¥§©ª«®°±²³µ¶·¹º»¼½¾¿").contains(QChar(c)) ? 2.0 : 8.0;   // signs; spaces and accents alone are no text
    if (c == 0xD7 || c == 0xF7)
        return 4.5;   // "×", "÷"
    if (c <= 0xFF)
        return QString("ÆæÐðÞþÝýÿ").contains(QChar(c)) ? 4.5 : 2.0;
    if (everyday_latin(c) || (c >= 0x1E00 && c <= 0x1EFF))
        return 2.5;   // Central European, Vietnamese, Romanian, Azerbaijani
    if (c <= 0x24F)
        return 5.0;
    if (c >= 0x386 && c <= 0x3CE)
        return 3.5;   // Greek
    if (c >= 0x410 && c <= 0x44F)
        return 2.0;   // Russian
    if (c >= 0x400 && c <= 0x45F)
        return 3.0;
    if (c >= 0x400 && c <= 0x4FF)
        return 5.0;
    if (QString("–—‘’“”•‥…€").contains(QChar(c)))
        return 2.5;   // dashes, quotes, "€"
    if (c >= 0x2000 && c <= 0x20FF)
        return 6.0;
    if (c >= 0x2100 && c <= 0x27BF)
        return cp932_form_cost(c, 5.0);   // letterlike symbols, arrows, shapes
    if (c >= 0x3000 && c <= 0x303F)
        return cp932_form_cost(c, 5.0);   // Japanese punctuation
    if (c >= 0x3041 && c <= 0x30FF)
        return 1.2;   // kana
    if (c >= 0x4E00 && c <= 0x9FFF)
        return cp932_form_cost(c, 6.0);   // a Chinese character is seldom written in Japanese
    if ((c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF))
        return 6.0;
    if (c >= 0xAC00 && c <= 0xD7A3)
        return 2.0;   // Korean
    if (c >= 0xFF01 && c <= 0xFF5E)
        return 1.8;   // full-width forms
    if (c >= 0xFF61 && c <= 0xFF9F)
        return 4.0;   // half-width katakana
    if (c >= 0x1F300 && c <= 0x1FAFF)
        return 3.0;   // emoji
    return 10.0;
}

bool is_script(Kind k) { return k == Kind::latin || k == Kind::greek || k == Kind::cyrillic; }

// The Vietnamese tones as combining marks: grave, acute, tilde, hook above, dot below.
bool is_tone_mark(uint32_t c) { return c == 0x300 || c == 0x301 || c == 0x303 || c == 0x309 || c == 0x323; }

// Whether a character beyond ASCII may follow the Vietnamese "ơ" or "ư": only "ơ", bare or with
// its tone mark, does ("Người", "Ướt"), and a tone typed as a combining mark after the whole letter
// (grave, acute, tilde, hook above, dot below); "ƯĐF", "ƯÂP" and "ơ×C" are half-width katakana and
// kanji.
bool follows_vietnamese_letter(uint32_t c)
{
    return c == 0x1A0 || c == 0x1A1 || (c >= 0x1EDA && c <= 0x1EE3) || is_tone_mark(c);
}

// Alphabets run into each other, and an upper-case letter after a lower-case one, are unusual.
double utf8_pair_cost(Kind before, uint32_t before_code, Kind now, uint32_t code)
{
    const Kind a = before == Kind::lower || before == Kind::upper ? Kind::latin : before;
    const Kind b = now == Kind::lower || now == Kind::upper ? Kind::latin : now;
    double cost = 0.0;
    if (is_script(a) && is_script(b) && a != b)
        cost += 4.0;
    if ((a == Kind::hangul && b == Kind::han) || (a == Kind::han && b == Kind::hangul))
        cost += 4.0;
    if ((a == Kind::han && (b == Kind::greek || b == Kind::cyrillic)) || (b == Kind::han && (a == Kind::greek || a == Kind::cyrillic)))
        cost += 2.0;
    if (code >= 0x80 && QChar::isUpper(code) && QChar::isLower(before_code))
        cost += 3.0;
    if (QString("ƠơƯư").contains(QChar(before_code)) && code >= 0x80 && !follows_vietnamese_letter(code))
        cost += 4.0;
    if (before_code >= 0x80 && is_script(a) && now == Kind::symbol && QString("-.,()'&+!?").indexOf(QChar(code)) < 0)
        cost += 2.5;
    if (before == Kind::han && (now == Kind::lower || now == Kind::upper))
        cost += now == Kind::lower ? 1.5 : 0.3;   // as in the code page 932 reading
    if (before == Kind::other && before_code >= 0x2000 && (now == Kind::lower || now == Kind::upper))
        cost += 2.0;   // a symbol stands apart from a word
    return cost;
}

// What an accented letter at the start of a longer word costs, by the letter after it and the
// letters the word has after it. Most Latin-1 letters start words going on in lower case ("über",
// "île", "Öl", "Ñu") and the Central European ones too ("žena", "ırmak", "űr"), as do capitals
// starting a capital word of three letters or more ("ÉBAUCHE", "ŒUVRE"). A word of two letters is
// also a half-width katakana and a kanji in code page 932 ("ﾃ僕" is "Öl", "ﾄ餌" "ĉa"), so of those
// only the Latin-1 ones in lower case cost nothing; the rest cost as little as the kanji reading's
// edge over the Latin one allows, and a capital word of two letters of Latin Extended-A at most
// costs nothing only beside ASCII names of capital words, whose writer writes such words ("ŽE"
// beside "BG" is no "ﾅｽE", but "ȘA" is "ﾈ連").
double word_start_cost(uint32_t c, uint32_t next, int letters_after, bool capital_words_beside)
{
    constexpr double kSeldom = 2.5, kTwoLetters = 2.0;
    const bool lower = next >= 'a' && next <= 'z';
    const bool capitals = next >= 'A' && next <= 'Z' && QChar::isUpper(c);
    if ((!lower && !capitals) || !everyday_latin(c))
        return kSeldom;
    if (c <= 0xFF ? QString("ÊËÌÏÒÔÕÙÛÝÞÐßêëìïòôõùûýþðÿ").contains(QChar(c)) : QString("ĄąĘęĞğĸŉſŀĿ").contains(QChar(c)))
        return kSeldom;
    if (letters_after >= 2)
        return 0.0;
    if (capitals)
        return capital_words_beside ? 0.0 : kSeldom;
    return c <= 0xFF ? 0.0 : kTwoLetters;
}

// What a letter beyond Latin Extended-A adds starting a word of at most two letters: its bytes and
// those of the character after it are also a half-width katakana and a kanji ("Ə_" is "ﾆ柔", "ȘQ"
// "ﾈ浪"), so it costs as a rarer letter; before one lower-case letter a little less ("Əl" is a
// word, as much as "ﾆ粛").
double short_word_beyond_a_cost(uint32_t next_letter)
{
    constexpr double kTwoLetters = 2.0, kRarer = 2.5;
    return next_letter >= 'a' && next_letter <= 'z' ? kTwoLetters : kRarer;
}

// Whether an ASCII name holds a word of lower-case letters ("Layer 1") or of capitals ("BG")
// outside its tags ("[8bit]"): two such letters in a row.
bool has_word(const std::string& field, Kind letters)
{
    bool tag = false;
    Kind before = Kind::none;
    for (const char c : field) {
        tag = c == '[' || (tag && c != ']');
        const Kind now = tag ? Kind::none : ascii_kind(static_cast<unsigned char>(c));
        if (now == before && now == letters)
            return true;
        before = now;
    }
    return false;
}

// Whether UTF-8 text is written in the letters and signs of Latin-1 and Latin Extended-A alone. The
// everyday letters beyond them are left out: one of them and an ASCII character are also a
// half-width katakana and a kanji in code page 932 ("Əl" is "ﾆ粛", "Șa" "ﾈ和"), whatever names beside.
bool latin_text(const std::string& field)
{
    for (const uint c : QString::fromStdString(field).toUcs4())
        if ((c >= 0x80 && c < 0xA1) || c > 0x17F)
            return false;
    return true;
}

// The text before the cut of a field that is UTF-8 text cut inside its last character (a lead
// byte followed by fewer continuation bytes than it needs) and reads so, cut and with `extra`
// added, no less ordinarily than the whole field as code page 932; none for any other field.
std::optional<std::string> utf8_before_cut(const std::string& field, double extra)
{
    size_t lead = field.size();
    while (lead > 0 && field.size() - lead < 3 && (static_cast<unsigned char>(field[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0)
        return std::nullopt;
    const unsigned char c = static_cast<unsigned char>(field[--lead]);
    const size_t needs = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (field.size() - lead - 1 >= needs)
        return std::nullopt;
    std::string before_cut = field.substr(0, lead);
    if (!kvplatform::is_valid_utf8(before_cut) || utf8_reading_cost(before_cut) + extra > cp932_reading_cost(field))
        return std::nullopt;
    return before_cut;
}

// Whether a character stands beside one of another script: a letter or mark of it, or a code point
// left unassigned. Digits, spaces and signs belong to every script.
bool foreign_beside(QChar::Script script, uint32_t neighbour)
{
    const QChar::Script other = QChar::script(neighbour);
    return other != script && other != QChar::Script_Common && other != QChar::Script_Inherited;
}

// Whether a name's UTF-8 reading is text a person writes: no code point left unassigned (in the
// Basic Multilingual Plane; emoji beyond it may be newer than the table), and no letter of a script
// the costs do not know (Armenian, Hebrew, Arabic and their kin) run into a character of another
// script ("ﾚｲﾔｰ 1" is no "ڲ\u0530 1").
bool is_utf8_text(const std::string& field)
{
    if (!kvplatform::is_valid_utf8(field))
        return false;
    const QVector<uint> text = QString::fromStdString(field).toUcs4();
    for (int i = 0; i < text.size(); ++i) {
        const uint32_t c = text[i];
        if (c <= 0xFFFF && QChar::category(c) == QChar::Other_NotAssigned)
            return false;
        const QChar::Script script = QChar::script(c);
        if (script_of(c) != Kind::other || !QChar::isLetter(c) || script == QChar::Script_Common)
            continue;
        if ((i > 0 && foreign_beside(script, text[i - 1])) || (i + 1 < text.size() && foreign_beside(script, text[i + 1])))
            return false;
    }
    return true;
}

bool valid_cp932(const std::string& field)
{
    bool exact = false;
    kvplatform::cp932_to_utf8_replacing(field, &exact);
    return exact;
}

}  // namespace

double cp932_reading_cost(const std::string& field)
{
    double cost = 0.0;
    Kind before = Kind::none;
    unsigned half_before = 0, kana_base = 0;   // the half-width character before, and its kana
    for (size_t i = 0; i < field.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(field[i]);
        Kind now;
        if (kvplatform::is_cp932_lead_byte(c) && i + 1 < field.size()) {
            now = Kind::full;
            cost += full_cost(unsigned(c) << 8 | static_cast<unsigned char>(field[++i]));
        } else if (c >= 0xA1 && c <= 0xDF) {
            now = Kind::half_kana;
            cost += half_cost(c, half_before, kana_base, before == Kind::full);
        } else if (c < 0x80) {
            now = ascii_kind(c);
            cost += ascii_cost(c);
        } else {
            now = Kind::other;
            cost += 20.0;
        }
        cost += cp932_pair_cost(before, now);
        // A small kana looks past a voicing mark, "ｯ" and "ｰ" to the kana they follow.
        if (now != Kind::half_kana)
            kana_base = 0;
        else if ((c >= 0xB1 && c <= 0xDD) || (c >= 0xA7 && c <= 0xAE))
            kana_base = c;
        half_before = now == Kind::half_kana ? c : 0;
        before = now;
    }
    if (half_before == 0xAF)
        cost += 1.5;   // a word seldom ends in "ｯ"
    return cost;
}

namespace {

// The UTF-8 reading's cost, beside ASCII names of capital words or not.
double utf8_cost(const std::string& field, bool capital_words_beside)
{
    const QVector<uint> text = QString::fromStdString(field).toUcs4();
    double cost = 0.0;
    Kind before = Kind::none;
    uint32_t before_code = 0;
    for (int i = 0; i < text.size(); ++i) {
        const uint32_t c = text[i];
        const Kind now = script_of(c);
        // A Vietnamese tone typed after its vowel is part of it: the word goes on past it.
        if (is_tone_mark(c) && QString("aeiouyAEIOUYăâêôơưĂÂÊÔƠƯ").contains(QChar(before_code))) {
            cost += kToneMark;
            before_code = c;
            continue;
        }
        // A word goes on in the alphabet it started in.
        const bool same_word = now == before && (now == Kind::greek || now == Kind::cyrillic || now == Kind::latin);
        cost += same_word ? 1.5 : utf8_char_cost(c);
        cost += utf8_pair_cost(before, before_code, now, c);
        // An accented letter starts a longer word only as word_start_cost says, and a small kana or
        // "ー" never starts one.
        const bool word_start = before == Kind::none || before == Kind::space || before == Kind::symbol;
        if (word_start && now == Kind::latin) {
            int letters_after = 0;
            while (i + 1 + letters_after < text.size() && is_letter(script_of(text[i + 1 + letters_after])))
                ++letters_after;
            if (letters_after > 0)
                cost += word_start_cost(c, text[i + 1], letters_after, capital_words_beside);
            if (letters_after < 2 && everyday_latin_beyond_a(c))
                cost += short_word_beyond_a_cost(letters_after == 1 ? text[i + 1] : 0);
        }
        if (word_start && QString("ぁぃぅぇぉゃゅょっゎァィゥェォャュョッヮーゝゞヽヾ").contains(QChar(c)))
            cost += 4.0;
        before = now;
        before_code = c;
    }
    return cost;
}

}  // namespace

double utf8_reading_cost(const std::string& field) { return utf8_cost(field, false); }

bool field_read_as_utf8(const std::string& field, bool file_utf8)
{
    if (kvplatform::is_ascii(field) || !kvplatform::is_valid_utf8(field))
        return false;
    if (!valid_cp932(field))
        return true;
    if (!is_utf8_text(field))
        return false;
    // A name pasted from another program among code page 932 names reads as written where it
    // reads sensibly only so, by as much as a field well formed one way weighs.
    return file_utf8 || cp932_reading_cost(field) - utf8_reading_cost(field) > kOneWayWeight;
}

bool name_fields_are_utf8(const std::vector<PsdNameField>& fields)
{
    const bool capital_words_beside = std::any_of(fields.begin(), fields.end(), [](const PsdNameField& f) {
        return kvplatform::is_ascii(*f.field) && has_word(*f.field, Kind::upper);
    });
    int cp932_only = 0, utf8_only = 0, cp932_blocks = 0, utf8_blocks = 0, word_names = 0, latin_names = 0;
    bool cp932_proven = false;
    double cp932_cost = 0.0, utf8_plain_cost = 0.0, capital_words_saving = 0.0, utf8_votes = 0.0;
    // A field read both ways: its code page 932 reading, and its UTF-8 text with what its form adds.
    // Its vote for UTF-8 is its lean that way, but at most what a field well formed one way weighs.
    auto both_ways = [&](const std::string& field, const std::string& utf8_text, double utf8_extra) {
        const double text_cost = utf8_reading_cost(utf8_text), field_cp932_cost = cp932_reading_cost(field);
        cp932_cost += field_cp932_cost;
        utf8_plain_cost += text_cost + utf8_extra;
        utf8_votes += std::min(field_cp932_cost - text_cost - utf8_extra, kOneWayWeight);
        if (capital_words_beside)
            capital_words_saving += text_cost - utf8_cost(utf8_text, true);
        latin_names += latin_text(utf8_text);
    };
    for (const PsdNameField& f : fields) {
        const std::string& field = *f.field;
        if (kvplatform::is_ascii(field)) {
            word_names += has_word(field, Kind::lower) || has_word(field, Kind::upper);
            continue;
        }
        const bool cp932 = valid_cp932(field);
        const bool utf8 = is_utf8_text(field);
        const std::optional<std::string> before_cut = cp932 && !utf8 ? utf8_before_cut(field, kCut) : std::nullopt;
        if (f.block) {
            const std::u16string block = *f.block;
            cp932_blocks += cp932 && QString::fromStdString(kvplatform::cp932_to_utf8(field)).toStdU16String() == block;
            utf8_blocks += utf8 && QString::fromStdString(field).toStdU16String() == block;
        } else if (before_cut) {
            both_ways(field, *before_cut, kCut);   // a UTF-8 name cut inside its last character
        } else if (cp932 != utf8) {
            cp932_only += cp932;
            utf8_only += utf8;
            // No cut name that reads even about as well cut.
            cp932_proven = cp932_proven || (cp932 && !utf8_before_cut(field, 0.0));
        } else if (cp932) {
            both_ways(field, field, 0.0);
        }
    }
    // One program wrote every field, so a field that only code page 932 holds, being no UTF-8 name
    // cut inside its last character either, settles the file whatever names were pasted beside it,
    // each of which reads as it reads sensibly (field_read_as_utf8). Fields only code page 932
    // holds that may be cut names settle it so where no field only UTF-8 holds, unless the votes
    // of the fields that read both ways outweigh one field well formed one way: one pasted name,
    // however far it leans to UTF-8, does not outvote the names beside it. The ASCII names beside
    // tell nothing of that.
    if (cp932_proven)
        return false;
    if (cp932_only > 0 && utf8_only == 0)
        return utf8_votes > kOneWayWeight;
    // ASCII names of words beside tell a writer of Latin words.
    const double utf8_total =
        utf8_plain_cost - capital_words_saving - kLatinWordsBeside * std::min(word_names, 2) * latin_names;
    // A field may be well formed one way by accident (a name pasted from another program): the
    // fields that read both ways overrule it where they read sensibly only the other way.
    if (cp932_only != utf8_only) {
        const bool utf8 = utf8_only > cp932_only;
        const double against = utf8 ? utf8_total - cp932_cost : cp932_cost - utf8_total;
        return against > kOneWayWeight * std::abs(utf8_only - cp932_only) ? !utf8 : utf8;
    }
    if (cp932_blocks != utf8_blocks)
        return utf8_blocks > cp932_blocks;
    return utf8_total < cp932_cost;
}

}  // namespace paint
