// The built kv_devu_qt library as the program meets it: only its two exports visible, every
// symbol resolved at link time, and no library of the program but the shared platform.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "plugin_api/kv_devu_api.h"

namespace {

// Runs the command through the shell and returns its standard output. The exit status is dropped
// and a pipe that can't be opened gives an empty string, so callers have to check the text itself;
// error output is caught only if the command redirects it.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

// Takes the given capture group from the first match in each line, in the order of the text, and
// skips lines without a match. The group is copied into the result before the next getline,
// because the match points into line.
std::vector<std::string> lines_matching(const std::string& text, const std::regex& pattern, int group) {
    std::vector<std::string> found;
    std::istringstream in(text);
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, pattern)) found.push_back(m[group]);
    return found;
}

const std::string library = KV_DEVU_QT_LIBRARY;

TEST(LibraryTest, ItIsNamedWithoutALibPrefix) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is compared.
    EXPECT_EQ(library.substr(library.rfind('/') + 1), "kv_devu_qt.so");
}

TEST(LibraryTest, OnlyTheTwoExportsAreVisible) {
    const std::string symbols = run("readelf --dyn-syms -W '" + library + "'");
    ASSERT_FALSE(symbols.empty()) << "readelf gave nothing";
    // Defined global or weak symbols with default visibility (section index not UND).
    const std::regex defined(R"(^\s*\d+:\s+\S+\s+\d+\s+\S+\s+(GLOBAL|WEAK)\s+DEFAULT\s+\d+\s+(\S+))");
    std::vector<std::string> exported = lines_matching(symbols, defined, 2);
    // readelf lists symbols in table order, while the expected names are alphabetical.
    std::sort(exported.begin(), exported.end());
    EXPECT_EQ(exported, std::vector<std::string>({"kv_devu_get_api_version", "kv_devu_init"}));
}

TEST(LibraryTest, NmListsOnlyTheTwoExports) {
    // Unlike the readelf check, this filters by neither binding nor visibility, so another defined
    // dynamic symbol of whatever kind adds a line and fails the comparison.
    EXPECT_EQ(run("nm -D --defined-only '" + library + "' | awk '{print $3}' | sort"),
              "kv_devu_get_api_version\nkv_devu_init\n");
}

TEST(LibraryTest, ItNeedsNoLibraryOfTheProgramButThePlatform) {
    const std::string dynamic = run("readelf -d -W '" + library + "'");
    const std::vector<std::string> needed = lines_matching(dynamic, std::regex(R"(\(NEEDED\).*\[(.+)\])"), 1);
    ASSERT_FALSE(needed.empty());
    const std::regex allowed(R"(libkvplatform\.so|libQt5\w+\.so\.5|libstdc\+\+\.so\.\d+|libgcc_s\.so\.\d+|libc\.so\.\d+|libm\.so\.\d+|ld-linux.*|lib(a|ub|t)san\.so.*)");
    // regex_match has to cover the whole name, so a longer name that merely contains an allowed
    // one is refused.
    for (const std::string& lib : needed) EXPECT_TRUE(std::regex_match(lib, allowed)) << lib;
    // The list above only permits the platform library; this requires it.
    EXPECT_NE(std::find(needed.begin(), needed.end(), "libkvplatform.so"), needed.end());
}

TEST(LibraryTest, EverySymbolIsResolved) {
#ifdef KV_SANITIZER_BUILD
    GTEST_SKIP() << "the sanitizer runtimes come with the program";
#else
    // With -r ldd also processes the relocations of functions, and the redirect brings its error
    // messages into the text that is searched.
    const std::string report = run("ldd -r '" + library + "' 2>&1");
    // The two checks below look for text that must be absent and would pass on an empty report, so
    // this first proves that ldd resolved something.
    ASSERT_NE(report.find("libkvplatform.so"), std::string::npos) << report;
    EXPECT_EQ(report.find("undefined symbol"), std::string::npos) << report;
    EXPECT_EQ(report.find("not found"), std::string::npos) << report;
#endif
}

TEST(LibraryTest, TheProgramFindsTheExportsByName) {
    // RTLD_NOW makes an unresolved function fail here instead of at its first call.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto version = reinterpret_cast<kv_devu_get_api_version_fn>(dlsym(handle, "kv_devu_get_api_version"));
    auto init = reinterpret_cast<kv_devu_init_fn>(dlsym(handle, "kv_devu_init"));
    ASSERT_NE(version, nullptr);
    ASSERT_NE(init, nullptr);
    // Only the version function is called; the other export is just looked up.
    EXPECT_EQ(version(), 1);
    EXPECT_EQ(dlsym(handle, "_ZN6kvdevu9debug_logENSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"), nullptr);
    // The library is never unloaded, as in the program.
}

}  // namespace
