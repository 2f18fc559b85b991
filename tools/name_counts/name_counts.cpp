// Counts how layer names without a Unicode block are read: everyday names in code page 932 and in
// UTF-8, alone, in files of their language and beside ASCII names, and the hard cases around them
// (a half-width katakana and a kanji that are also a Latin word in UTF-8, half-width katakana
// names that start with a Vietnamese letter in UTF-8, a UTF-8 name pasted among code page 932
// names, one beside a name only code page 932 holds, a UTF-8 name cut inside its last character).
// Each row prints the names misread of those counted; -v adds the first misread names.
//   build/tools/kv_name_counts [-v]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "paint/formats/everyday_names.h"
#include "paint/formats/psd_names.h"
#include "platform/cp932.h"

namespace {

using paint::PsdRecordName;

const char* const kLanguages[] = {"Japanese",       "Chinese",    "Korean",   "Russian",  "Greek",     "accented Latin",
                                  "half-width kana", "Vietnamese", "Romanian", "Azerbaijani"};

std::string to_cp932(const std::string& utf8) { return kvplatform::utf8_to_cp932(utf8); }

// The names shown for a file of name fields without Unicode blocks, in code page 932.
std::vector<std::string> shown(const std::vector<std::string>& fields)
{
    std::vector<PsdRecordName> records;
    for (const std::string& field : fields)
        records.push_back(PsdRecordName{field, false, {}, {}});
    std::vector<std::string> out;
    for (const paint::PsdFileName& name : paint::psd_file_names(records))
        out.push_back(name.text);
    return out;
}

// The name a field of a program writing code page 932 or UTF-8 stands for.
std::string meant(const std::string& field, bool utf8) { return utf8 ? kvplatform::utf8_to_cp932_replacing(field) : field; }

struct Row {
    std::string what;
    size_t misread = 0, total = 0;
    std::vector<std::string> examples;

    // Counts the fields at `counted` of a file written by a program of one encoding.
    void count(const std::vector<std::string>& file, const std::vector<size_t>& counted, bool utf8)
    {
        const std::vector<std::string> names = shown(file);
        for (const size_t i : counted) {
            ++total;
            if (names[i] == meant(file[i], utf8))
                continue;
            ++misread;
            if (examples.size() < 12)
                examples.push_back(kvplatform::cp932_to_utf8(meant(file[i], utf8)) + " as " +
                                   kvplatform::cp932_to_utf8(names[i]));
        }
    }
};

std::deque<Row> rows;
bool verbose = false;

void print(const Row& row)
{
    if (row.total == 0)
        return;
    std::printf("| %s | %zu/%zu |\n", row.what.c_str(), row.misread, row.total);
    if (verbose)
        for (const std::string& e : row.examples)
            std::printf("|   %s\n", e.c_str());
}

bool non_ascii(const std::string& name) { return !kvplatform::is_ascii(name); }

bool valid_cp932(const std::string& field)
{
    bool exact = false;
    kvplatform::cp932_to_utf8_replacing(field, &exact);
    return exact;
}

// The non-ASCII names of a language as a program of each encoding writes them; a code page 932
// writer writes only the names it has a form for.
std::vector<std::string> fields_of(const std::vector<std::string>& language, bool utf8)
{
    std::vector<std::string> fields;
    for (const std::string& name : language) {
        bool exact = false;
        const std::string cp932 = kvplatform::utf8_to_cp932_replacing(name, &exact);
        if (non_ascii(name) && (utf8 || exact))
            fields.push_back(utf8 ? name : cp932);
    }
    return fields;
}

// Files of `size` names from the fields, in order.
void files_of_one_language(Row& row, const std::vector<std::string>& fields, bool utf8)
{
    for (size_t size = 1; size <= 8; ++size)
        for (size_t first = 0; first < fields.size(); first += size) {
            const std::vector<std::string> file(fields.begin() + long(first),
                                                fields.begin() + long(std::min(first + size, fields.size())));
            std::vector<size_t> all(file.size());
            for (size_t i = 0; i < all.size(); ++i)
                all[i] = i;
            row.count(file, all, utf8);
        }
}

// Each field in files of `smallest` to 8 names, the others ASCII names.
void beside_ascii(Row& row, const std::vector<std::string>& fields, const std::vector<std::string>& ascii, bool utf8,
                  size_t smallest)
{
    size_t at = 0;
    for (const std::string& field : fields)
        for (size_t size = smallest; size <= 8; ++size) {
            std::vector<std::string> file(ascii.begin(), ascii.begin() + long(size - 1));
            const size_t i = at++ % size;
            file.insert(file.begin() + long(i), field);
            row.count(file, {i}, utf8);
        }
}

Row& add(const std::string& what)
{
    rows.push_back({what, 0, 0, {}});
    return rows.back();
}

std::vector<std::string> filtered(const std::vector<std::string>& names, const std::function<bool(const std::string&)>& keep)
{
    std::vector<std::string> out;
    for (const std::string& n : names)
        if (keep(n))
            out.push_back(n);
    return out;
}

bool beyond_latin1(const std::string& name)
{
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 0xC4)
            return true;
    return false;
}

