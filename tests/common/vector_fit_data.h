#pragma once
// The recorded strokes kept with the tests for the fit checks, and the outputs of the independent
// transcription (tests/data/vector_fit/vec_fit_reference.py) to compare with.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vector_fit_data {

inline const char* const kStrokes[] = {"circle", "zigzag", "spiral", "slow_line"};

inline std::string folder()
{
    return std::string(KV_TESTS_DIR) + "/data/vector_fit/";
}

// The rows of numbers of one file, or none when it is missing.
inline std::vector<std::vector<double>> rows(const std::string& name)
{
    std::vector<std::vector<double>> out;
    std::ifstream in(folder() + name);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<double> row;
        double v;
        while (fields >> v)
            row.push_back(v);
        out.push_back(row);
    }
    return out;
}

}  // namespace vector_fit_data
