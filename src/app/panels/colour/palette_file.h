#pragma once
// The ".act" swatch palette: 256 entries of red, green and blue bytes, 768 bytes with no header.
#include <functional>
#include <string>

#include "paint/color/color_mgr.h"

class t_stream;

constexpr int kPaletteEntries = 256;
constexpr int kPaletteFileSize = 3 * kPaletteEntries;

// Reads entries from the stream (taking it over) into the 256 entries, each with its hue,
// saturation and value; entries the data does not hold (a stream that fails, a short file)
// become white, bytes after the 768th are ignored. The number of entries read; never throws.
int read_palette(t_stream* raw, paint::Color* entries);
// The same from a file: a missing file or one that cannot be opened gives white entries.
int read_palette_file(const std::string& path, paint::Color* entries);

// Opens the raw stream that a save writes (by default it creates the file).
using palette_opener = std::function<t_stream*(const std::string& path)>;
// Writes the 768 bytes beside the file (its name plus ".kvtmp") and puts them in its place only
// once all were written and closed, so that a failed save leaves the previous file as it was.
// False on failure; never throws.
bool write_palette_file(const std::string& path, const paint::Color* entries, const palette_opener& open = {});
