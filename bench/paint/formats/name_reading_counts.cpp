// Counts, family by family, the names of the generated corpus (name_corpus.h) that the reader of
// name fields without Unicode blocks misreads: a name is read right when it is read in the encoding
// its writer wrote it in (ASCII names read the same both ways and are not counted). Also counts the
// names read as UTF-8 that hold a code point left unassigned, which no reading may give.
//   name_reading_counts [seed] [--fields FILE]
// prints "family<TAB>misread<TAB>counted" lines; --fields writes a line "family<TAB>1<TAB>bytes<TAB>
// writer" per counted name in corpus order, 1 read right and 0 misread, the field's bytes in hex and
// its writer's encoding ("utf8" or "cp932"), for comparing readers name by name.
// The compare-name-readers script builds it against each reader of the history.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>

#include <QChar>
#include <QString>
#include <QVector>

#include "name_corpus.h"
#include "paint/formats/psd_name_reading.h"

namespace {

// Whether a UTF-8 text holds a code point left unassigned, but for those of Arabic Extended-B
// (U+0870-089F), which Unicode 14.0 filled after Qt's tables and the corpus's newer names use.
bool has_unassigned(const std::string& utf8)
{
    for (const uint c : QString::fromStdString(utf8).toUcs4())
        if (c <= 0xFFFF && QChar::category(c) == QChar::Other_NotAssigned && (c < 0x870 || c > 0x89F))
            return true;
    return false;
}

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes)
        out += {digits[c >> 4], digits[c & 15]};
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    uint32_t seed = 1;
    const char* bits_path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fields") == 0 && i + 1 < argc)
            bits_path = argv[++i];
        else
            seed = uint32_t(std::strtoul(argv[i], nullptr, 10));
    }
    std::vector<std::string> order;
    std::map<std::string, std::pair<size_t, size_t>> counts;   // misread, counted
    size_t unassigned = 0;
    std::string bits;
    for (const name_corpus::File& f : name_corpus::files(seed)) {
        std::vector<paint::PsdNameField> fields;
        for (const std::string& field : f.fields)
            fields.push_back({&field, nullptr});
        const bool file_utf8 = paint::name_fields_are_utf8(fields);
        if (!counts.count(f.family))
            order.push_back(f.family);
        auto& [misread, counted] = counts[f.family];
        for (size_t i = 0; i < f.fields.size(); ++i) {
            const bool utf8 = paint::field_read_as_utf8(f.fields[i], file_utf8);
            unassigned += utf8 && has_unassigned(f.fields[i]);
            if (!f.counted[i])
                continue;
            ++counted;
            const bool right = utf8 == f.utf8[i];
            misread += !right;
            bits += f.family + (right ? "\t1\t" : "\t0\t") + hex(f.fields[i]) + (f.utf8[i] ? "\tutf8\n" : "\tcp932\n");
        }
    }
    for (const std::string& family : order)
        std::printf("%s\t%zu\t%zu\n", family.c_str(), counts[family].first, counts[family].second);
    std::printf("names read as UTF-8 with an unassigned code point (any family)\t%zu\t-\n", unassigned);
    if (bits_path)
        std::ofstream(bits_path) << bits;
    return 0;
}
