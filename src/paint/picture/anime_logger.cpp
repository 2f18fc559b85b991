/*
 * Collects painting events as heap-allocated records and plays them back in list order. A stroke
 * grows in open_stroke from its begin to its end and only then joins the records, so it takes its
 * place in the order when it ends. On replay the brush records drive the engine that
 * stroke_replay_engine returns and do nothing when there is none, while command records go
 * straight to the picture.
 */
#include "paint/picture/anime_logger.h"

#include "paint/picture/cpicture.h"
#include "paint/picture/pic.h"
#include "paint/seams/stroke_replay.h"

namespace paint {

void cac_be_begin_paint::replay(Pic* picture)
{
    if (CBrushEngine* engine = stroke_replay_engine())
        engine->begin_stroke(picture, nullptr, tool);
}

void cac_be_end_paint::replay(Pic*)
{
    if (CBrushEngine* engine = stroke_replay_engine())
        engine->end_stroke();
}

void cac_set_command::replay(Pic* picture)
{
    picture->set_running_command(id, nullptr);
}

cac_stroke::~cac_stroke()
{
    for (int i = 0; i < points.size(); ++i)
        delete points[i];
    points.resize(0);
}

void cac_stroke::add_point(double x, double y, double pressure, int32_t time)
{
    auto* point = new c_point;
    point->x = static_cast<float>(x);
    point->y = static_cast<float>(y);
    point->pressure = static_cast<float>(pressure);
    point->time = time;
    points.push_back(point);
}

void cac_stroke::replay(Pic*)
{
    const int n = points.size();
    CBrushEngine* engine = stroke_replay_engine();
    if (n < 3 || !engine)
        return;
    const auto play = [&](const c_point& p, void (CBrushEngine::*step)(double, double, double, double)) {
        (engine->*step)(p.x, p.y, p.pressure, static_cast<double>(p.time));
    };
    play(*points[0], &CBrushEngine::pen_down);
    // With 5 points, point 0 puts the pen down, points 1 to 3 move it and point 4 lifts it.
    for (int i = 1; i < n - 1; ++i)
        play(*points[i], &CBrushEngine::pen_move);
    play(*points[n - 1], &CBrushEngine::pen_up);
}

c_anime_logger::~c_anime_logger()
{
    for (int i = 0; i < records.size(); ++i)
        delete records[i];
    records.resize(0);
    // A stroke that never ended is not among the records, so it is freed separately; deleting null
    // does nothing.
    delete open_stroke;
}

void c_anime_logger::stroke_begin(double x, double y, double, int32_t time)
{
    delete open_stroke;
    open_stroke = new cac_stroke;
    open_stroke->add_point(x, y, 0, time);
}

void c_anime_logger::stroke_point(double x, double y, double pressure, int32_t time)
{
    if (open_stroke)
        open_stroke->add_point(x, y, pressure, time);
}

void c_anime_logger::stroke_end(double x, double y, double, int32_t time)
{
    if (!open_stroke)
        return;
    open_stroke->add_point(x, y, 0, time);
    records.push_back(open_stroke);
    // The records own the stroke from here on; clearing the pointer keeps the destructor and the
    // next stroke_begin from deleting it a second time.
    open_stroke = nullptr;
}

void c_anime_logger::begin_paint(int32_t tool) { records.push_back(new cac_be_begin_paint(tool)); }

void c_anime_logger::end_paint() { records.push_back(new cac_be_end_paint); }

void c_anime_logger::log_command(int32_t id) { records.push_back(new cac_set_command(id)); }

void c_anime_logger::replay(CPicture* picture)
{
    Pic* pic = dynamic_cast<Pic*>(picture);
    if (!pic)
        return;
    for (int i = 0; i < records.size(); ++i)
        if (records[i])
            records[i]->replay(pic);
}

void replay_picture_log(CPicture* picture)
{
    if (picture && picture->drawing_log)
        picture->drawing_log->replay(picture);
}

}  // namespace paint
