// Packet traces through the tablet's hold-back, smoothing and correction, compared with an
// independent Python transcription of the same rules (tablet_reference.py beside this file):
// a circle, a zigzag with sharp corners, a slow then fast stroke and repeated samples, through
// plain levels 1, 4 and 14 and correction levels 1, 4 and 14 at strengths 0, 3 and 8.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tools/tablet_fixture.h"

using namespace paint;

namespace {

// A point is x, y and pressure. The tolerance is relative for expected values above 1 in size and
// absolute below that.
struct trace {
    const char* name;
    std::vector<std::array<double, 3>> points;
    double tolerance;
};

std::vector<trace> traces()
{
    std::vector<trace> all;
    trace circle{"circle", {}, 1e-9};
    // 27 steps of 0.25 radians make 6.75, a little over a full turn, so the stroke runs past its
    // own start; pressure climbs from 300 to 3000.
    for (int i = 0; i < 28; ++i)
        circle.points.push_back({200 + 60 * std::cos(i * 0.25), 150 + 60 * std::sin(i * 0.25), 300.0 + 100 * i});
    all.push_back(circle);
    trace zigzag{"zigzag", {}, 1e-9};
    double x = 10, y = 10;
    for (int i = 0; i < 28; ++i) {
        const double turn = (i / 6) % 2 ? -1.0 : 1.0;  // a sharp corner every six samples
        x += 5;
        y += turn * 8.5;
        // Pressure repeats every five samples while the corners come every six, so the two
        // patterns shift against each other along the stroke.
        zigzag.points.push_back({x, y, 2000.0 + (i % 5) * 300});
    }
    all.push_back(zigzag);
    trace slow_fast{"slow then fast", {}, 1e-9};
    x = 0;
    for (int i = 0; i < 28; ++i) {
        // The pen covers 10.5 pixels in the first 14 samples and 196 in the last 14: many packets
        // on a short path, then few on a long one.
        x += i < 14 ? 0.75 : 14;
        slow_fast.points.push_back({x, 40 + 0.3 * i, 4095.0});
    }
    all.push_back(slow_fast);
    trace repeated{"repeated samples", {}, 1e-6};
    for (int i = 0; i < 9; ++i)
        for (int k = 0; k < 3; ++k)
            repeated.points.push_back({100.0 + 7 * i, 100.0 + 4 * (i % 4), 1500.0 + 100 * k});
    all.push_back(repeated);
    return all;
}

struct setup {
    bool correction;
    int level;
    int strength;
};

// Three plain setups at a fixed strength of 3 and nine correction setups, 12 in all; with four
// traces that makes 48 cases.
std::vector<setup> setups()
{
    std::vector<setup> all;
    for (const int level : {1, 4, 14})
        all.push_back({false, level, 3});
    for (const int level : {1, 4, 14})
        for (const int strength : {0, 3, 8})
            all.push_back({true, level, strength});
    return all;
}

// 17 significant digits bring a double back unchanged from text, so the comparison measures the
// arithmetic and not the printing.
std::string number(double v)
{
    std::ostringstream out;
    out.precision(17);
    out << v;
    return out.str();
}

void write_line(std::ostringstream& out, const char* tag, const c_packet& p)
{
    out << tag << ' ' << number(p.x) << ' ' << number(p.y) << ' ' << number(p.pressure) << '\n';
}

// Plain mode hands out one packet per next_packet call until it returns false. Correction mode
// makes one collect_corrected call and prints both of its lists, settled first.
void drain(test_tablet& t, bool correction, std::ostringstream& out)
{
    if (!correction) {
        // read_index has already moved past the packet just handed out, hence the - 1.
        while (t.next_packet())
            write_line(out, "out", *t.packets[t.read_index - 1]);
        return;
    }
    t.collect_corrected();
    for (int i = 0; i < t.settled.size(); ++i)
        write_line(out, "settled", *t.settled[i]);
    for (int i = 0; i < t.tentative.size(); ++i)
        write_line(out, "tentative", *t.tentative[i]);
}

// Runs one trace through the C++ tablet; the script the Python side reads goes to `input`.
std::string run(const trace& tr, const setup& s, std::ostringstream& input)
{
    std::ostringstream out;
    const std::string head = std::string("case ") + (s.correction ? "correction " : "plain ") +
                             std::to_string(s.level) + ' ' + std::to_string(s.strength) + " 15";
    input << head << '\n';
    out << head << '\n';
    test_tablet t;
    t.start(s.level, s.strength, s.correction);
    for (size_t i = 0; i < tr.points.size(); ++i) {
        const auto& p = tr.points[i];
        t.push(p[0], p[1], p[2]);
        input << "p " << number(p[0]) << ' ' << number(p[1]) << ' ' << number(p[2]) << '\n';
        // The correction is drained every third packet (the transcription is slow), and
        // advanced without handing out every fifth.
        if (!s.correction || i % 3 == 2) {
            input << "d\n";
            drain(t, s.correction, out);
        }
        // At i = 14 this holds together with the condition above, so that packet gets a drain, an
        // advance and a second drain. No "d" is written after "a" or "up": the reader has to drain
        // at those on its own.
        if (s.correction && i % 5 == 4) {
            t.advance_corrected();
            input << "a\n";
            drain(t, s.correction, out);
        }
    }
    // Lifting the pen lets the held-back packets out; without the drain below, the end of each
    // stroke would go uncompared.
    t.pen_down = false;
    input << "up\n";
    drain(t, s.correction, out);
    return out.str();
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

}  // namespace

TEST(TabletReference, TracesMatchAnIndependentTranscription)
{
    TabletSettings settings;
    std::ostringstream input, ours;
    // Filled in the order the cases are run, which is the order of the "case" lines that index it
    // below.
    std::vector<double> tolerance;  // per case
    for (const trace& tr : traces())
        for (const setup& s : setups()) {
            ours << run(tr, s, input);
            tolerance.push_back(tr.tolerance);
        }
    QProcess python;
    python.start("python3", {QString(KV_SOURCE_DIR) + "/tests/tools/tablet_reference.py"});
    ASSERT_TRUE(python.waitForStarted()) << "python3 is needed";
    python.write(QByteArray::fromStdString(input.str()));
    // Closing the channel gives the script its end of input; a reader that waits for it would
    // otherwise run into the timeout.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(120000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const std::vector<std::string> want = lines_of(python.readAllStandardOutput().toStdString());
    const std::vector<std::string> got = lines_of(ours.str());
    // Equal counts are required before the loop, since it reads want[i] for every i of got.
    ASSERT_EQ(got.size(), want.size());
    int case_index = -1;
    std::string case_name;
    int outputs = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        std::istringstream g(got[i]), w(want[i]);
        std::string gtag, wtag;
        g >> gtag;
        w >> wtag;
        ASSERT_EQ(gtag, wtag) << "line " << i << " of " << case_name;
        if (gtag == "case") {
            ++case_index;
            case_name = got[i];
            ASSERT_EQ(got[i], want[i]);
            continue;
        }
        ++outputs;
        for (int k = 0; k < 3; ++k) {
            double gv = 0, wv = 0;
            g >> gv;
            w >> wv;
            ASSERT_TRUE(std::isfinite(gv)) << case_name;
            // An expected 200 at 1e-9 allows a difference of 2e-7; an expected 0.1 allows 1e-9
            // itself, as the scale stops at 1.
            EXPECT_NEAR(gv, wv, tolerance[case_index] * std::max(1.0, std::fabs(wv)))
                << case_name << " line " << i << " value " << k;
        }
    }
    EXPECT_EQ(case_index + 1, static_cast<int>(traces().size() * setups().size()));
    EXPECT_GT(outputs, 1000);
}
