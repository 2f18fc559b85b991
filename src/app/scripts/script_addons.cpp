// The script's string type with bounded sizes, the arrays' memory within a budget, and the
// add-ons' array and math registrations.
#include "app/scripts/script_addons.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptmath.h>

#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <string>

namespace paint::nas {

using namespace AngelScript;

// Apart from the rest of the namespace: the application's sources are compiled together.
namespace addons {
namespace {

using std::string;

void fail(const char* text)
{
    if (asIScriptContext* context = asGetActiveContext())
        context->SetException(text);
}

// True when a string of that many bytes may be made; else the script stops.
bool fits(uint64_t bytes)
{
    if (bytes <= kMaxScriptString)
        return true;
    fail("String too long (more than 64 MiB)");
    return false;
}

void out_of_range() { fail("Out of range"); }

// Constants --------------------------------------------------------------------------------------

// The string literals of compiled scripts, each one a string of its own.
class string_constants final : public asIStringFactory {
public:
    const void* GetStringConstant(const char* data, asUINT length) override
    {
        return new script_string(string(data, length));
    }
    int ReleaseStringConstant(const void* text) override
    {
        delete static_cast<const script_string*>(text);
        return asSUCCESS;
    }
    int GetRawStringData(const void* text, char* data, asUINT* length) const override
    {
        const string* s = &static_cast<const script_string*>(text)->text();
        if (length)
            *length = asUINT(s->size());
        if (data)
            std::memcpy(data, s->data(), s->size());
        return asSUCCESS;
    }
};

string_constants constants;

// Lifetime, assignment, comparison ---------------------------------------------------------------

void construct(script_string* self) { new (self) script_string(); }
void copy_construct(const script_string& other, script_string* self) { new (self) script_string(other); }
void destruct(script_string* self) { self->~script_string(); }

script_string& assign(const script_string& other, script_string& self) { return self = other; }

void append(string& self, const string& other)
{
    if (fits(uint64_t(self.size()) + other.size()))
        self += other;
}

script_string& add_assign(const script_string& other, script_string& self)
{
    append(self.text(), other.text());
    return self;
}

string add(const string& other, const string& self)
{
    if (!fits(uint64_t(self.size()) + other.size()))
        return string();
    return self + other;
}

bool equals(const string& other, const string& self) { return self == other; }

int compare(const string& other, const string& self)
{
    if (self < other)
        return -1;
    return self > other ? 1 : 0;
}

asUINT length(const string& self) { return asUINT(self.size()); }
bool is_empty(const string& self) { return self.empty(); }

void resize(asUINT size, string& self)
{
    if (fits(size))
        self.resize(size);
}

// The byte, of a const string for reading (which leaves a shared text shared).
template <typename Text>
auto at(asUINT index, Text& self) -> decltype(&self[0])
{
    if (index >= self.size()) {
        out_of_range();
        return nullptr;
    }
    return &self[index];
}

// Numbers and truth values as text, as a standard stream writes them.
template <typename T>
string text_of(T value)
{
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

template <>
string text_of(bool value)
{
    return value ? "true" : "false";
}

template <typename T>
script_string& assign_value(T value, script_string& self)
{
    return self = script_string(text_of(value));
}

template <typename T>
script_string& add_assign_value(T value, script_string& self)
{
    append(self.text(), text_of(value));
    return self;
}

template <typename T>
string add_value(T value, const string& self)
{
    return add(text_of(value), self);
}

template <typename T>
string value_add(T value, const string& self)
{
    const string text = text_of(value);
    return add(self, text);
}

// Searching and editing --------------------------------------------------------------------------

int found(size_t at) { return at == string::npos ? -1 : int(at); }

int find_first(const string& sub, asUINT start, const string& self) { return found(self.find(sub, start)); }
int find_first_of(const string& set, asUINT start, const string& self) { return found(self.find_first_of(set, start)); }
int find_first_not_of(const string& set, asUINT start, const string& self)
{
    return found(self.find_first_not_of(set, start));
}
// A start below 0 searches from the end.
size_t from(int start) { return start < 0 ? string::npos : size_t(start); }
int find_last(const string& sub, int start, const string& self) { return found(self.rfind(sub, from(start))); }
int find_last_of(const string& set, int start, const string& self) { return found(self.find_last_of(set, from(start))); }
int find_last_not_of(const string& set, int start, const string& self)
{
    return found(self.find_last_not_of(set, from(start)));
}

// Up to count bytes from start (all the rest when count is below 0); empty from the end on.
string substring(asUINT start, int count, const string& self)
{
    if (start >= self.size() || count == 0)
        return string();
    return self.substr(start, from(count));
}

void insert(asUINT position, const string& other, string& self)
{
    if (position > self.size())
        out_of_range();
    else if (fits(uint64_t(self.size()) + other.size()))
        self.insert(position, other);
}

void erase(asUINT position, int count, string& self)
{
    if (position > self.size())
        out_of_range();
    else
        self.erase(position, from(count));
}

// Formatting -------------------------------------------------------------------------------------

bool has(const string& options, char flag) { return options.find(flag) != string::npos; }

// A double's exact value has at most 1074 digits after the point and 767 significant digits, so
// past this many decimals the C library only adds zeros, one by one and slowly (seconds for
// millions). Larger precisions are printed at this one and the zeros are added here.
constexpr asUINT kMaxPrintedDecimals = 1100;

// "%" with the sign flags the options name: "+" always a sign, " " a space for the sign of a
// positive number. The width is laid here, not by the C library: see widened.
string sign_flags(const string& options)
{
    string format = "%";
    if (has(options, '+'))
        format += '+';
    if (has(options, ' '))
        format += ' ';
    return format;
}

// The printed text, measured before it is written; without a width and with at most
// kMaxPrintedDecimals decimals it is short.
template <typename... Values>
string print(const string& format, Values... values)
{
    const int size = std::snprintf(nullptr, 0, format.c_str(), values...);
    if (size < 0)
        return string();
    string text(size_t(size), '\0');
    std::snprintf(&text[0], text.size() + 1, format.c_str(), values...);
    return text;
}

// A run of one character put into a printed text.
struct run {
    size_t at = 0;
    size_t count = 0;
    char fill = ' ';
};

// The printed text with both runs put in, the first one's place not after the second's; the
// string is made once, at its whole size.
string with_runs(const string& printed, const run& first, const run& second)
{
    string text;
    text.reserve(printed.size() + first.count + second.count);
    text.append(printed, 0, first.at).append(first.count, first.fill);
    text.append(printed, first.at, second.at - first.at).append(second.count, second.fill);
    text.append(printed, second.at, string::npos);
    return text;
}

// The printed text with its run of zeros, padded to the width as printf pads it: "l"
// left-justifies with spaces, "0" puts zeros after the sign of a number (not of an infinity or
// not-a-number), else spaces go in front. The caller has checked that the width and the text
// fit.
string widened(const string& printed, const run& zeros, const string& options, asUINT width, bool zeros_allowed)
{
    const size_t length = printed.size() + zeros.count;
    run pad{0, width > length ? width - length : 0, ' '};
    if (has(options, 'l')) {
        pad.at = printed.size();
    } else if (has(options, '0') && zeros_allowed) {
        const bool signed_text = !printed.empty() && (printed[0] == '-' || printed[0] == '+' || printed[0] == ' ');
        pad = {signed_text ? size_t(1) : 0, pad.count, '0'};
    }
    return pad.at < zeros.at ? with_runs(printed, pad, zeros) : with_runs(printed, zeros, pad);
}

// "h" and "H" print in hexadecimal, small or capital letters.
string integer_format(const string& options, char decimal)
{
    const char kind = has(options, 'h') ? 'x' : has(options, 'H') ? 'X' : decimal;
    return sign_flags(options) + "ll" + kind;
}

string format_int(int64_t value, const string& options, asUINT width)
{
    if (!fits(width))
        return string();
    return widened(print(integer_format(options, 'd'), static_cast<long long>(value)), run{}, options, width, true);
}

string format_uint(uint64_t value, const string& options, asUINT width)
{
    if (!fits(width))
        return string();
    return widened(print(integer_format(options, 'u'), static_cast<unsigned long long>(value)), run{}, options, width,
                   true);
}

// "e" and "E" print with an exponent, small or capital; else fixed-point.
string format_float(double value, const string& options, asUINT width, asUINT precision)
{
    if (!fits(width) || !fits(precision))
        return string();
    const char kind = has(options, 'e') ? 'e' : has(options, 'E') ? 'E' : 'f';
    const int decimals = int(std::min(precision, kMaxPrintedDecimals));
    const string printed = print(sign_flags(options) + ".*" + kind, decimals, value);
    const bool finite = std::isfinite(value);
    // The decimals past those printed are zeros; the last decimal stands before the exponent, or
    // at the end.
    run zeros{std::min(printed.find_first_of("eE"), printed.size()), 0, '0'};
    if (finite && precision > kMaxPrintedDecimals) {
        zeros.count = precision - kMaxPrintedDecimals;
        if (!fits(uint64_t(printed.size()) + zeros.count))
            return string();
    }
    return widened(printed, zeros, options, width, finite);
}

// Parsing ----------------------------------------------------------------------------------------

int digit_of(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 99;
}

// The digits of base 10 or 16 at the front, wrapping past 64 bits, after a sign when one may be
// given; any other base reads nothing. The byte count counts the sign too.
uint64_t parse_digits(const string& text, asUINT base, asUINT* byte_count, bool sign_allowed, bool& negative)
{
    negative = false;
    size_t at = 0;
    uint64_t value = 0;
    if (base == 10 || base == 16) {
        if (sign_allowed && at < text.size() && (text[at] == '-' || text[at] == '+'))
            negative = text[at++] == '-';
        for (; at < text.size() && digit_of(text[at]) < int(base); ++at)
            value = value * base + uint64_t(digit_of(text[at]));
    }
    if (byte_count)
        *byte_count = asUINT(at);
    return value;
}

int64_t parse_int(const string& text, asUINT base, asUINT* byte_count)
{
    bool negative = false;
    const uint64_t value = parse_digits(text, base, byte_count, true, negative);
    return static_cast<int64_t>(negative ? 0 - value : value);
}

// No sign: "-1" reads nothing.
uint64_t parse_uint(const string& text, asUINT base, asUINT* byte_count)
{
    bool negative = false;
    return parse_digits(text, base, byte_count, false, negative);
}

// Read as in the C locale, whatever the program's locale.
double parse_float(const string& text, asUINT* byte_count)
{
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, c_locale);
    if (byte_count)
        *byte_count = asUINT(end - text.c_str());
    return value;
}

// Registration -----------------------------------------------------------------------------------

void check(int result)
{
    if (result < 0)
        throw "error";
}

void method(asIScriptEngine* engine, const char* declaration, const asSFuncPtr& function)
{
    check(engine->RegisterObjectMethod("string", declaration, function, asCALL_CDECL_OBJLAST));
}

// A method that works on the text.
template <auto Function>
void text_method(asIScriptEngine* engine, const char* declaration)
{
    method(engine, declaration, asFUNCTION(engine_call<Function>::call));
}

template <typename T>
void register_value_text(asIScriptEngine* engine, const string& type)
{
    method(engine, ("string &opAssign(" + type + ")").c_str(), asFUNCTION(assign_value<T>));
    method(engine, ("string &opAddAssign(" + type + ")").c_str(), asFUNCTION(add_assign_value<T>));
    text_method<add_value<T>>(engine, ("string opAdd(" + type + ") const").c_str());
    text_method<value_add<T>>(engine, ("string opAdd_r(" + type + ") const").c_str());
}

void register_string_type(asIScriptEngine* engine)
{
    check(engine->RegisterObjectType("string", sizeof(script_string), asOBJ_VALUE | asGetTypeTraits<script_string>()));
    check(engine->RegisterStringFactory("string", &constants));
    check(engine->RegisterObjectBehaviour("string", asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(construct),
                                          asCALL_CDECL_OBJLAST));
    check(engine->RegisterObjectBehaviour("string", asBEHAVE_CONSTRUCT, "void f(const string &in)",
                                          asFUNCTION(copy_construct), asCALL_CDECL_OBJLAST));
    check(engine->RegisterObjectBehaviour("string", asBEHAVE_DESTRUCT, "void f()", asFUNCTION(destruct),
                                          asCALL_CDECL_OBJLAST));
    method(engine, "string &opAssign(const string &in)", asFUNCTION(assign));
    method(engine, "string &opAddAssign(const string &in)", asFUNCTION(add_assign));
    text_method<equals>(engine, "bool opEquals(const string &in) const");
    text_method<compare>(engine, "int opCmp(const string &in) const");
    text_method<add>(engine, "string opAdd(const string &in) const");
    text_method<length>(engine, "uint length() const");
    text_method<resize>(engine, "void resize(uint)");
    text_method<is_empty>(engine, "bool isEmpty() const");
    text_method<at<string>>(engine, "uint8 &opIndex(uint)");
    text_method<at<const string>>(engine, "const uint8 &opIndex(uint) const");
    register_value_text<double>(engine, "double");
    register_value_text<float>(engine, "float");
    register_value_text<int64_t>(engine, "int64");
    register_value_text<uint64_t>(engine, "uint64");
    register_value_text<bool>(engine, "bool");
    text_method<substring>(engine, "string substr(uint start = 0, int count = -1) const");
    text_method<find_first>(engine, "int findFirst(const string &in, uint start = 0) const");
    text_method<find_first_of>(engine, "int findFirstOf(const string &in, uint start = 0) const");
    text_method<find_first_not_of>(engine, "int findFirstNotOf(const string &in, uint start = 0) const");
    text_method<find_last>(engine, "int findLast(const string &in, int start = -1) const");
    text_method<find_last_of>(engine, "int findLastOf(const string &in, int start = -1) const");
    text_method<find_last_not_of>(engine, "int findLastNotOf(const string &in, int start = -1) const");
    text_method<insert>(engine, "void insert(uint pos, const string &in other)");
    text_method<erase>(engine, "void erase(uint pos, int count = -1)");
}

// A global function that works on texts.
template <auto Function>
void global(asIScriptEngine* engine, const char* declaration)
{
    check(engine->RegisterGlobalFunction(declaration, asFUNCTION(engine_call<Function>::call), asCALL_CDECL));
}

void register_string_functions(asIScriptEngine* engine)
{
    global<format_int>(engine, "string formatInt(int64 val, const string &in options = \"\", uint width = 0)");
    global<format_uint>(engine, "string formatUInt(uint64 val, const string &in options = \"\", uint width = 0)");
    global<format_float>(engine,
                         "string formatFloat(double val, const string &in options = \"\", uint width = 0, uint precision = 0)");
    global<parse_int>(engine, "int64 parseInt(const string &in, uint base = 10, uint &out byteCount = 0)");
    global<parse_uint>(engine, "uint64 parseUInt(const string &in, uint base = 10, uint &out byteCount = 0)");
    global<parse_float>(engine, "double parseFloat(const string &in, uint &out byteCount = 0)");
}

// Arrays ---------------------------------------------------------------------------------------

// The add-on takes all its memory here: an array's elements in one block, each array itself, and
// what it keeps for each array type. Growing an array past the bound stops the script with the
// add-on's own "Out of memory".
void* allocate_array_memory(size_t size) { return size <= kMaxScriptArrayBytes ? std::malloc(size) : nullptr; }

void free_array_memory(void* block) { std::free(block); }

// The add-on keeps what it looked up for an array type's comparisons as the type's user data of
// this kind; whoever registers the type frees it with the type.
constexpr asPWORD kArrayCache = 1000;

void free_array_cache(asITypeInfo* type) { free_array_memory(type->GetUserData(kArrayCache)); }

// The bytes an element takes: its value, or the add-on's pointer to an object of its own. An
// object of a reference type costs 1 KiB, whatever its size: the engine counts each one against
// its type, and stops the program when a type has a million.
uint64_t element_cost(const asITypeInfo* type)
{
    const int element = type->GetSubTypeId();
    asIScriptEngine* engine = type->GetEngine();
    if (!(element & asTYPEID_MASK_OBJECT))
        return uint64_t(engine->GetSizeOfPrimitiveType(element));
    if (element & asTYPEID_OBJHANDLE)
        return sizeof(void*);
    const asITypeInfo* object = engine->GetTypeInfoById(element);
    return object->GetFlags() & asOBJ_VALUE ? sizeof(void*) + object->GetSize() : 1024;
}

// True when an array of the type may hold that many elements; else the script stops. An array
// made with a size is refused here, before the add-on, which fills a refused block of elements as
// though it had been given.
bool array_fits(const asITypeInfo* type, uint64_t count)
{
    // Room for the add-on's header in front of the elements.
    if (element_cost(type) * count <= kMaxScriptArrayBytes - 64)
        return true;
    fail("Out of memory");
    return false;
}

CScriptArray* make_array(asITypeInfo* type) { return CScriptArray::Create(type); }

CScriptArray* make_sized_array(asITypeInfo* type, asUINT length)
{
    return array_fits(type, length) ? CScriptArray::Create(type, length) : nullptr;
}

CScriptArray* make_filled_array(asITypeInfo* type, asUINT length, void* value)
{
    return array_fits(type, length) ? CScriptArray::Create(type, length, value) : nullptr;
}

// The list's first word is its element count.
CScriptArray* make_listed_array(asITypeInfo* type, void* list)
{
    asUINT count = 0;
    std::memcpy(&count, list, sizeof count);
    return array_fits(type, count) ? CScriptArray::Create(type, list) : nullptr;
}

// The add-on adds a range's start and count in 32 bits, so a range far past the end can wrap
// into one it takes as inside. Here the range is checked whole, as the add-on means to.
void sort_range(CScriptArray& array, asUINT start, asUINT count, bool ascending)
{
    if (count >= 2 && uint64_t(start) + count > array.GetSize()) {
        fail("Index out of bounds");
        return;
    }
    array.Sort(start, count, ascending);
}

void sort_ascending(asUINT start, asUINT count, CScriptArray& array) { sort_range(array, start, count, true); }
void sort_descending(asUINT start, asUINT count, CScriptArray& array) { sort_range(array, start, count, false); }

void resize_array(asUINT length, CScriptArray& array)
{
    if (array_fits(array.GetArrayObjectType(), length))
        array.Resize(length);
}

void insert_array(asUINT index, const CScriptArray& other, CScriptArray& array)
{
    if (array_fits(array.GetArrayObjectType(), uint64_t(array.GetSize()) + other.GetSize()))
        array.InsertAt(index, other);
}

// Up to the end of the array.
void remove_range(asUINT start, asUINT count, CScriptArray& array)
{
    if (start < array.GetSize())
        array.RemoveRange(start, asUINT(std::min<uint64_t>(count, array.GetSize() - start)));
}

// Whether a type's default constructor (value type) or default factory (reference type) exists.
bool has_default_constructor(const asITypeInfo* type)
{
    for (asUINT i = 0; i < type->GetBehaviourCount(); ++i) {
        asEBehaviours behaviour;
        const asIScriptFunction* function = type->GetBehaviourByIndex(i, &behaviour);
        if (behaviour == asBEHAVE_CONSTRUCT && function->GetParamCount() == 0)
            return true;
    }
    return false;
}

bool has_default_factory(const asITypeInfo* type)
{
    for (asUINT i = 0; i < type->GetFactoryCount(); ++i)
        if (type->GetFactoryByIndex(i)->GetParamCount() == 0)
            return true;
    return false;
}

// The array type of an element type may be made when its elements can be made; it needs no
// garbage collection when its elements cannot refer back to it.
bool array_type_allowed(asITypeInfo* type, bool& no_garbage_collection)
{
    const int element = type->GetSubTypeId();
    asIScriptEngine* engine = type->GetEngine();
    if (element == asTYPEID_VOID)
        return false;
    if (!(element & asTYPEID_MASK_OBJECT)) {
        no_garbage_collection = true;
        return true;
    }
    const asDWORD flags = engine->GetTypeInfoById(element)->GetFlags();
    if (element & asTYPEID_OBJHANDLE) {
        // A final script class or a type of the program can only be collected when it says so.
        no_garbage_collection =
            !(flags & asOBJ_GC) && (!(flags & asOBJ_SCRIPT_OBJECT) || (flags & asOBJ_NOINHERIT));
        return true;
    }
    const asITypeInfo* element_type = engine->GetTypeInfoById(element);
    if ((flags & asOBJ_VALUE) && !(flags & asOBJ_POD) && !has_default_constructor(element_type)) {
        engine->WriteMessage("array", 0, 0, asMSGTYPE_ERROR, "The subtype has no default constructor");
        return false;
    }
    if ((flags & asOBJ_REF) &&
        (engine->GetEngineProperty(asEP_DISALLOW_VALUE_ASSIGN_FOR_REF_TYPE) || !has_default_factory(element_type))) {
        engine->WriteMessage("array", 0, 0, asMSGTYPE_ERROR, "The subtype has no default factory");
        return false;
    }
    no_garbage_collection = !(flags & asOBJ_GC);
    return true;
}

void array_behaviour(asIScriptEngine* engine, asEBehaviours behaviour, const char* declaration,
                     const asSFuncPtr& function, asDWORD convention)
{
    check(engine->RegisterObjectBehaviour("array<T>", behaviour, declaration, function, convention));
}

void array_method(asIScriptEngine* engine, const char* declaration, const asSFuncPtr& function)
{
    check(engine->RegisterObjectMethod("array<T>", declaration, function, asCALL_THISCALL));
}

// The add-on's array type with the same declarations, made through factories that check the size.
void register_array_type(asIScriptEngine* engine)
{
    check(engine->RegisterObjectType("array<class T>", 0, asOBJ_REF | asOBJ_GC | asOBJ_TEMPLATE));
    array_behaviour(engine, asBEHAVE_TEMPLATE_CALLBACK, "bool f(int&in, bool&out)", asFUNCTION(array_type_allowed),
                    asCALL_CDECL);
    array_behaviour(engine, asBEHAVE_FACTORY, "array<T>@ f(int&in)", asFUNCTION(make_array), asCALL_CDECL);
    array_behaviour(engine, asBEHAVE_FACTORY, "array<T>@ f(int&in, uint length) explicit",
                    asFUNCTION(make_sized_array), asCALL_CDECL);
    array_behaviour(engine, asBEHAVE_FACTORY, "array<T>@ f(int&in, uint length, const T &in value)",
                    asFUNCTION(make_filled_array), asCALL_CDECL);
    array_behaviour(engine, asBEHAVE_LIST_FACTORY, "array<T>@ f(int&in type, int&in list) {repeat T}",
                    asFUNCTION(make_listed_array), asCALL_CDECL);
    array_behaviour(engine, asBEHAVE_ADDREF, "void f()", asMETHOD(CScriptArray, AddRef), asCALL_THISCALL);
    array_behaviour(engine, asBEHAVE_RELEASE, "void f()", asMETHOD(CScriptArray, Release), asCALL_THISCALL);
    array_method(engine, "T &opIndex(uint index)", asMETHODPR(CScriptArray, At, (asUINT), void*));
    array_method(engine, "const T &opIndex(uint index) const", asMETHODPR(CScriptArray, At, (asUINT) const, const void*));
    array_method(engine, "array<T> &opAssign(const array<T>&in)", asMETHOD(CScriptArray, operator=));
    array_method(engine, "void insertAt(uint index, const T&in value)",
                 asMETHODPR(CScriptArray, InsertAt, (asUINT, void*), void));
    check(engine->RegisterObjectMethod("array<T>", "void insertAt(uint index, const array<T>& arr)",
                                       asFUNCTION(insert_array), asCALL_CDECL_OBJLAST));
    array_method(engine, "void insertLast(const T&in value)", asMETHOD(CScriptArray, InsertLast));
    array_method(engine, "void removeAt(uint index)", asMETHOD(CScriptArray, RemoveAt));
    array_method(engine, "void removeLast()", asMETHOD(CScriptArray, RemoveLast));
    check(engine->RegisterObjectMethod("array<T>", "void removeRange(uint start, uint count)", asFUNCTION(remove_range),
                                       asCALL_CDECL_OBJLAST));
    array_method(engine, "uint length() const", asMETHOD(CScriptArray, GetSize));
    array_method(engine, "void reserve(uint length)", asMETHOD(CScriptArray, Reserve));
    check(engine->RegisterObjectMethod("array<T>", "void resize(uint length)", asFUNCTION(resize_array),
                                       asCALL_CDECL_OBJLAST));
    array_method(engine, "void sortAsc()", asMETHODPR(CScriptArray, SortAsc, (), void));
    check(engine->RegisterObjectMethod("array<T>", "void sortAsc(uint startAt, uint count)", asFUNCTION(sort_ascending),
                                       asCALL_CDECL_OBJLAST));
    array_method(engine, "void sortDesc()", asMETHODPR(CScriptArray, SortDesc, (), void));
    check(engine->RegisterObjectMethod("array<T>", "void sortDesc(uint startAt, uint count)",
                                       asFUNCTION(sort_descending), asCALL_CDECL_OBJLAST));
    array_method(engine, "void reverse()", asMETHOD(CScriptArray, Reverse));
    array_method(engine, "int find(const T&in if_handle_then_const value) const",
                 asMETHODPR(CScriptArray, Find, (void*) const, int));
    array_method(engine, "int find(uint startAt, const T&in if_handle_then_const value) const",
                 asMETHODPR(CScriptArray, Find, (asUINT, void*) const, int));
    array_method(engine, "int findByRef(const T&in if_handle_then_const value) const",
                 asMETHODPR(CScriptArray, FindByRef, (void*) const, int));
    array_method(engine, "int findByRef(uint startAt, const T&in if_handle_then_const value) const",
                 asMETHODPR(CScriptArray, FindByRef, (asUINT, void*) const, int));
    array_method(engine, "bool opEquals(const array<T>&in) const", asMETHOD(CScriptArray, operator==));
    array_method(engine, "bool isEmpty() const", asMETHOD(CScriptArray, IsEmpty));
    check(engine->RegisterFuncdef("bool array<T>::less(const T&in if_handle_then_const a, const T&in if_handle_then_const b)"));
    array_method(engine, "void sort(const less &in, uint startAt = 0, uint count = uint(-1))",
                 asMETHODPR(CScriptArray, Sort, (asIScriptFunction*, asUINT, asUINT), void));
    array_behaviour(engine, asBEHAVE_GETREFCOUNT, "int f()", asMETHOD(CScriptArray, GetRefCount), asCALL_THISCALL);
    array_behaviour(engine, asBEHAVE_SETGCFLAG, "void f()", asMETHOD(CScriptArray, SetFlag), asCALL_THISCALL);
    array_behaviour(engine, asBEHAVE_GETGCFLAG, "bool f()", asMETHOD(CScriptArray, GetFlag), asCALL_THISCALL);
    array_behaviour(engine, asBEHAVE_ENUMREFS, "void f(int&in)", asMETHOD(CScriptArray, EnumReferences),
                    asCALL_THISCALL);
    array_behaviour(engine, asBEHAVE_RELEASEREFS, "void f(int&in)", asMETHOD(CScriptArray, ReleaseAllHandles),
                    asCALL_THISCALL);
    check(engine->RegisterDefaultArrayType("array<T>"));
    engine->SetTypeInfoUserDataCleanupCallback(free_array_cache, kArrayCache);
}

}  // namespace
}  // namespace addons

void register_script_addons(asIScriptEngine* engine)
{
    addons::register_string_type(engine);
    addons::register_string_functions(engine);
    CScriptArray::SetMemoryFunctions(addons::allocate_array_memory, addons::free_array_memory);
    addons::register_array_type(engine);
    RegisterScriptMath(engine);
}

}  // namespace paint::nas
