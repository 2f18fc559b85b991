#pragma once
// Records of the numbered parameter registry. Each binds an id, a display label and limits to
// a process-wide variable that the record points to and never owns.
#include <string>

namespace paint {

class c_b_param {
public:
    std::string label;
    int id = 0;
    int default_value = 0;  // 0 or 1
    bool* variable = nullptr;
};

class c_i_param {
public:
    std::string label;
    int id = 0;
    int min = 0;
    int max = 0;
    int default_value = 0;
    // What a parameter-bound slider shows at max.
    int display_max = 0;
    int* variable = nullptr;
};

class c_d_param {
public:
    std::string label;
    int id = 0;
    double min = 0;
    double max = 0;
    double default_value = 0;
    double display_max = 0;
    double* variable = nullptr;
};

class c_s_param {
public:
    std::string label;
    int id = 0;
    std::string default_value;
    std::string* variable = nullptr;
};

}  // namespace paint
