#pragma once
// The open and save file dialogs of the toolkit, over the system's file dialogs.
#include <string>

#include "core/vcvcl/tctrl.h"
#include "platform/win32_dialogs.h"

class TCommonDialog : public TComponent {};

class TOpenDialog : public TCommonDialog {
public:
    TOpenDialog();
    // True when a file was chosen: file_name then holds its path. A cancelled or failed dialog
    // leaves file_name as it was.
    virtual bool execute();

    std::string default_extension;
    std::string file_name;
    std::string initial_folder;
    OPENFILENAMEA record;

protected:
    bool run(DWORD flags, BOOL (*dialog)(OPENFILENAMEA*));
};

class TSaveDialog : public TOpenDialog {
public:
    bool execute() override;
};
