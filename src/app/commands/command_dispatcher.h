#pragma once
// Area app/commands: every command by its id (the dispatcher, the command objects, the blocks'
// enable rules and handlers), the save and export commands, and what menus and buttons show of a
// command (texts, icons). It may use app/clipboard, app/core and the areas below them.
//
// Every command by its id. A menu-block id is 0x8000 + (block << 8) + item with item 0x00-0xFE
// (item 0xFF belongs to no block); scripts and the plug-in pass the id minus 0x8000. Menus,
// buttons, keys, scripts and the plug-in end in run_command (paint/canvas/app_commands.h, which
// the application points at dispatch_command while it exists); menus ask is_command_enabled and
// is_command_checked when they open, command buttons ask is_command_enabled on the 400 ms tick.
//
// The id blocks and their handlers: command_handlers.h (file, edit, image, channels, paths, sample
// brushes, tools, windows, help), layer_commands.cpp (the layer block with the moves past folders),
// option_commands.cpp (parameters, brush steps, colours, the division crop, brush text and the
// log's replay), picture_commands.h (the commands with a dialog, a preview or the brush engine);
// the 36 command objects in command_objects.h; the menu texts, checkable ids and shortcuts of
// command ids in command_texts.h.
//
// A command. An id with a command object (36 of them, in a map built on first use and never freed)
// runs only that object: its enable rule, its sound, its execute. Any other id is tested by
// is_command_enabled (id 0 always; a current vector layer leaves only the file, layer, view, window
// and help blocks and a few tool and brush ids; then the rule of the id's block from the
// dispatcher's table of block handlers); the free transform commits a floating object first; the
// sound plays (PlaySoundA from the sound folder, Qt Multimedia, asynchronous); c_pic_set_cmd
// records the id on the current picture (not for view, window and option ids, 0x9060 excepted)
// while the block's handler runs; command_depth keeps closed pictures and views alive meanwhile;
// anything thrown ends in the message "Unknown Error". The clipboard rule asks the platform, which
// keeps the answer until the system clipboard says it changed. Brush text crosses the clipboard as
// CF_TEXT: a code page 932 block inside the program, plain UTF-8 text for other programs.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "paint/canvas/app_commands.h"
#include "paint/picture/pic_set_cmd.h"

namespace paint {

class Command;
class Layer;
class Pic;

// The base of an id's block when id - base, taken unsigned, is at most 0xFE; -1 otherwise.
int command_block_base(int32_t id);

// Runs one command: a command object (its enable test, sound and execute, nothing else); else,
// when enabled, commits a floating object for 0x8324, plays the sound, records the id on the
// current picture (not 0x8B00-0x8BFE, 0x8D00-0x8DFE, 0x9000-0x90FE except 0x9060) and hands it
// to its block's handler. Never throws: any exception ends in the message "Unknown Error".
void dispatch_command(int32_t id);
// Points paint::run_command at dispatch_command (the application does so while it exists);
// false returns to the engine's stand-in.
void install_command_dispatcher(bool on);

// The Script menu's commands go to the runner the script host installs while it exists; without
// one they do nothing.
void set_script_menu_runner(void (*runner)(int id));

// The id of a relative one (scripts and the plug-in pass id - 0x8000); none when the sum would
// not fit an int.
std::optional<int32_t> command_id_from_relative(int value);

bool is_command_enabled(int32_t id);
bool is_command_checked(int32_t id);

// The command object of the id or null; the map is built on the first call and never freed.
Command* find_command(int32_t id);
// The 36 command objects by id; an existing key is never replaced.
void build_command_map(std::map<int32_t, Command*>& map);

// The id's sound, when it has one.
void play_command_sound(int32_t id);
// Plays <application folder>/<sound folder>/<name>.wav asynchronously; nothing while the sound
// folder (parameter 30440) is empty.
void play_sound_file(const std::string& name);

// The picture's index of the layer plus 1.
int layer_index_above(Pic* picture, Layer* layer);
// A new layer with both vector flags above the current one, made current; null when either
// argument is null or the picture makes no layer.
Layer* insert_vector_layer_above(Pic* picture, Layer* current);

}  // namespace paint
