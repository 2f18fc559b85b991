#pragma once
// The picture's drawing log: an ordered list of painting records (brush-operation begins and
// ends, pen strokes with their samples, commands run on the picture) that can be played again
// onto the picture through the published brush engine. Every picture makes one; nothing
// records into it while the picture's log_recording_enabled answers false, which it always does.
#include <cstdint>

#include "paint/base/ptrvector.h"

namespace paint {

class CPicture;
class Pic;

class i_anime_logger {
public:
    i_anime_logger() = default;
    virtual ~i_anime_logger() = default;
    i_anime_logger(const i_anime_logger&) = delete;
    i_anime_logger& operator=(const i_anime_logger&) = delete;

    virtual void stroke_begin(double x, double y, double pressure, int32_t time) = 0;
    virtual void stroke_point(double x, double y, double pressure, int32_t time) = 0;
    virtual void stroke_end(double x, double y, double pressure, int32_t time) = 0;
    virtual void begin_paint(int32_t tool) = 0;
    virtual void end_paint() = 0;
    virtual void log_command(int32_t id) = 0;
    virtual void replay(CPicture* picture) = 0;
};

// One record of the log.
class c_anime_cmd {
public:
    c_anime_cmd() = default;
    virtual ~c_anime_cmd() = default;
    c_anime_cmd(const c_anime_cmd&) = delete;
    c_anime_cmd& operator=(const c_anime_cmd&) = delete;

    virtual void replay(Pic* /*picture*/) {}
};

// A brush operation began with the tool.
class cac_be_begin_paint : public c_anime_cmd {
public:
    explicit cac_be_begin_paint(int32_t tool) : tool(tool) {}
    void replay(Pic* picture) override;

    int32_t tool;
};

class cac_be_end_paint : public c_anime_cmd {
public:
    void replay(Pic* picture) override;
};

// A command ran on the picture.
class cac_set_command : public c_anime_cmd {
public:
    explicit cac_set_command(int32_t id) : id(id) {}
    void replay(Pic* picture) override;

    int32_t id;
};

// One pen stroke: pen down at the first point, moves, pen up at the last.
class cac_stroke : public c_anime_cmd {
public:
    struct c_point {
        float x = 0;
        float y = 0;
        float pressure = 0;
        int32_t time = 0;
    };

    cac_stroke() = default;
    ~cac_stroke() override;
    void add_point(double x, double y, double pressure, int32_t time);
    // A stroke under 3 points plays nothing.
    void replay(Pic* picture) override;

    ptrvector<c_point> points;   // owned
};

class c_anime_logger : public i_anime_logger {
public:
    c_anime_logger() = default;
    ~c_anime_logger() override;

    // Opens a new stroke (an open one is freed) whose first point has pressure 0.
    void stroke_begin(double x, double y, double pressure, int32_t time) override;
    // Adds the point to the open stroke; nothing without one.
    void stroke_point(double x, double y, double pressure, int32_t time) override;
    // Adds the last point, with pressure 0, and appends the stroke to the records; nothing
    // without an open stroke.
    void stroke_end(double x, double y, double pressure, int32_t time) override;
    void begin_paint(int32_t tool) override;
    void end_paint() override;
    void log_command(int32_t id) override;
    // Every record in order; nothing for a picture that is not a Pic.
    void replay(CPicture* picture) override;

    ptrvector<c_anime_cmd> records;   // owned
    cac_stroke* open_stroke = nullptr;   // owned until it ends
};

// The picture's log played onto it; nothing for a null picture or one without a log.
void replay_picture_log(CPicture* picture);

}  // namespace paint
