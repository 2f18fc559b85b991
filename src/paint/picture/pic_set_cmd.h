#pragma once
// The running-command guard: while it lives, the picture records the command that runs on it, so
// that the undo records and the drawing log of that command are grouped under its id; its end
// clears the record, also when the command leaves by an exception.
#include <cstdint>

#include "paint/picture/cpicture.h"

namespace paint {

class Pic;

class c_pic_set_cmd {
public:
    // Records the id on the picture; with id 0 or no picture the guard does nothing.
    c_pic_set_cmd(int32_t id, CPicture* picture) : id(picture ? id : 0), picture(id ? picture : nullptr)
    {
        if (this->id != 0)
            this->picture->set_running_command(this->id, nullptr);
    }
    virtual ~c_pic_set_cmd()
    {
        if (id != 0 && picture)
            picture->set_running_command(0, nullptr);
    }
    c_pic_set_cmd(const c_pic_set_cmd&) = delete;
    c_pic_set_cmd& operator=(const c_pic_set_cmd&) = delete;

    int32_t id;            // the recorded id; 0 when the guard does nothing
    CPicture* picture;     // the picture it was set on, or null
};

}  // namespace paint
