// The script's string type against the AngelScript string add-on: within the add-on's safe
// bounds both give the same text for every function and operator a script reaches, and scripts
// see the same declarations; an array's elements have a bound too.
#include <gtest/gtest.h>

#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptmath.h>
#include <angelscript/scriptstdstring.h>

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/scripts/script_addons.h"

namespace {

using namespace AngelScript;

// An engine with the string type of one kind, which evaluates string expressions.
class engine_of {
public:
    explicit engine_of(bool ours) : engine(asCreateScriptEngine(ANGELSCRIPT_VERSION)), ours(ours)
    {
        if (ours) {
            paint::nas::register_script_addons(engine);
            return;
        }
        RegisterStdString(engine);
        RegisterScriptArray(engine, true);
        RegisterScriptMath(engine);
    }
    ~engine_of() { engine->ShutDownAndRelease(); }
    engine_of(const engine_of&) = delete;
    engine_of& operator=(const engine_of&) = delete;

    // The value of the expression, or "exception: " and the script's message.
    std::string eval(const std::string& expression) { return run("return " + expression + ";"); }
    // The string s after the statement.
    std::string edit(const std::string& statement) { return run(statement + "; return s;"); }
    // What the function body returns.
    std::string run(const std::string& body)
    {
        return run_module("string f() {\n  uint n = 0; string s = \"abcabc\";\n  " + body + "\n}\n");
    }
    // What the module's "string f()" returns.
    std::string run_module(const std::string& code)
    {
        asIScriptModule* module = engine->GetModule("m", asGM_ALWAYS_CREATE);
        module->AddScriptSection("s", code.data(), code.size());
        if (module->Build() < 0)
            return "build failed";
        asIScriptContext* context = engine->CreateContext();
        context->Prepare(module->GetFunctionByDecl("string f()"));
        std::string result;
        if (context->Execute() == asEXECUTION_FINISHED)
            result = ours ? static_cast<paint::nas::script_string*>(context->GetReturnObject())->text()
                          : *static_cast<std::string*>(context->GetReturnObject());
        else
            result = std::string("exception: ") + context->GetExceptionString();
        context->Release();
        return result;
    }

