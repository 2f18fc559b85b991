// Every function a script can call: the script API's global functions and the string, array and
// math functions, with the methods of `string` and of arrays of several element types, called
// through the engine with arbitrary arguments (any handle id, any number, any bytes of text), as
// a script's call reaches them. No picture, canvas or host exists, so the API answers its neutral
// values; nothing may write out of bounds, allocate without bound or leave the engine unsound.
// A run of script code (none of these functions should start one) is stopped by a line limit.
#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <sys/stat.h>

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "app/scripts/script_addons.h"
#include "app/scripts/script_api.h"
#include "platform/win32_msgbox.h"

using namespace AngelScript;

namespace {

// The input, read from the front; zeros once it is spent.
class input {
public:
    input(const uint8_t* data, size_t size) : at(data), end(data + size) {}
    bool empty() const { return at == end; }
    uint8_t byte() { return at < end ? *at++ : 0; }
    uint64_t bytes(int count)
    {
        uint64_t value = 0;
        for (int i = 0; i < count; ++i)
            value |= uint64_t(byte()) << (8 * i);
        return value;
    }
    // Now and then a value at an edge, else raw bytes.
    uint64_t integer(int size)
    {
        static const uint64_t edges[] = {0, 1, 2, 7, 10, 16, 64, 255, 256, 4096, 30000, 0x7FFF, 0x8000,
                                         0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFF0, 0xFFFFFFFF,
                                         4000000000, 100000000, 0x7FFFFFFFFFFFFFFF, 0x8000000000000000,
                                         0xFFFFFFFFFFFFFFFF, uint64_t(-2), uint64_t(-100)};
        const uint8_t kind = byte();
        if (kind < 96)
            return edges[kind % (sizeof edges / sizeof edges[0])];
        if (kind < 160)
            return kind - 128;
        return bytes(size);
    }
    double real()
    {
        static const double edges[] = {0, -0.0, 0.5, 1, -1, 1.5, 100, 1e300, -1e300, 1e-300, 4e9, 1e18,
                                       5.7e302, 1.7e308, 3.4e38, 1e7, 1e-7};
        const uint8_t kind = byte();
        if (kind < 128)
            return edges[kind % (sizeof edges / sizeof edges[0])];
        const uint64_t raw = bytes(8);
        double value;
        std::memcpy(&value, &raw, sizeof value);
        return value;
    }
    std::string text()
    {
        static const char* const edges[] = {"", "l", "0", "+", " ", "h", "H", "e", "E", "l0+ hHeE", "-12",
                                            "ff", "1e400", "0x1p4", "inf", "nan", "\x82\xa0", "c:\\kv.psd"};
        const uint8_t kind = byte();
        if (kind < 128)
            return edges[kind % (sizeof edges / sizeof edges[0])];
        std::string made(byte() % 64, '\0');
        for (char& c : made)
            c = char(byte());
        return made;
    }

private:
    const uint8_t* at;
    const uint8_t* end;
};

asIScriptEngine* g_engine = nullptr;
asIScriptContext* g_context = nullptr;
asITypeInfo* g_string = nullptr;
uint32_t g_lines = 0;

// A function to call and the type whose method it is (null for a global function).
struct callee {
    asIScriptFunction* function;
    asITypeInfo* object;
};
std::vector<callee> g_callees;

constexpr uint32_t kLineLimit = 100000;

void ignore_message(const asSMessageInfo*, void*) {}

void count_lines(asIScriptContext* context, void*)
{
    if (++g_lines > kLineLimit)
        context->Abort();
}

bool is_array(const asITypeInfo* type) { return type && std::strcmp(type->GetName(), "array") == 0; }

// The objects the calls are given, freed after each call.
class arguments {
public:
    ~arguments()
    {
        for (paint::nas::script_string* text : texts)
            delete text;
        for (CScriptArray* array : arrays)
            array->Release();
    }
    paint::nas::script_string* text(input& in)
    {
        texts.push_back(new paint::nas::script_string(in.text()));
        return texts.back();
    }
    void* array(asITypeInfo* type, input& in);
    void* value(int type_id, input& in);
    // Raw bytes for a value of plain data or a number an argument points at.
    void* plain(input& in, int size)
    {
        blocks.emplace_back();
        for (int i = 0; i < size && i < int(sizeof(block)); i += 8) {
            const uint64_t word = in.integer(8);
            std::memcpy(blocks.back().bytes + i, &word, 8);
        }
        return blocks.back().bytes;
    }

private:
    struct alignas(16) block {
        unsigned char bytes[64] = {};
    };
    std::vector<paint::nas::script_string*> texts;
    std::vector<CScriptArray*> arrays;
    std::deque<block> blocks;   // where the arguments point: never moved
};

// A value of the type: a string, an array, or plain bytes; null for a type none is made of.
void* arguments::value(int type_id, input& in)
{
    asITypeInfo* type = g_engine->GetTypeInfoById(type_id);
    if (type == g_string)
        return text(in);
    if (is_array(type))
        return array(type, in);
    if (type && !(type->GetFlags() & asOBJ_POD))
        return nullptr;
    const int size = type ? type->GetSize() : g_engine->GetSizeOfPrimitiveType(type_id);
    return size > 0 ? plain(in, size) : nullptr;
}

// A short array whose elements are arbitrary values of its element type.
void* arguments::array(asITypeInfo* type, input& in)
{
    CScriptArray* made = CScriptArray::Create(type, in.byte() % 8);
    if (!made)
        return nullptr;
    arrays.push_back(made);
    for (asUINT i = 0; i < made->GetSize(); ++i) {
        if (made->GetElementTypeId() == g_string->GetTypeId()) {
            static_cast<paint::nas::script_string*>(made->At(i))->text() = in.text();
            continue;
        }
        if (made->GetElementTypeId() & asTYPEID_MASK_OBJECT)
            continue;
        const int size = g_engine->GetSizeOfPrimitiveType(made->GetElementTypeId());
        const uint64_t word = in.integer(8);
        std::memcpy(made->At(i), &word, size_t(size));
    }
    return made;
}

// Sets each argument of the prepared call; false when one has a type none is made of.
bool set_arguments(asIScriptFunction* function, arguments& made, input& in)
{
    for (asUINT i = 0; i < function->GetParamCount(); ++i) {
        int type_id = 0;
        asDWORD flags = 0;
        function->GetParam(i, &type_id, &flags);
        if (flags & asTM_INOUTREF || type_id & asTYPEID_OBJHANDLE) {
            void* target = made.value(type_id & ~asTYPEID_OBJHANDLE, in);
            if (!target || (type_id & asTYPEID_OBJHANDLE && !(flags & asTM_INOUTREF)))
                return false;
            g_context->SetArgAddress(i, target);
            continue;
        }
        if (type_id & asTYPEID_MASK_OBJECT) {
            void* object = made.value(type_id, in);
            if (!object)
                return false;
            g_context->SetArgObject(i, object);
            continue;
        }
        switch (g_engine->GetSizeOfPrimitiveType(type_id)) {
        case 1: g_context->SetArgByte(i, asBYTE(in.integer(1))); break;
        case 2: g_context->SetArgWord(i, asWORD(in.integer(2))); break;
        case 4:
            if (type_id == asTYPEID_FLOAT)
                g_context->SetArgFloat(i, float(in.real()));
            else
                g_context->SetArgDWord(i, asDWORD(in.integer(4)));
            break;
        case 8:
            if (type_id == asTYPEID_DOUBLE)
                g_context->SetArgDouble(i, in.real());
            else
                g_context->SetArgQWord(i, in.integer(8));
            break;
        default: return false;
        }
    }
    return true;
}

void call(const callee& target, input& in)
{
    arguments made;
    if (g_context->Prepare(target.function) < 0)
        return;
    if (target.object) {
        void* object = made.value(target.object->GetTypeId(), in);
        if (!object || g_context->SetObject(object) < 0)
            return;
    }
    if (!set_arguments(target.function, made, in)) {
        g_context->Unprepare();
        return;
    }
    g_lines = 0;
    if (g_context->Execute() == asEXECUTION_SUSPENDED)
        g_context->Abort();
    g_context->Unprepare();
}

// A seed for each function: its index, then bytes that pick values at the edges and raw ones.
void write_seeds(const std::string& folder)
{
    mkdir(folder.c_str(), 0755);
    for (size_t i = 0; i < g_callees.size(); ++i) {
        std::string seed = {char(i & 0xFF), char(i >> 8)};
        for (int b = 0; b < 48; ++b)
            seed += char(b * 37 + int(i));
        std::ofstream(folder + "/call" + std::to_string(i), std::ios::binary) << seed;
    }
}

// The type's methods, and its factories (an array's sizes) as functions of their own.
void add_methods(asITypeInfo* type)
{
    for (asUINT i = 0; i < type->GetMethodCount(); ++i)
        g_callees.push_back({type->GetMethodByIndex(i), type});
    for (asUINT i = 0; i < type->GetFactoryCount(); ++i)
        g_callees.push_back({type->GetFactoryByIndex(i), nullptr});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QApplication(*argc, *argv);
    g_engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
    g_engine->SetMessageCallback(asFUNCTION(ignore_message), nullptr, asCALL_CDECL);
    paint::nas::register_script_addons(g_engine);
    paint::nas::register_script_api(g_engine);
    g_string = g_engine->GetTypeInfoByName("string");
    for (asUINT i = 0; i < g_engine->GetGlobalFunctionCount(); ++i)
        g_callees.push_back({g_engine->GetGlobalFunctionByIndex(i), nullptr});
    add_methods(g_string);
    for (const char* array : {"array<int>", "array<string>", "array<double>", "array<uint8>", "array<int64>",
                              "array<kv_point>", "array<array<int>>"})
        add_methods(g_engine->GetTypeInfoByDecl(array));
    g_context = g_engine->CreateContext();
    g_context->SetLineCallback(asFUNCTION(count_lines), nullptr, asCALL_CDECL);
    kvplatform::set_message_box_handler([](HWND, const char*, const char*, UINT) { return IDOK; });
    if (const char* folder = std::getenv("KV_SCRIPT_API_SEEDS"))
        write_seeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    input in(data, size);
    for (int calls = 0; calls < 16 && !in.empty(); ++calls)
        call(g_callees[in.bytes(2) % g_callees.size()], in);
    return 0;
}
