#pragma once
// Hand-made PSD files for the format tests and the fuzz seeds: big-endian fields, PackBits rows,
// layer records and composites, for the cases our writer never produces.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

inline std::string be16(int v) { return {char(v >> 8 & 0xFF), char(v & 0xFF)}; }
inline std::string be32(int64_t v)
{
    return {char(v >> 24 & 0xFF), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)};
}

// One row as PackBits literals of up to 128 bytes.
inline std::string packbits_literal(const std::string& row)
{
    std::string out;
    for (size_t i = 0; i < row.size(); i += 128) {
        const std::string piece = row.substr(i, 128);
        out += char(piece.size() - 1) + piece;
    }
    return out;
}

// Channel data: the compression word and the rows (RLE: the counts, then the packed rows).
inline std::string channel_data(const std::vector<std::string>& rows, bool rle = true)
{
    std::string out = be16(rle ? 1 : 0);
    if (!rle) {
        for (const std::string& row : rows)
            out += row;
        return out;
    }
    std::string packed;
    for (const std::string& row : rows) {
        out += be16(int(packbits_literal(row).size()));
        packed += packbits_literal(row);
    }
    return out + packed;
}

inline std::vector<std::string> plane(int width, int height, char value)
{
    return std::vector<std::string>(size_t(height), std::string(size_t(width), value));
}

struct PsdLayerSpec {
    int top = 0, left = 0, bottom = 0, right = 0;
    std::vector<std::pair<int, std::string>> channels;   // id, channel data
    std::string key = "norm";
    std::string name = "a";
    std::string mask;        // mask data without its size field; empty for none
    std::string extra;       // additional layer information blocks
};

struct PsdBuilder {
    int width = 4, height = 3, channels = 3, mode = 3, depth = 8;
    std::string resources;
    std::vector<PsdLayerSpec> layers;
    bool layer_section = true;
    std::string composite;   // the whole image data section

    static std::string resource(int id, const std::string& data)
    {
        std::string out = "8BIM" + be16(id) + std::string(2, '\0') + be32(int64_t(data.size())) + data;
        if (data.size() % 2)
            out.push_back('\0');
        return out;
    }

    std::string record(const PsdLayerSpec& l) const
    {
        std::string out = be32(l.top) + be32(l.left) + be32(l.bottom) + be32(l.right) + be16(int(l.channels.size()));
        for (const auto& c : l.channels)
            out += be16(c.first) + be32(int64_t(c.second.size()));
        out += "8BIM" + l.key + char(255) + '\0' + '\0' + '\0';
        std::string name = char(l.name.size()) + l.name;
        while (name.size() % 4)
            name.push_back('\0');
        const std::string extra = be32(int64_t(l.mask.size())) + l.mask + be32(0) + name + l.extra;
        return out + be32(int64_t(extra.size())) + extra;
    }

    std::string bytes() const
    {
        std::string out = "8BPS" + be16(1) + std::string(6, '\0') + be16(channels) + be32(height) + be32(width) +
                          be16(depth) + be16(mode) + be32(0) + be32(int64_t(resources.size())) + resources;
        std::string info;
        if (!layers.empty()) {
            info = be16(int(layers.size()));
            for (const PsdLayerSpec& l : layers)
                info += record(l);
            for (const PsdLayerSpec& l : layers)
                for (const auto& c : l.channels)
                    info += c.second;
            info = be32(int64_t(info.size())) + info;
        }
        const std::string section = layer_section ? info + be32(0) : "";
        out += be32(int64_t(section.size())) + section;
        return out + composite;
    }

    // An RLE composite of every channel filled with its value.
    void set_composite(const std::vector<char>& values)
    {
        std::string counts, rows;
        for (char v : values)
            for (const std::string& row : plane(width, height, v)) {
                counts += be16(int(packbits_literal(row).size()));
                rows += packbits_literal(row);
            }
        composite = be16(1) + counts + rows;
    }
};
