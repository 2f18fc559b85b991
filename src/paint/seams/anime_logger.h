#pragma once
// The picture's drawing log. Its recording belongs to the application core; the picture only
// creates it and its base part deletes it.
namespace paint {

class c_anime_logger {
public:
    c_anime_logger() = default;
    virtual ~c_anime_logger() = default;
    c_anime_logger(const c_anime_logger&) = delete;
    c_anime_logger& operator=(const c_anime_logger&) = delete;

    unsigned char enabled = 1;
};

}  // namespace paint
