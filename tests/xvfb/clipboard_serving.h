#pragma once
// Other programs beside this process's clipboard: they are run, and the owner awaited, while
// this process keeps handling events, so that it serves the clipboard to them meanwhile.
#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <iostream>
#include <string>
#include <unistd.h>

#include "common/program_output.h"
#include "common/waiting.h"

// Handles this process's events, so that it serves the clipboard, until the program ends or the
// time is up; whether it started and ended. The end may be noticed while the events are handled,
// after which waitForFinished answers false at once: the program's state decides.
inline bool serve_until_ended(QProcess& process, int ms)
{
    QElapsedTimer clock;
    clock.start();
    QApplication::processEvents();
    while (process.state() != QProcess::NotRunning && clock.elapsed() < ms) {
        process.waitForFinished(5);
        QApplication::processEvents();
    }
    return process.state() == QProcess::NotRunning && process.error() != QProcess::FailedToStart;
}

// Where the kernel holds each thread of a process: its id, name and wait channel
// ("futex_wait_queue", "do_sys_poll", ...), a line each.
inline std::string thread_waits_of(qint64 pid)
{
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString("?");
    };
    const QString tasks = QString("/proc/%1/task").arg(pid);
    std::string out;
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        out += (tid + " " + read(tasks + "/" + tid + "/comm") + ": " + read(tasks + "/" + tid + "/wchan") + "\n")
                   .toStdString();
    return out.empty() ? "(no such process)\n" : out;
}

// The stacks of a process's threads, walked in the background by eu-stack (or gdb, slower to
// start on a loaded machine) while this process goes on serving the clipboard; with where the
// kernel held each thread when the walk began.
class stack_capture {
public:
    static constexpr int kLimitMs = 180000;

    stack_capture() = default;
    stack_capture(const stack_capture&) = delete;
    stack_capture& operator=(const stack_capture&) = delete;
    ~stack_capture()
    {
        if (walker_.state() == QProcess::NotRunning)
            return;
        walker_.kill();
        walker_.waitForFinished();
    }

    void start(qint64 pid)
    {
        waits_ = thread_waits_of(pid);
        const QString pid_text = QString::number(pid);
        walker_.setProcessChannelMode(QProcess::MergedChannels);
        const QString eu_stack = QStandardPaths::findExecutable("eu-stack");
        const QString gdb = QStandardPaths::findExecutable("gdb");
        if (!eu_stack.isEmpty())
            walker_.start(eu_stack, {"-p", pid_text});
        else if (!gdb.isEmpty())
            walker_.start(gdb, {"-batch", "-nx", "-p", pid_text, "-ex", "thread apply all bt"});
    }

    // What was taken, the walk awaited for up to kLimitMs.
    std::string text()
    {
        std::string out = "threads (kernel wait as the walk began):\n" + waits_;
        if (walker_.program().isEmpty())
            return out + "(no eu-stack or gdb for the stacks)\n";
        if (!serve_until_ended(walker_, kLimitMs))
            out += "(the walk did not end in " + std::to_string(kLimitMs / 1000) + " s)\n";
        return out + walker_.readAll().toStdString();
    }

private:
    std::string waits_;
    QProcess walker_;
};

// The processor time a process's threads have used so far, in ms (-1 once it is gone). A program
// at work adds to it however slowly a loaded machine lets it; one waiting for an answer that never
// comes adds next to nothing.
inline qint64 cpu_ms_of(qint64 pid)
{
    QFile file(QString("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
    // The name in parentheses may hold spaces: utime and stime are the 12th and 13th fields after it.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toLongLong() + fields[12].toLongLong()) * 1000 / sysconf(_SC_CLK_TCK);
}

// How long run_serving waits for a program. A run whose processor time grew by less than a
// hundredth of stuck_ms in stuck_ms is stuck: it is ended and started again, up to `tries` times.
// A run still at work is waited for, up to working_ms, and then fails without another try.
struct serving_limits {
    int stuck_ms = 60000;
    int working_ms = kHelperLimitMs;
    int tries = 5;
};

enum class serving_end { ended, stuck, working_past_limit };

// Handles this process's events while the program runs, until it ends, stops working or has
// worked past the limit.
inline serving_end serve_while_working(QProcess& process, const serving_limits& limits)
{
    QElapsedTimer clock;
    clock.start();
    qint64 cpu_ms = 0;  // a new process starts with none
    for (;;) {
        serve_until_ended(process, limits.stuck_ms);
        if (process.state() == QProcess::NotRunning)
            return serving_end::ended;
        // -1: it has just ended, which the next events show.
        const qint64 now_ms = cpu_ms_of(process.processId());
        if (now_ms >= 0 && now_ms - cpu_ms < limits.stuck_ms / 100)
            return serving_end::stuck;
        if (clock.elapsed() >= limits.working_ms)
            return serving_end::working_past_limit;
        cpu_ms = now_ms;
    }
}

// Where a program's threads are and where this process's are, walked one after the other.
inline std::string stacks_of_both(qint64 pid)
{
    stack_capture theirs;
    theirs.start(pid);
    const std::string out = "its " + theirs.text();
    stack_capture ours;
    ours.start(QCoreApplication::applicationPid());
    return out + "this process's " + ours.text();
}

// Runs a program, feeding it the input, until it ends; its standard output followed by its
// standard error. `status` (when given) gets the exit code, or -1 when the program did not end
// normally; without it a status other than 0 fails the test. A stuck run is ended and started
// again, saying so with where its threads and this process's are; one stuck in every try fails
// the test, and so does one still at work past the limit (another try would not end sooner).
inline QByteArray run_serving(const QString& program, const QStringList& arguments, const QByteArray& input = {},
                              int* status = nullptr,
                              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                              const serving_limits& limits = {})
{
    const std::string command = (QStringList{program} + arguments).join(' ').toStdString();
    if (status)
        *status = -1;
    for (int attempt = 0; attempt < limits.tries; ++attempt) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        if (!input.isEmpty())
            process.write(input);
        process.closeWriteChannel();
        const serving_end end = serve_while_working(process, limits);
        if (end != serving_end::ended) {
            const std::string stacks = stacks_of_both(process.processId());
            process.kill();
            process.waitForFinished();
            if (end == serving_end::working_past_limit) {
                ADD_FAILURE() << command << " still working after " << limits.working_ms / 1000 << " s: ended\n"
                              << stacks;
                return {};
            }
            std::cerr << "run_serving: " << command << " stuck, its processor time grew by less than "
                      << limits.stuck_ms / 100 << " ms in " << limits.stuck_ms << " ms (try " << attempt + 1
                      << " of " << limits.tries << "): ended and started again\n"
                      << stacks << std::endl;
            continue;
        }
        const QByteArray said = process.readAllStandardOutput() + process.readAllStandardError();
        const bool normal = process.error() != QProcess::FailedToStart && process.exitStatus() == QProcess::NormalExit;
        const int code = normal ? process.exitCode() : -1;
        if (!status && code != 0)
            ADD_FAILURE() << program.toStdString() << " ended with status " << code << ": " << said.toStdString();
        if (status)
            *status = code;
        return said;
    }
    ADD_FAILURE() << command << " stuck in each of " << limits.tries << " tries";
    return {};
}

// Waits until the clipboard's owner changed to or from this process.
inline bool wait_for_owner(bool ours)
{
    return process_until([&] { return QApplication::clipboard()->ownsClipboard() == ours; });
}
