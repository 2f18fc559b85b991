#pragma once
// A program held still while a test looks at something that lasts only while it works (a
// progress window, a flash, a highlight): SIGSTOP holds every thread of it, so the look takes as
// long as it likes and cannot lose a race with a fast machine; the guard's end continues it
// (SIGCONT), also when a failed assertion leaves the scope early.
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QThread>
#include <limits>

#include "common/waiting.h"

class stopped_program {
public:
    explicit stopped_program(qint64 pid) : pid_(static_cast<pid_t>(pid)) { stopped_ = hold(); }
    ~stopped_program() { ::kill(pid_, SIGCONT); }
    stopped_program(const stopped_program&) = delete;
    stopped_program& operator=(const stopped_program&) = delete;

    // Whether every thread of the program stands stopped.
    bool stopped() const { return stopped_; }

    // Processor time the program's threads have run, in user and system mode; a program gone ran
    // forever.
    static qint64 cpu_ms(qint64 pid)
    {
        const QList<QByteArray> fields = stat_fields(QString("/proc/%1/stat").arg(pid));
        if (fields.size() < 13)
            return std::numeric_limits<qint64>::max();
        return (fields[11].toLongLong() + fields[12].toLongLong()) * 1000 / sysconf(_SC_CLK_TCK);
    }

    // Lets the program go on for a moment and holds it again; whether it is held.
    bool run_for(int ms)
    {
        ::kill(pid_, SIGCONT);
        QThread::msleep(static_cast<unsigned long>(ms));
        return stopped_ = hold();
    }

    // Lets the program go on until its threads together have run `ms` of processor time, or its
    // main thread has waited `ms` for nothing but its next event (asleep, not waiting for a
    // processor), and holds it again; whether it is held. On a busy machine the program gets only
    // a share of a processor: however long that takes, each run moves its work on by as much. All
    // its threads count: the main thread sleeps while the workers paint and composite for it, so
    // its own time alone would let a starved program do much more in one run than in another.
    bool run_for_work(int ms)
    {
        const qint64 until = program_cpu_ms() + ms;
        ::kill(pid_, SIGCONT);
        QElapsedTimer asleep;
        while (program_cpu_ms() < until) {
            if (main_thread_state() == 'R')
                asleep.invalidate();
            else if (!asleep.isValid())
                asleep.start();
            else if (asleep.elapsed() >= ms)
                break;
            QThread::msleep(2);
        }
        return stopped_ = hold();
    }

private:
    // The fields of a /proc stat file after the name: the state first; empty when it is gone.
    static QList<QByteArray> stat_fields(const QString& path)
    {
        QFile stat(path);
        const QByteArray line = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
        return line.isEmpty() ? QList<QByteArray>() : line.mid(line.lastIndexOf(')') + 2).split(' ');
    }
    char main_thread_state() const
    {
        const QList<QByteArray> fields = stat_fields(QString("/proc/%1/task/%1/stat").arg(pid_));
        return fields.isEmpty() || fields[0].isEmpty() ? 'X' : fields[0].at(0);
    }
    qint64 program_cpu_ms() const { return cpu_ms(pid_); }

    // SIGSTOP reaches each thread when the kernel next schedules it: held once every one shows
    // the stopped state (T). A program that has ended (no threads, or a zombie) is not held.
    bool hold()
    {
        if (::kill(pid_, SIGSTOP) != 0)
            return false;
        QByteArray states;
        wait_until([&] {
            states = thread_states();
            return states.isEmpty() || states.count('T') == states.size() || states.contains('Z') || states.contains('X');
        });
        return !states.isEmpty() && states.count('T') == states.size();
    }
    // Each thread's state letter from /proc; empty when the process is gone.
    QByteArray thread_states() const
    {
        const QString tasks = QString("/proc/%1/task").arg(pid_);
        QByteArray states;
        for (const QString& thread : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(tasks + "/" + thread + "/stat");
            // The state follows the name in parentheses, which may itself hold ") ".
            const QByteArray line = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
            if (!line.isEmpty())
                states += line.at(line.lastIndexOf(')') + 2);
        }
        return states;
    }

    pid_t pid_;
    bool stopped_ = false;
};
