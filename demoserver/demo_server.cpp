#include "demo_server.h"

#include "json_text.h"

#include <chrono>
#include <random>

namespace demo {

namespace {

uint64_t chooseSeed(const ServerConfig& config)
{
    if (config.seedGiven)
        return config.seed;
    std::random_device rd;
    return (static_cast<uint64_t>(rd()) << 32) ^ rd();
}

} // namespace

DemoServer::DemoServer(ServerConfig config) : m_config(std::move(config))
{
    m_files = std::make_unique<ContentFiles>(m_config.dataDir);
    DemoStore::Options options;
    options.seed = chooseSeed(m_config);
    options.bufferSize = m_config.bufferSize;
    m_store = std::make_unique<DemoStore>(options, m_modules, *m_files);
    m_dispatcher = std::make_unique<RpcDispatcher>(m_store->mutex());
    m_startTime = m_store->now();
    registerMethods();
}

DemoServer::~DemoServer()
{
    stop();
}

json DemoServer::call(const std::string& method, json params)
{
    CallContext context;
    RpcResult result = m_dispatcher->call(method, params, context);
    if (result.raw)
        return json::parse(result.rawText);
    return result.value;
}

void DemoServer::setScriptCallbackUrl(const std::string&) {}

void DemoServer::start() {}

void DemoServer::stop() {}

void DemoServer::registerMethods()
{
    registerKernelMethods();
}

void DemoServer::registerKernelMethods()
{
    auto& d = *m_dispatcher;
    d.add({"HVT_GetKernelDir", {}, vtString, [this](CallContext&, const json&) -> RpcResult {
               return json(m_files->root());
           }});
    d.add({"HVT_GetSnapshot", {}, vtString, [this](CallContext&, const json&) {
               return RpcResult::rawJson(m_store->snapshotResultText());
           }});
    d.add({"HVT_GetSnapshotChanges",
           {{"TimeStamp", ParamKind::Integer}},
           vtArray,
           [this](CallContext&, const json& p) {
               int64_t position = argInt(p, 0);
               if (position < 0 || position > 0xFFFFFFFFLL)
                   fail("Snapshot position " + std::to_string(position) + " is out of range");
               return RpcResult::rawJson(m_store->log().changesSince(static_cast<uint32_t>(position)));
           }});
}

} // namespace demo
