// The optional input-device libraries: the first main window binds them from the program's
// "plugin" folder (the pointer library only with "tabletpc_api"), a second window binds nothing
// again, and a library that lacks an entry is inert or not bound at all.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QFile>

#include "app/window/main_window.h"
#include "app/app_fixture.h"
#include "paint/base/input_devices.h"
#include "paint/settings/config_file.h"
#include "platform/win32_qt.h"

using namespace paint;

namespace {

// Places test-built shared libraries in the fixture's plugin folder, starts the program, opens a
// main window and looks into the libraries from outside through dlopen and dlsym. The libraries
// and the setting file have to be in place before the start and the first window, because that
// window does the binding. The entry points, the setting, the pressure and the bound flag are
// globals that outlive a test, so the constructor and destructor put them into a known state.
class DeviceLibrariesTest : public testing::Test {
protected:
    // The flag is shared by the whole process; without clearing it, a window of an earlier test
    // would leave nothing for this test's first window to bind.
    DeviceLibrariesTest() { device_libraries_bound() = false; }
    ~DeviceLibrariesTest() override
    {
        // Empty entry points drop the pointers this test's libraries supplied, and the flag set
        // back to true keeps windows of later tests from binding.
        snavi_api() = snavi_entry_points();
        tabletpc_api() = tabletpc_entry_points();
        tabletpc_api_setting() = false;
        pointer_pressure() = 1024;
        device_libraries_bound() = true;
    }

    // Places a built test library in the program's plugin folder under its real name.
    void place(const char* built, const char* name)
    {
        fixture.write("plugin/" + std::string(name), "");
        // QFile::copy refuses to overwrite, so the empty file just written under the target name
        // must go first.
        QFile::remove(QString::fromStdString(fixture.native("plugin/" + std::string(name))));
        ASSERT_TRUE(QFile::copy(QString(KV_DEVICE_LIBS "/") + built,
                                QString::fromStdString(fixture.native("plugin/" + std::string(name)))));
    }
    void set_tabletpc_api(bool on)
    {
        c_config_file options;
        options.set_int("tabletpc_api", on ? 1 : 0);
        // The empty write comes before the save; the other way round it would wipe the saved
        // options.
        fixture.write("kvconfig/kvconfig.cfgb", "");
        options.save_binary(fixture.path("kvconfig\\kvconfig.cfgb"));
    }
    // The library at the plugin path when it is loaded, else null.
    void* loaded(const char* name) const
    {
        // RTLD_NOLOAD gives a handle only for a library already in the process, so the check
        // cannot cause the load it looks for. Each handle it gives adds a reference, which the
        // tests return with dlclose.
        return dlopen(fixture.native("plugin/" + std::string(name)).c_str(), RTLD_NOW | RTLD_NOLOAD);
    }
    // dlsym gives the address of the library's own counter, which is then read. The handle must
    // not be null, so the tests assert that first.
    static int init_calls(void* library) { return *static_cast<int*>(dlsym(library, "test_init_calls")); }
    static void* init_window(void* library) { return *static_cast<void**>(dlsym(library, "test_init_window")); }

    AppFixture fixture;
};

}  // namespace

TEST_F(DeviceLibrariesTest, TheFirstWindowBindsTheMouseAndLeavesThePointerLibraryWithoutTheSetting)
{
    place("snavi.so", "kv_snavi.so");
    place("tabletpc.so", "kv_tabletpc.so");
    set_tabletpc_api(false);
    fixture.start();
    TKovralForm first(0);
    void* snavi = loaded("kv_snavi.so");
    ASSERT_NE(snavi, nullptr);
    EXPECT_EQ(init_calls(snavi), 1);
    EXPECT_EQ(init_window(snavi), kvplatform::window_for_widget(&first));
    EXPECT_TRUE(snavi_api().present());
    EXPECT_NE(snavi_api().get_button_number, nullptr);
    EXPECT_EQ(loaded("kv_tabletpc.so"), nullptr) << "not even loaded while tabletpc_api is off";
    EXPECT_FALSE(tabletpc_api_setting());
    TKovralForm second(1);
    EXPECT_EQ(init_calls(snavi), 1) << "a second window loads nothing again";
    dlclose(snavi);
}

TEST_F(DeviceLibrariesTest, WithTheSettingThePointerLibraryReportsThePen)
{
    place("tabletpc.so", "kv_tabletpc.so");
    set_tabletpc_api(true);
    fixture.start();
    TKovralForm first(0);
    EXPECT_TRUE(tabletpc_api_setting());
    void* library = loaded("kv_tabletpc.so");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(init_calls(library), 1);
    ASSERT_NE(tabletpc_api().pointer_update, nullptr);
    const pen_info pen = read_pen_info();
    EXPECT_EQ(pen.screen_x, 5);
    EXPECT_EQ(pen.screen_y, 6);
    EXPECT_EQ(pointer_pressure(), 512);
    EXPECT_FALSE(snavi_api().present()) << "no 3D-mouse library in the folder";
    dlclose(library);
}

TEST_F(DeviceLibrariesTest, ALibraryMissingAnEntryIsInertOrNotBound)
{
    place("snavi_without_motion.so", "kv_snavi.so");
    place("tabletpc_without_pen_info.so", "kv_tabletpc.so");
    set_tabletpc_api(true);
    fixture.start();
    TKovralForm first(0);
    void* snavi = loaded("kv_snavi.so");
    ASSERT_NE(snavi, nullptr);
    EXPECT_EQ(init_calls(snavi), 1) << "its init still runs";
    EXPECT_NE(snavi_api().event_filter, nullptr);
    // A bound event filter alone does not make present() true.
    EXPECT_FALSE(snavi_api().present()) << "the event filter stays inert";
    // Here one lacking entry leaves the others null too, unlike the mouse library, which keeps the
    // entries it has.
    EXPECT_EQ(tabletpc_api().pointer_down, nullptr) << "pointer messages it could not report are not taken";
    EXPECT_EQ(tabletpc_api().init, nullptr);
    EXPECT_EQ(fixture.messages.size(), 0u) << "nothing is said";
    dlclose(snavi);
}
