// A pen tablet for the program's screen tests, preloaded into the program. Qt's evdev tablet
// input (QT_QPA_GENERIC_PLUGINS=evdevtablet:/dev/kv-test-tablet) opens that device: this library
// opens the FIFO named by KV_TEST_TABLET_FIFO in its place, into which the test writes the
// device's input events, and answers the device queries: x and y 0-32767, pressure 0-1023.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/input.h>
#include <stdarg.h>
#include <cstdlib>
#include <cstring>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int tablet_fd = -1;

int open_via(const char* real_name, const char* path, int flags, int mode)
{
    int (*real)(const char*, int, ...) = reinterpret_cast<int (*)(const char*, int, ...)>(dlsym(RTLD_NEXT, real_name));
    const char* fifo = getenv("KV_TEST_TABLET_FIFO");
    if (!fifo || strcmp(path, "/dev/kv-test-tablet") != 0)
        return real(path, flags, mode);
    tablet_fd = real(fifo, flags, mode);
    return tablet_fd;
}

int mode_of(int flags, va_list args)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, int) : 0;
}

}  // namespace

EXPORT int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int mode = mode_of(flags, args);
    va_end(args);
    return open_via("open", path, flags, mode);
}

EXPORT int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int mode = mode_of(flags, args);
    va_end(args);
    return open_via("open64", path, flags, mode);
}

EXPORT int ioctl(int fd, unsigned long request, ...)
{
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);
    if (fd < 0 || fd != tablet_fd) {
        int (*real)(int, unsigned long, ...) = reinterpret_cast<int (*)(int, unsigned long, ...)>(dlsym(RTLD_NEXT, "ioctl"));
        return real(fd, request, arg);
    }
    if (request == EVIOCGRAB)
        return 0;
    const unsigned long x = EVIOCGABS(ABS_X), y = EVIOCGABS(ABS_Y), pressure = EVIOCGABS(ABS_PRESSURE);
    if (request == x || request == y || request == pressure) {
        auto* info = static_cast<input_absinfo*>(arg);
        *info = input_absinfo{};
        info->maximum = request == pressure ? 1023 : 32767;
        return 0;
    }
    errno = ENOTTY;
    return -1;
}
