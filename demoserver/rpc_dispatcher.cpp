/*
 * Checks and runs JSON-RPC 2.0 requests against a table of method specs. answer() refuses deeply
 * nested text, parses the body and passes the request, or each entry of a batch, to handleOne,
 * which validates its shape and hands method and params to call(). call() looks the method up,
 * checks the parameter count and kinds, and runs the handler through run(), which records the
 * call's changes in the journal whether it succeeded or not. handleBody wraps answer() and, when a
 * call left a journal ticket, waits until it is durable before returning.
 */
#include "demoserver/rpc_dispatcher.h"

#include "demoserver/json_text.h"

#include <algorithm>

namespace demo {

// Float is named "number" because matches() accepts integers for it too.
const char* paramKindName(ParamKind kind)
{
    switch (kind) {
    case ParamKind::Integer:
        return "integer";
    case ParamKind::Boolean:
        return "boolean";
    case ParamKind::Float:
        return "number";
    case ParamKind::String:
        return "string";
    case ParamKind::Variant:
        return "boolean, number or string";
    case ParamKind::Array:
        return "array";
    case ParamKind::Object:
        return "object";
    case ParamKind::Json:
        return "JSON value";
    }
    return "value";
}

// Array and Object both map to vtArray; Variant, Json and any unlisted kind map to vtVariant.
int paramKindVarType(ParamKind kind)
{
    switch (kind) {
    case ParamKind::Integer:
        return vtInteger;
    case ParamKind::Boolean:
        return vtBoolean;
    case ParamKind::Float:
        return vtFloat;
    case ParamKind::String:
        return vtString;
    case ParamKind::Array:
    case ParamKind::Object:
        return vtArray;
    default:
        return vtVariant;
    }
}

THVTID argID(const json& p, size_t i)
{
    // A value that is not a number makes get throw a json exception, which call() turns into an
    // invalid-params error; numbers outside 0 to 65535 fail here.
    int64_t v = p[i].get<int64_t>();
    if (v < 0 || v > 65535)
        fail("Object identifier " + std::to_string(v) + " is out of range (0 to 65535)");
    return static_cast<THVTID>(v);
}

void RpcDispatcher::add(MethodSpec spec)
{
    // The name is copied first because spec is moved into the map; a second add with the same name
    // replaces the first.
    std::string name = spec.name;
    m_methods[name] = std::move(spec);
}

const MethodSpec* RpcDispatcher::find(const std::string& name) const
{
    auto it = m_methods.find(name);
    return it == m_methods.end() ? nullptr : &it->second;
}

namespace {

// Float accepts any number, integers included; Json accepts anything, null too.
bool matches(ParamKind kind, const json& v)
{
    switch (kind) {
    case ParamKind::Integer:
        return v.is_number_integer();
    case ParamKind::Boolean:
        return v.is_boolean();
    case ParamKind::Float:
        return v.is_number();
    case ParamKind::String:
        return v.is_string();
    case ParamKind::Variant:
        return v.is_boolean() || v.is_number() || v.is_string();
    case ParamKind::Array:
        return v.is_array();
    case ParamKind::Object:
        return v.is_object();
    case ParamKind::Json:
        return true;
    }
    return false;
}

// Builds the text used in error messages, for example "F(a: integer, b: string)".
std::string signature(const MethodSpec& spec)
{
    std::string s = spec.name + "(";
    for (size_t i = 0; i < spec.params.size(); ++i) {
        if (i)
            s += ", ";
        s += spec.params[i].name + ": " + paramKindName(spec.params[i].kind);
    }
    return s + ")";
}

} // namespace

void RpcDispatcher::checkParams(const MethodSpec& spec, const json& params) const
{
    // The count is checked before the kinds, so params[i] below stays in range.
    if (params.size() != spec.params.size())
        throw RpcError(RPC_INVALID_PARAMS, "Invalid params: " + signature(spec) + " takes " +
                                               std::to_string(spec.params.size()) + " parameter" +
                                               (spec.params.size() == 1 ? "" : "s") + ", got " +
                                               std::to_string(params.size()));
    for (size_t i = 0; i < spec.params.size(); ++i)
        if (!matches(spec.params[i].kind, params[i]))
            throw RpcError(RPC_INVALID_PARAMS,
                           "Invalid params: parameter " + std::to_string(i + 1) + " (" + spec.params[i].name +
                               ") of " + spec.name + " must be " +
                               (spec.params[i].kind == ParamKind::Integer ? "an " : "a ") +
                               paramKindName(spec.params[i].kind));
}

RpcResult RpcDispatcher::call(const std::string& method, const json& params, CallContext& context) const
{
    // Unknown methods fail before any parameter check. RpcError passes through unchanged, json
    // exceptions from the handler become invalid params and other standard exceptions become
    // server errors carrying their text.
    const MethodSpec* spec = find(method);
    if (!spec)
        throw RpcError(RPC_METHOD_NOT_FOUND, "Method not found: " + method);
    checkParams(*spec, params);
    try {
        return run(*spec, params, context);
    } catch (const RpcError&) {
        throw;
    } catch (const json::exception& e) {
        throw RpcError(RPC_INVALID_PARAMS, std::string("Invalid params: ") + e.what());
    } catch (const std::exception& e) {
        throw RpcError(RPC_SERVER_ERROR, e.what());
    }
}

RpcResult RpcDispatcher::run(const MethodSpec& spec, const json& params, CallContext& context) const
{
    // What a call changed goes to the journal whether it succeeded or not
    // (a failing call may have changed something before it failed).
    if (spec.lockStore) {
        // The handler and noteChanges run under the same store lock, and the failure path notes
        // changes before rethrowing.
        std::lock_guard lock(m_storeMutex);
        try {
            RpcResult result = spec.handler(context, params);
            noteChanges(context);
            return result;
        } catch (...) {
            noteChanges(context);
            throw;
        }
    }
    // Without lockStore the handler runs unlocked; this destructor takes the lock afterwards, on
    // return and on exception alike.
    struct Note
    {
        const RpcDispatcher& dispatcher;
        CallContext& context;
        ~Note()
        {
            std::lock_guard lock(dispatcher.m_storeMutex);
            // Errors are swallowed here because a destructor that throws while an exception
            // unwinds would terminate the program.
            try {
                dispatcher.noteChanges(context);
            } catch (const std::exception&) {
                // Left for the next call or fold to hand over.
            }
        }
    } note{*this, context};
    return spec.handler(context, params);
}

namespace {

std::string errorResponse(const json& id, int code, const std::string& message)
{
    json response = {{"jsonrpc", "2.0"}, {"error", {{"code", code}, {"message", message}}}, {"id", id}};
    return dumpJson(response);
}

} // namespace

std::string RpcDispatcher::handleOne(const json& request, CallContext& context,
                                     const std::function<void(const std::string&, const json&)>& record) const
{
    json id = nullptr;
    if (!request.is_object())
        return errorResponse(id, RPC_INVALID_REQUEST, "Invalid Request: the request must be a JSON object");
    auto idIt = request.find("id");
    // Only a missing id makes a notification; an explicit null id is still answered.
    const bool notification = idIt == request.end();
    if (!notification) {
        // An id of another type is answered with a null id, since it cannot be echoed back.
        if (idIt->is_string() || idIt->is_number() || idIt->is_null())
            id = *idIt;
        else
            return errorResponse(nullptr, RPC_INVALID_REQUEST,
                                 "Invalid Request: \"id\" must be a number or string");
    }
    auto methodIt = request.find("method");
    if (methodIt == request.end() || !methodIt->is_string())
        return errorResponse(id, RPC_INVALID_REQUEST, "Invalid Request: \"method\" must be a string");
    const std::string& method = methodIt->get_ref<const std::string&>();
    // Missing params count as an empty array; present params must be an array.
    json params = json::array();
    auto paramsIt = request.find("params");
    if (paramsIt != request.end()) {
        if (!paramsIt->is_array())
            return errorResponse(id, RPC_INVALID_PARAMS, "Invalid params: \"params\" must be an array");
        params = *paramsIt;
    }
    // record sees every well-formed request before it runs, including those that then fail.
    if (record)
        record(method, params);
    std::string out;
    try {
        RpcResult result = call(method, params, context);
        // Notifications get no answer, not even when the call fails.
        if (notification)
            return {};
        static const std::string prefix = "{\"jsonrpc\":\"2.0\",\"result\":";
        // The raw text is already serialized JSON, so only the envelope is added around it.
        if (result.raw) {
            // Big results (the snapshot) are used in place rather than copied.
            out = std::move(result.rawText);
            out.insert(0, prefix);
        } else {
            out = prefix + dumpJson(result.value);
        }
        out += ",\"id\":";
        out += dumpJson(id);
        out += '}';
    } catch (const RpcError& e) {
        if (notification)
            return {};
        out = errorResponse(id, e.code, e.what());
    }
    return out;
}

namespace {

// Deepest nesting of arrays and objects in a JSON text (strings skipped).
// Copying, printing and freeing nested values recurses, so deep nesting from
// a client must be refused before it becomes a value.
size_t nestingDepth(const std::string& text)
{
    // Brackets inside strings are skipped, escaped quotes included, and a closer at depth 0 is
    // ignored; the text [[1],{"a":"["}] gives 2.
    size_t depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            deepest = std::max(deepest, ++depth);
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return deepest;
}

// Bodies nested deeper than this are refused before parsing.
constexpr size_t kMaxNesting = 256;

} // namespace

std::string
RpcDispatcher::handleBody(const std::string& body, CallContext& context,
                          const std::function<void(const std::string&, const json&)>& record) const
{
    std::string out = answer(body, context, record);
    // Waits only when a call took a journal ticket and a wait function is set.
    if (context.journalTicket != 0 && waitDurable) {
        try {
            waitDurable(context.journalTicket);
        } catch (const std::exception& e) {
            // On failure the whole answer, batch included, is replaced by a single error with a
            // null id, even though the change was made.
            return errorResponse(nullptr, RPC_SERVER_ERROR,
                                 std::string("The change was made but could not be saved: ") + e.what());
        }
    }
    return out;
}

std::string RpcDispatcher::answer(const std::string& body, CallContext& context,
                                  const std::function<void(const std::string&, const json&)>& record) const
{
    if (nestingDepth(body) > kMaxNesting)
        return errorResponse(nullptr, RPC_PARSE_ERROR,
                             "Parse error: JSON nested deeper than " + std::to_string(kMaxNesting) +
                                 " levels");
    json request;
    try {
        request = json::parse(body);
    } catch (const json::exception& e) {
        return errorResponse(nullptr, RPC_PARSE_ERROR, std::string("Parse error: ") + e.what());
    }
    if (request.is_array()) {
        // An empty batch is an error; invalid entries inside a batch get their own error responses
        // in the array.
        if (request.empty())
            return errorResponse(nullptr, RPC_INVALID_REQUEST, "Invalid Request: empty batch");
        std::string out = "[";
        bool any = false;
        for (const auto& r : request) {
            std::string one = handleOne(r, context, record);
            if (one.empty())
                continue;
            if (any)
                out += ',';
            out += one;
            any = true;
        }
        // A batch made only of notifications yields an empty string, as handleOne does for a
        // single notification.
        if (!any)
            return {};
        return out + "]";
    }
    return handleOne(request, context, record);
}

json RpcDispatcher::describe(const MethodSpec& spec)
{
    // Parameter kinds are converted with paramKindVarType, while the result entry carries
    // spec.resultType unchanged.
    json params = json::array();
    for (const auto& p : spec.params)
        params.push_back(
            {{"Description", p.name}, {"Type_", paramKindVarType(p.kind)}, {"Enumeration", p.enumeration}});
    return {
        {"FunctionName", spec.name},
        {"Parameters", params},
        {"Result", {{"Description", "Result"}, {"Type_", spec.resultType}, {"Enumeration", json::array()}}}};
}

} // namespace demo