void everyday_rows()
{
    for (const bool utf8 : {false, true}) {
        const char* enc = utf8 ? "UTF-8" : "CP932";
        Row& files = add(std::string("everyday ") + enc + " names, files of 1-8 of their language");
        Row& lower = add(std::string("everyday ") + enc + " names beside lower-case ASCII names, files of 1-8");
        Row& capital = add(std::string("everyday ") + enc + " names beside capital ASCII names, files of 1-8");
        for (const std::vector<std::string>& language : kEverydayNames) {
            const std::vector<std::string> fields = fields_of(language, utf8);
            files_of_one_language(files, fields, utf8);
            beside_ascii(lower, fields, kLowerCaseAsciiNames, utf8, 1);
            beside_ascii(capital, fields, kCapitalAsciiNames, utf8, 1);
        }
    }
    for (size_t l = 7; l < std::size(kLanguages); ++l) {
        const std::vector<std::string> fields = fields_of(kEverydayNames[l], true);
        const std::string lang = kLanguages[l];
        Row& alone = add(lang + " words alone");
        for (const std::string& f : fields)
            alone.count({f}, {0}, true);
        files_of_one_language(add(lang + " words, files of 1-8"), fields, true);
        beside_ascii(add(lang + " words beside lower-case ASCII names, files of 2-8"), fields, kLowerCaseAsciiNames, true, 2);
        beside_ascii(add(lang + " words beside capital ASCII names, files of 2-8"), fields, kCapitalAsciiNames, true, 2);
    }
}

void latin_rows()
{
    const std::vector<std::string> extended = filtered(kLatinUtf8Names, beyond_latin1);
    beside_ascii(add("Latin names beyond Latin-1, alone and beside lower-case ASCII names"), extended,
                 kLowerCaseAsciiNames, true, 1);
    beside_ascii(add("Latin names beyond Latin-1 beside capital ASCII names, files of 2-8"), extended, kCapitalAsciiNames,
                 true, 2);
    for (const auto& [what, words] : {std::make_pair("capital words", &kCapitalWords),
                                      std::make_pair("two-letter Latin Extended-A capital words", &kTwoLetterCapitalWords)}) {
        Row& alone = add(std::string(what) + " alone");
        for (const std::string& w : *words)
            alone.count({w}, {0}, true);
        beside_ascii(add(std::string(what) + " beside capital ASCII names, files of 2-8"), *words, kCapitalAsciiNames,
                     true, 2);
        beside_ascii(add(std::string(what) + " beside lower-case ASCII names, files of 2-8"), *words,
                     kLowerCaseAsciiNames, true, 2);
    }
}

// A half-width katakana and a first level kanji that are UTF-8 too, in a code page 932 file with a
// name only code page 932 holds and 1 to 6 ASCII names.
void proof_rows()
{
    for (const auto& [what, kana] : {std::make_pair("ﾃ/ﾄ/ﾅ", std::string("\xC3\xC4\xC5")),
                                     std::make_pair("ﾆ/ﾇ/ﾈ/ﾉ", std::string("\xC6\xC7\xC8\xC9"))}) {
        Row& row = add(std::string("CP932 files with a proof name, ") + what + "+kanji beside 1-6 ASCII names");
        for (const char* proof : {"ｱﾀﾘ", "ﾃｨｰ", "ﾄｰﾝ", "線画"})
            for_each_kana_kanji_file(kana, proof,
                                     [&](const std::vector<std::string>& file) { row.count(file, {0, 1}, false); });
    }
}

