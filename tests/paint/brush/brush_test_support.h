#pragma once
// A published brush manager for the duration of a test, in a temporary application folder, and
// a listener that records what it was told.
#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/brush_text.h"
#include "paint/brush/published_brush_mgr.h"
#include "paint/settings/settings_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

// The records of a brush text by key ("b.n2" to "133").
using BrushRecords = std::map<std::string, std::string>;
inline BrushRecords brush_records(const std::string& text) {
    BrushRecords map;
    for_each_brush_text_record(text, [&map](const std::string& r) {
        const size_t eq = r.find('=');
        map[r.substr(0, eq)] = r.substr(eq + 1);
    });
    return map;
}

class RecordingBrushUi : public paint::c_brush_ui {
public:
    void current_brush_switched(paint::c_brush* new_brush, paint::c_brush* old_brush) override {
        switches.emplace_back(new_brush, old_brush);
    }
    void brush_changed(paint::c_brush* brush, int code) override {
        codes.push_back(code);
        changed.push_back(brush);
    }
    std::vector<std::pair<paint::c_brush*, paint::c_brush*>> switches;
    std::vector<int> codes;
    std::vector<paint::c_brush*> changed;
};

class BrushMgrFixture : public testing::Test {
protected:
    void SetUp() override { register_brush_ui(&ui); }

    paint::c_brush* brush() { return mgr.current_brush(); }

    SettingsFolder folder;
    PublishedBrushMgr published;
    paint::c_brush_mgr& mgr = *published;
    RecordingBrushUi ui;
};
