// The JSON-RPC 2.0 dispatcher: a table of methods with their parameter
// lists. Calls with the wrong number or kinds of parameters are refused with
// "Invalid params" before a handler runs; unknown methods give "Method not
// found"; bodies that are not JSON give "Parse error".
#pragma once

#include "demoserver/demo_objects.h"

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace demo {

enum class ParamKind
{
    Integer, // JSON integer
    Boolean, // JSON boolean
    Float,   // any JSON number
    String,  // JSON string
    Variant, // boolean, number or string
    Array,   // JSON array
    Object,  // JSON object
    Json     // any JSON value
};

struct ParamSpec
{
    std::string name;
    ParamKind kind;
    std::vector<std::string> enumeration = {}; // shown in function descriptions
};

// Per-call information (who is calling).
struct CallContext
{
    int scriptDepth = 0;        // > 0 for calls made by a running script
    uint64_t journalTicket = 0; // what the answer waits for (see RpcDispatcher::onChanged)
};

struct RpcResult
{
    json value;
    std::string rawText; // already encoded JSON value, used when raw is set
    bool raw = false;

    RpcResult() = default;
    RpcResult(json v) : value(std::move(v)) {}
    static RpcResult rawJson(std::string text)
    {
        RpcResult r;
        r.rawText = std::move(text);
        r.raw = true;
        return r;
    }
};

using MethodHandler = std::function<RpcResult(CallContext&, const json& params)>;

struct MethodSpec
{
    std::string name;
    std::vector<ParamSpec> params;
    int resultType = vtBoolean; // THVTVarType for function descriptions
    MethodHandler handler;
    bool lockStore = true;      // run with the store's lock held
    bool scriptFunction = true; // offered to scripts and in the function list
    std::string moduleID;       // module function: the module it belongs to

    MethodSpec() = default;
    MethodSpec(std::string n, std::vector<ParamSpec> p, int result, MethodHandler h)
        : name(std::move(n)), params(std::move(p)), resultType(result), handler(std::move(h))
    {
    }
    MethodSpec&& unlocked() &&
    {
        lockStore = false;
        return std::move(*this);
    }
    MethodSpec&& hidden() &&
    {
        scriptFunction = false;
        return std::move(*this);
    }
    MethodSpec&& of(std::string module) &&
    {
        moduleID = std::move(module);
        return std::move(*this);
    }
};

class RpcDispatcher
{
public:
    explicit RpcDispatcher(std::mutex& storeMutex) : m_storeMutex(storeMutex) {}

    void add(MethodSpec spec);
    const MethodSpec* find(const std::string& name) const;
    const std::map<std::string, MethodSpec>& methods() const { return m_methods; }

    // Runs one call; throws RpcError on failure.
    RpcResult call(const std::string& method, const json& params, CallContext& context) const;

    // Handles one HTTP request body and returns the response body. `record`
    // sees every well-formed call (method and params) before it runs.
    // Empty result: nothing to answer (notifications only).
    std::string handleBody(const std::string& body, CallContext& context,
                           const std::function<void(const std::string&, const json&)>& record = {}) const;

    // Function description (FunctionName, Parameters, Result) of a method.
    static json describe(const MethodSpec& spec);

    // Durable answers: after every call, with the store's lock held,
    // onChanged hands what the call changed to the journal and returns a
    // ticket; handleBody waits for the highest ticket before it answers.
    std::function<uint64_t()> onChanged;
    std::function<void(uint64_t)> waitDurable;

private:
    std::string answer(const std::string& body, CallContext& context,
                       const std::function<void(const std::string&, const json&)>& record) const;
    std::string handleOne(const json& request, CallContext& context,
                          const std::function<void(const std::string&, const json&)>& record) const;
    void checkParams(const MethodSpec& spec, const json& params) const;
    RpcResult run(const MethodSpec& spec, const json& params, CallContext& context) const;
    void noteChanges(CallContext& context) const
    {
        if (onChanged)
            context.journalTicket = std::max(context.journalTicket, onChanged());
    }

    std::mutex& m_storeMutex;
    std::map<std::string, MethodSpec> m_methods;
};

const char* paramKindName(ParamKind kind);
int paramKindVarType(ParamKind kind);

// Convenience accessors for handlers (parameters are already checked).
inline int64_t argInt(const json& p, size_t i)
{
    return p[i].get<int64_t>();
}
inline int argInt32(const json& p, size_t i)
{
    return static_cast<int>(p[i].get<int64_t>());
}
inline bool argBool(const json& p, size_t i)
{
    return p[i].get<bool>();
}
inline double argFloat(const json& p, size_t i)
{
    return p[i].get<double>();
}
inline const std::string& argString(const json& p, size_t i)
{
    return p[i].get_ref<const std::string&>();
}
// An object identifier parameter (0..65535).
THVTID argID(const json& p, size_t i);

} // namespace demo