// Those names alone and beside ASCII names; and two of them beside a name only code page 932
// holds, the two half-width katakana "ﾃ" to "ﾉ" (an accented letter's first byte in UTF-8).
void kana_kanji_rows()
{
    const std::vector<std::string> names = kana_kanji_names();
    Row& alone = add("CP932 first level kanji beside one half-width katakana, alone");
    for (const std::string& name : names)
        alone.count({name}, {0}, false);
    Row& lower = add("CP932 first level kanji beside one half-width katakana, beside lower-case ASCII names, files of 2-8");
    Row& capital = add("CP932 first level kanji beside one half-width katakana, beside capital ASCII names, files of 2-8");
    for (const std::string& name : names) {
        beside_ascii(lower, {name}, kLowerCaseAsciiNames, false, 2);
        beside_ascii(capital, {name}, kCapitalAsciiNames, false, 2);
    }
    // "ﾃ" and a kanji whose second byte is a lower-case letter: an accented capital and a letter.
    const std::vector<std::string> words = filtered(names, [](const std::string& n) {
        return n[0] == '\xC3' && n[2] >= 'a' && n[2] <= 'z';
    });
    Row& two = add("CP932 files of two \"ﾃ\"+kanji names (a Latin word in UTF-8) and a proof name");
    for (size_t i = 0; i < words.size(); ++i)
        for (size_t j = i + 1; j < words.size(); ++j)
            for (const char* proof : {"ｱﾀﾘ", "ﾃｨｰ", "ﾄｰﾝ", "線画"})
                two.count({words[i], words[j], to_cp932(proof)}, {0, 1, 2}, false);
}

// Half-width katakana names starting "ﾆｯ", "ﾆｰ" or "ﾆ｡", whose bytes are the Vietnamese "Ư", "ư"
// or "ơ" in UTF-8, then a half-width katakana and a first level kanji or a full-width digit
// ("ﾆｯﾄ色" is "ƯĐF"): alone, and beside each ASCII name.
void vietnamese_start_rows()
{
    std::vector<std::string> names;
    for (const char* start : {"ﾆｯ", "ﾆｰ", "ﾆ｡"})
        for (int kana = 0xA6; kana <= 0xDF; ++kana)
            for (unsigned code = 0x824F; code <= 0x9872; ++code) {
                if (code == 0x8259)
                    code = 0x889F;   // from the full-width digits on to the kanji
                const std::string name = to_cp932(start) + char(kana) + char(code >> 8) + char(code & 0xFF);
                if (kvplatform::is_valid_utf8(name) && kvplatform::cp932_to_utf8(name) != name)
                    names.push_back(name);
            }
    Row& alone = add("CP932 \"ﾆｯ\"/\"ﾆｰ\"/\"ﾆ｡\"+kana+kanji or digit names, alone");
    Row& beside = add("CP932 \"ﾆｯ\"/\"ﾆｰ\"/\"ﾆ｡\"+kana+kanji or digit names beside one ASCII name");
    for (const std::string& name : names) {
        alone.count({name}, {0}, false);
        for (const std::vector<std::string>* ascii : {&kLowerCaseAsciiNames, &kCapitalAsciiNames})
            for (const std::string& a : *ascii)
                beside.count({name, a}, {0}, false);
    }
}

// Everyday UTF-8 names that are code page 932 text too, pasted among 1 to 7 everyday code page
// 932 names that are no UTF-8.
void pasted_rows()
{
    std::vector<std::string> japanese;
    for (const std::string& name : kEverydayNames[0])
        if (!kvplatform::is_valid_utf8(to_cp932(name)))
            japanese.push_back(to_cp932(name));
    size_t at = 0;
    for (size_t l = 0; l < kEverydayNames.size(); ++l) {
        Row& row = add(std::string("everyday ") + kLanguages[l] + " UTF-8 name pasted among 1-7 CP932 names");
        for (const std::string& name : fields_of(kEverydayNames[l], true)) {
            bool cp932 = false;
            kvplatform::cp932_to_utf8_replacing(name, &cp932);
            if (!cp932)
                continue;
            for (size_t others = 1; others <= 7; ++others) {
                std::vector<std::string> file;
                for (size_t i = 0; i < others; ++i)
                    file.push_back(japanese[(at + i) % japanese.size()]);
                ++at;
                file.insert(file.begin() + long(at % (others + 1)), name);
                const std::vector<std::string> names = shown(file);
                ++row.total;
                bool right = true;
                for (size_t i = 0; i < file.size(); ++i)
                    right = right && names[i] == (file[i] == name ? meant(name, true) : file[i]);
                if (!right) {
                    ++row.misread;
                    if (row.examples.size() < 12)
                        row.examples.push_back(name + " among " + std::to_string(others));
                }
            }
        }
    }
}

