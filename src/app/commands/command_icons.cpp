/*
 * Maps command ids to icon files and loads them for display, with an empty name or a null pixmap
 * standing for "no icon", so callers need no error path.
 */
#include "app/commands/command_icons.h"

#include <QFile>

#include "app/base/app_dirs.h"

QString command_icon_file(int id)
{
    // The ids are the decimal forms of the hex ids used elsewhere: 33537 is 0x8301. Channel
    // commands 34326 (0x8616) and 34327 (0x8617) share the layer icons.
    switch (id) {
    case 33537: return "cmd/undo.png";
    case 33538: return "cmd/redo.png";
    case 34049:
    case 34326: return "new_layer.bmp";
    case 34051:
    case 34327: return "del_layer.bmp";
    case 34058: return "cmd/clear_layer.png";
    case 34105: return "new_folder.bmp";
    case 34131: return "cmd/layer_move_up.png";
    case 34132: return "cmd/layer_move_down.png";
    case 35602: return "zoomin_s.bmp";
    case 35603: return "zoomout_s.bmp";
    case 35604: return "scale1.bmp";
    case 35607: return "rotate_reset.bmp";
    case 35616: return "cmd/hreverse.png";
    case 35640: return "rotate_cw.bmp";
    case 35641: return "rotate_ccw.bmp";
    default: return {};
    }
}

QPixmap command_icon_pixmap(int id)
{
    const QString file = command_icon_file(id);
    if (file.isEmpty())
        return {};
    const QString path = get_app_dir() + "/icon/" + file;
    if (!QFile::exists(path))
        return {};
    return QPixmap(path);
}