    // Every declaration a script sees: each type's behaviours, factories and methods, and the
    // global functions.
    std::vector<std::string> declarations() const
    {
        std::vector<std::string> lines;
        for (asUINT t = 0; t < engine->GetObjectTypeCount(); ++t) {
            const asITypeInfo* type = engine->GetObjectTypeByIndex(t);
            lines.push_back(std::string("type ") + type->GetName() + " " + std::to_string(type->GetFlags()));
            for (asUINT i = 0; i < type->GetBehaviourCount(); ++i) {
                asEBehaviours behaviour;
                const asIScriptFunction* function = type->GetBehaviourByIndex(i, &behaviour);
                lines.push_back(std::to_string(behaviour) + " " + function->GetDeclaration(true, false, true));
            }
            for (asUINT i = 0; i < type->GetFactoryCount(); ++i)
                lines.push_back(type->GetFactoryByIndex(i)->GetDeclaration(true, false, true));
            for (asUINT i = 0; i < type->GetMethodCount(); ++i)
                lines.push_back(type->GetMethodByIndex(i)->GetDeclaration(true, false, true));
        }
        for (asUINT i = 0; i < engine->GetGlobalFunctionCount(); ++i)
            lines.push_back(engine->GetGlobalFunctionByIndex(i)->GetDeclaration(true, false, true));
        return lines;
    }

private:
    asIScriptEngine* engine;
    bool ours;
};

TEST(ScriptAddOnsTest, ScriptsSeeTheAddOnsDeclarations)
{
    engine_of ours(true);
    engine_of addon(false);
    EXPECT_EQ(ours.declarations(), addon.declarations());
}

// A script's strings sit among its other values wherever its frame puts them: after values of
// odd sizes, as arguments, in loops and in objects. (The sanitizer build checks each string
// where the string's functions take it.)
TEST(ScriptStringTest, StringsWorkWhereverTheFrameKeepsThem)
{
    engine_of ours(true);
    const std::pair<const char*, const char*> cases[] = {
        {"string f() { return g(1, \"x\"); }\nstring g(int8 a, string t) { string u = t + a; return u; }", "x1"},
        {"string f() { int i = 1; string a = \"a\"; int j = 2; string b = a + i + j; return b; }", "a12"},
        {"string f() { double d = 0.5; int8 c = 3; string t; t = \"v\" + d; return t + c; }", "v0.53"},
        {"string f() { string r; for (int i = 0; i < 3; ++i) { int k = i; string p = \"\" + k; r += p; } return r; }",
         "012"},
        {"class C { int8 b; string m; }\nstring f() { C c; c.b = 2; c.m = \"m\"; return c.m + c.b; }", "m2"},
        {"string h(int a, int b, int c, string s, double d) { string t = s; t += a + b + c; return t + d; }\n"
         "string f() { return h(1, 2, 3, \"q\", 0.25); }",
         "q60.25"},
        {"string f() { array<string> a = {\"b\", \"a\"}; a.sortAsc(); int8 c = 1; string t = a[0]; return t + c + a[1]; }",
         "a1b"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(ours.run_module(code), text) << code;
}

TEST(ScriptStringTest, TheSameTextsAsTheAddOnWithinItsBounds)
{
    engine_of ours(true);
    engine_of addon(false);
    const char* expressions[] = {
        "formatInt(42)", "formatInt(-42, \"+\", 6)", "formatInt(42, \" \")", "formatInt(255, \"h\")",
        "formatInt(-1, \"H\", 4)", "formatInt(7, \"l0\", 5)", "formatInt(7, \"0\", 5)",
        "formatInt(-9223372036854775807 - 1)", "formatUInt(18446744073709551615)", "formatUInt(255, \"0H\", 8)",
        "formatUInt(3, \"l+\", 3) + \"|\"", "formatFloat(3.14159, \"\", 8, 3)", "formatFloat(-1e10, \"e\", 0, 4)",
        "formatFloat(1.5, \"E+\", 12, 2)", "formatFloat(0.5, \" \")", "formatFloat(parseFloat(\"-inf\"), \"+\", 6)", "formatFloat(-0.0, \"+\")",
        "formatFloat(2.5, \"l0\", 7, 1) + \"|\"",
        "\"\" + parseInt(\"-123abc\", 10, n) + \" \" + n", "\"\" + parseInt(\"+ff\", 16, n) + \" \" + n",
        "\"\" + parseInt(\"12\", 8, n) + \" \" + n", "\"\" + parseInt(\"-\", 10, n) + \" \" + n",
        "\"\" + parseInt(\"99999999999999999999\")", "\"\" + parseUInt(\"-1\", 10, n) + n", "\"\" + parseUInt(\"+1\", 10, n) + n", "\"\" + parseUInt(\"FFz\", 16, n) + n",
        "\"\" + parseFloat(\" 1.5e3x\", n) + \" \" + n", "\"\" + parseFloat(\"0x1p4\")", "\"\" + parseFloat(\"inf\")",
        "\"\" + parseFloat(\"\", n) + n",
        "\"ab\" + 1.5", "1.5 + \"ab\"", "\"x\" + float(0.1)", "\"\" + int64(-5)", "\"\" + uint64(5) + true + false",
        "\"\" + 1e300 + \" \" + 1e-7 + \" \" + 123456789.0", "s + 1", "2 + s",
        "s.substr(1)", "s.substr(6)", "s.substr(60)", "s.substr(1, 0)", "s.substr(2, 2)", "s.substr(4, 100)",
        "\"\" + s.findFirst(\"c\") + s.findFirst(\"c\", 3) + s.findFirst(\"c\", 99) + s.findFirst(\"\", 6)",
        "\"\" + s.findLast(\"b\") + s.findLast(\"b\", 3) + s.findLast(\"b\", -5) + s.findLast(\"z\")",
        "\"\" + s.findFirstOf(\"cb\", 2) + s.findFirstNotOf(\"ab\") + s.findLastOf(\"a\", 2) + s.findLastNotOf(\"c\")",
        "\"\" + s.length() + s.isEmpty() + string().isEmpty()", "\"\" + (s == \"abcabc\") + (s < \"b\") + (\"b\" > s)",
        "\"\" + s[2]", "\"\" + s[6]", "\"\" + s.opCmp(\"abd\") + s.opCmp(s) + \"b\".opCmp(s)",
        "formatInt(s.length(), \"\", 3) + s.substr(0, -1)",
    };
    for (const char* expression : expressions)
        EXPECT_EQ(ours.eval(expression), addon.eval(expression)) << expression;
    const char* edits[] = {
        "s.insert(0, \"x\")", "s.insert(6, s)", "s.insert(3, \"\")", "s.erase(1)", "s.erase(1, 2)", "s.erase(6)",
        "s.erase(0, 0)", "s.resize(3)", "s.resize(8)", "s += s", "s += 1.5", "s = 7", "s = true",
        "s = float(2.5)", "s += uint64(9)", "s[0] = 65",
    };
    for (const char* edit : edits)
        EXPECT_EQ(ours.edit(edit), addon.edit(edit)) << edit;
}

// What printf writes for the options as the string functions name them; `conversion` is "*.*f",
// "*lld" and the like, with the width (and precision) first among the values.
template <typename... Values>
std::string printf_text(const std::string& options, const std::string& conversion, Values... values)
{
    std::string format = "%";
    for (const auto& [option, flag] : {std::pair{'l', '-'}, {'+', '+'}, {' ', ' '}, {'0', '0'}})
        if (options.find(option) != std::string::npos)
            format += flag;
    format += conversion;
    std::string text(size_t(std::snprintf(nullptr, 0, format.c_str(), values...)), '\0');
    std::snprintf(&text[0], text.size() + 1, format.c_str(), values...);
    return text;
}

// "{a, b}" of the items, each in quotes when asked.
template <typename T>
std::string script_list(const std::vector<T>& items, const char* quote = "")
{
    std::ostringstream text;
    for (size_t i = 0; i < items.size(); ++i)
        text << (i ? ", " : "{") << quote << items[i] << quote;
    return text.str() + "}";
}

// Widths and precisions beyond what the C library is left to print still give printf's text:
// the zeros of a long precision and the padding of a wide field, around every kind of value.
TEST(ScriptStringTest, FormattingGivesPrintfsTextForEveryWidthAndPrecision)
{
    engine_of ours(true);
    const std::vector<std::string> values = {"0.1", "-2.5", "1e300", "-4.9e-324", "123456789.125", "-0",
                                             "1.7976931348623157e308", "inf", "-inf", "nan"};
    const std::vector<std::string> options = {"", "e", "E+", "l", "0", "+0", " 0e", "l0 "};
    const std::vector<int> widths = {0, 7, 40, 1500};
    const std::vector<int> precisions = {0, 3, 17, 1099, 1100, 1101, 1500};
    std::string expected;
    for (const std::string& value : values)
        for (const std::string& option : options)
            for (int width : widths)
                for (int precision : precisions) {
                    const char* kind = option.find('e') != std::string::npos   ? "*.*e"
                                       : option.find('E') != std::string::npos ? "*.*E"
                                                                                : "*.*f";
                    expected += printf_text(option, kind, width, precision, std::strtod(value.c_str(), nullptr)) + "\n";
                }
    EXPECT_EQ(ours.run("array<string> v = " + script_list(values, "\"") + ", o = " + script_list(options, "\"") +
                       ";\n  array<uint> w = " + script_list(widths) + ", p = " + script_list(precisions) +
                       ";\n  s = \"\";\n"
                       "  for (uint a = 0; a < v.length(); ++a) for (uint b = 0; b < o.length(); ++b)\n"
                       "  for (uint c = 0; c < w.length(); ++c) for (uint d = 0; d < p.length(); ++d)\n"
                       "    s += formatFloat(parseFloat(v[a]), o[b], w[c], p[d]) + \"\\n\";\n  return s;"),
              expected);

    const std::vector<std::pair<const char*, long long>> integers = {{"0", 0},
                                                                     {"42", 42},
                                                                     {"-42", -42},
                                                                     {"-9223372036854775807 - 1", INT64_MIN},
                                                                     {"9223372036854775807", INT64_MAX}};
    for (const auto& [literal, value] : integers)
        for (const std::string option : {"", "+", " ", "0", "l0", "h", "H0", "+0"})
            for (int width : {0, 3, 25}) {
                const char* hex = option.find('h') != std::string::npos   ? "*llx"
                                  : option.find('H') != std::string::npos ? "*llX"
                                                                           : nullptr;
                const std::string call = "(" + std::string(literal) + ", \"" + option + "\", " + std::to_string(width) + ")";
                EXPECT_EQ(ours.eval("formatInt" + call), printf_text(option, hex ? hex : "*lld", width, value)) << call;
                if (value >= 0) {
                    EXPECT_EQ(ours.eval("formatUInt" + call),
                              printf_text(option, hex ? hex : "*llu", width, static_cast<unsigned long long>(value)))
                        << call;
                }
            }
}

// One call cannot keep the program printing for seconds: a precision or width in the millions
// gives its whole text at once, and one past the string bound stops the script.
TEST(ScriptStringTest, HugePrecisionsAndWidthsGiveTheirTextOrStopTheScript)
{
    engine_of ours(true);
    const size_t precision = 67108000;
    const std::string tenth = ours.eval("formatFloat(0.1, \"\", 0, " + std::to_string(precision) + ")");
    ASSERT_EQ(tenth.size(), precision + 2);
    const std::string digits = printf_text("", ".*f", 1100, 0.1);
    EXPECT_EQ(tenth.substr(0, digits.size()), digits);
    EXPECT_EQ(tenth.find_first_not_of('0', digits.size()), std::string::npos);
    const std::string tiny = ours.eval("formatFloat(parseFloat(\"-4.9e-324\"), \"E\", 0, 1000000)");
    ASSERT_EQ(tiny.size(), 1000000u + 8);
    EXPECT_EQ(tiny.substr(0, 6), "-4.940");
    EXPECT_EQ(tiny.substr(tiny.size() - 6), "0E-324");

    const std::string wide = ours.eval("formatFloat(2.5, \"+0\", 67108000, 1)");
    ASSERT_EQ(wide.size(), 67108000u);
    EXPECT_EQ(wide.substr(0, 3) + wide.substr(wide.size() - 3), "+002.5");
    const std::string right = ours.eval("formatInt(-7, \"l\", 67108000)");
    ASSERT_EQ(right.size(), 67108000u);
    EXPECT_EQ(right.substr(0, 3), "-7 ");

    for (const char* call : {"formatFloat(1e300, \"\", 0, 67108800)", "formatFloat(1, \"\", 0, 4294967295)",
                             "formatFloat(1, \"\", 67108865)", "formatUInt(1, \"\", 4294967295)"})
        EXPECT_EQ(ours.eval(call), "exception: String too long (more than 64 MiB)") << call;
}

// The minor page faults of this thread so far: each page of a new large block is one when it is
// first written.
long page_faults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// A number printed to a width or precision near the bound costs no more than making its text once,
// the variable that takes it included: the call makes its text at its whole size, and the
// engine's copy of the result into the variable shares the text. A copy that is changed after
// is a text of its own.
TEST(ScriptStringTest, AWideNumberIsMadeOnce)
{
    engine_of ours(true);
    const size_t width = 67108000;
    long made_once = page_faults();
    {
        const std::string text(width, ' ');
        EXPECT_EQ(text[width / 2], ' ');
    }
    made_once = page_faults() - made_once;
    const std::string w = std::to_string(width);
    for (const std::string& call : {"formatFloat(2.5, \"+0\", " + w + ", 1)", "formatInt(-7, \"l\", " + w + ")",
                                   "formatUInt(255, \"H\", " + w + ")", "formatFloat(0.1, \"\", 0, " + w + " - 2)",
                                   "formatFloat(0.1, \"l\", " + w + ", 6000000)"}) {
        for (const std::string& body : {"string t = " + call + ";", "string t;\n  t = " + call + ";"}) {
            const long before = page_faults();
            EXPECT_EQ(ours.run(body + "\n  return \"\" + t.length();"), w) << body;
            EXPECT_LT(page_faults() - before, made_once * 3 / 2) << body << " against " << made_once;
        }
    }
    EXPECT_EQ(ours.run("string t = formatInt(-7, \"l\", 5);\n  string u = t;\n  u[0] = 65;\n  t.insert(2, \"x\");\n"
                       "  return t + \"|\" + u;"),
              "-7x   |A7   ");
}

TEST(ScriptStringTest, PositionsOutsideTheStringStopTheScript)
{
    engine_of ours(true);
    for (const char* statement : {"s.insert(7, \"x\")", "s[6] = 1", "s.erase(7)"})
        EXPECT_EQ(ours.edit(statement), "exception: Out of range") << statement;
}

TEST(ScriptArrayTest, ElementsBeyondTheBoundStopTheScript)
{
    engine_of ours(true);
    EXPECT_EQ(ours.eval("\"\" + array<int>(1000, 7)[999] + array<array<int>>(1000).length()"), "71000");
    EXPECT_EQ(ours.eval("\"\" + array<uint8>(40 << 20).length()"), std::to_string(40 << 20));
    EXPECT_EQ(ours.eval("\"\" + array<array<int>>(60000).length() + array<string>(1 << 20).length()"), "600001048576");
    for (const char* body : {"array<uint8> a(70 << 20);", "array<int> a(20 << 20, 7);", "array<int> a;\n  a.resize(20 << 20);",
                             "array<int> a;\n  a.reserve(20 << 20);", "array<array<int>> a(9 << 20);",
                             "array<array<int>> a;\n  a.resize(1 << 20);", "array<array<int>> a(65536);",
                             "array<array<int>> a(40000);\n  a.insertAt(0, a);",
                             "array<string> a(1, \"x\");\n  a.resize(9 << 20);"})
        EXPECT_EQ(ours.run(std::string(body) + "\n  return \"\";"), "exception: Out of memory") << body;
}

// A range's start and count past the end, whose sum wraps in 32 bits.
TEST(ScriptArrayTest, RangesFarPastTheEnd)
{
    engine_of ours(true);
    const std::string four = "array<int> a = {3, 1, 2, 5};\n  ";
    const std::string text = "\n  s = \"\";\n  for (uint i = 0; i < a.length(); ++i) s += a[i];\n  return s;";
    EXPECT_EQ(ours.run(four + "a.removeRange(1, 4294967295);" + text), "3");
    EXPECT_EQ(ours.run(four + "a.removeRange(4, 1);" + text), "3125");
    EXPECT_EQ(ours.run(four + "a.sortAsc(1, 3);" + text), "3125");
    EXPECT_EQ(ours.run(four + "a.sortDesc(0, 3);" + text), "3215");
    for (const char* sort : {"a.sortDesc(2147483648, 2147483650);", "a.sortAsc(2, 4294967295);", "a.sortAsc(3, 2);"})
        EXPECT_EQ(ours.run(four + sort + text), "exception: Index out of bounds") << sort;
    EXPECT_EQ(ours.run(four + "a.sortAsc(9, 1);" + text), "3125");
}

}  // namespace