// Everyday code page 932 names that are UTF-8 too, beside a name only code page 932 holds and 0
// to 6 ASCII names.
void proven_everyday_rows()
{
    const std::vector<std::string> ascii = {"Layer 1", "BG", "sketch", "INK", "Lines", "color 2"};
    Row& row = add("everyday CP932 names that are UTF-8 too, beside a proof name and 0-6 ASCII names");
    for (const std::vector<std::string>& language : kEverydayNames)
        for (const std::string& name : fields_of(language, false)) {
            if (!kvplatform::is_valid_utf8(name))
                continue;
            for (const char* proof : {"ｱﾀﾘ", "ﾃｨｰ", "ﾄｰﾝ", "線画"})
                for (size_t beside = 0; beside <= ascii.size(); ++beside) {
                    std::vector<std::string> file = {name, to_cp932(proof)};
                    file.insert(file.end(), ascii.begin(), ascii.begin() + long(beside));
                    row.count(file, {0, 1}, false);
                }
        }
}

// A code page 932 file with a UTF-8 name pasted that only UTF-8 holds: names that read both ways
// (everyday ones and two half-width katakana, "ﾂｷ" is "·" in UTF-8) beside it and a name only code
// page 932 holds.
void proven_and_pasted_rows()
{
    std::vector<std::string> both = filtered(fields_of(kEverydayNames[0], false), kvplatform::is_valid_utf8);
    for (const std::vector<std::string>& language : kEverydayNames)
        for (const std::string& name : filtered(fields_of(language, false), kvplatform::is_valid_utf8))
            if (std::find(both.begin(), both.end(), name) == both.end())
                both.push_back(name);
    for (int first = 0xC2; first <= 0xDF; ++first)
        for (int second = 0xA1; second <= 0xBF; ++second)
            both.push_back({char(first), char(second)});
    // The first everyday name of each language that only UTF-8 holds.
    std::vector<std::string> pasted;
    for (const std::vector<std::string>& language : kEverydayNames)
        for (const std::string& name : fields_of(language, true))
            if (!valid_cp932(name)) {
                pasted.push_back(name);
                break;
            }
    Row& row = add("CP932 names that are UTF-8 too beside a proof name and a pasted UTF-8-only name");
    for (const std::string& name : both)
        for (const char* proof : {"背景", "ｱﾀﾘ"})
            for (const std::string& p : pasted)
                row.count({name, to_cp932(proof), p}, {0, 1}, false);
}

// Everyday UTF-8 names beside one of their language cut inside its last character.
void cut_rows()
{
    Row& row = add("everyday UTF-8 names beside a name of theirs cut inside its last character, files of 2-8");
    for (const std::vector<std::string>& language : kEverydayNames) {
        const std::vector<std::string> fields = fields_of(language, true);
        for (size_t n = 0; n < fields.size(); ++n) {
            const std::string& whole = fields[n];
            if (static_cast<unsigned char>(whole.back()) < 0x80)
                continue;
            const std::string cut = whole.substr(0, whole.size() - 1);
            for (size_t size = 2; size <= 8 && size <= fields.size(); ++size) {
                std::vector<std::string> file = {cut};
                std::vector<size_t> others;
                for (size_t i = 1; i < size; ++i) {
                    file.push_back(fields[(n + i) % fields.size()]);
                    others.push_back(i);
                }
                row.count(file, others, true);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    verbose = argc > 1 && std::strcmp(argv[1], "-v") == 0;
    everyday_rows();
    latin_rows();
    pasted_rows();
    cut_rows();
    proven_everyday_rows();
    proven_and_pasted_rows();
    proof_rows();
    kana_kanji_rows();
    vietnamese_start_rows();
    for (const Row& row : rows)
        print(row);
    return 0;
}
