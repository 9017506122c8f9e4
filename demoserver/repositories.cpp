/*
 * Simulates installed modules and skins and a fixed table of remote repositories with their branch
 * heads, and exposes them as RPC handlers. Remotes are keyed by an address without user
 * information, and publicAddress strips credentials from the addresses of installed items so
 * lookups and error messages still work. Modules and skins are vectors of name/value pairs
 * searched in order by findByName, and module, skin and remote fail with a message when nothing
 * matches. The changing methods do their lookups and checks before they write, so a failing call
 * leaves the state as it was. addRepositoryFunctions creates one shared instance, so every handler
 * sees the changes of earlier calls.
 */
#include "demoserver/repositories.h"

#include "demoserver/base64.h"
#include "demoserver/rpc_dispatcher.h"
#include "demoserver/skin_catalogue.h"

#include <algorithm>
#include <memory>

namespace demo {

namespace {

constexpr const char* kModuleBase = "https://git.halvetra.com/modules/";
constexpr const char* kSkinBase = "https://git.halvetra.com/skins/";

// Returns the first entry whose name matches, or end(). The iterator is const or mutable to match
// the list passed in, so the same helper serves both lookups and erasing.
template <class T> auto findByName(T& list, const std::string& name)
{
    return std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.first == name; });
}

} // namespace

std::string Repositories::publicAddress(const std::string& url)
{
    // scheme "://" [userinfo "@"] host path: the user information ends at the
    // last "@" before the path, since a password may itself hold "@" or ":".
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return url;
    const size_t authorityStart = scheme + 3;
    size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string::npos)
        authorityEnd = url.size();
    const size_t at = url.rfind('@', authorityEnd);
    // An '@' found before authorityStart lies in the scheme, not in the authority, so the address
    // is kept as it is.
    if (at == std::string::npos || at < authorityStart)
        return url;
    return url.substr(0, authorityStart) + url.substr(at + 1);
}

// Linear search over the remote's branches; an unknown branch fails instead of returning a commit.
std::string Repositories::Remote::headOf(const std::string& branch) const
{
    for (const auto& [name, commit] : branches)
        if (name == branch)
            return commit;
    fail("Branch '" + branch + "' does not exist in the remote repository");
}

Repositories::Repositories()
{
    const std::string m = kModuleBase, s = kSkinBase;
    m_remotes[m + "heating-extras.git"] = {
        "Heating Extras", {{"main", "8c41f07"}, {"beta", "d93a2e1"}, {"legacy-5.x", "17be0c4"}}};
    m_remotes["git://git.halvetra.com/modules/weather-station.git"] = {
        "Weather Station", {{"stable", "5f0e9a2"}, {"main", "a7c33d8"}}};
    m_remotes[m + "pool-control.git"] = {"Pool Control", {{"main", "e2b9147"}, {"develop", "3d6f0ab"}}};
    m_remotes[m + "presence-sim.git"] = {"Presence Simulation", {{"main", "0b7d5e3"}}};
    m_remotes[s + "halvetra-dark.git"] = {"Halvetra Dark", {{"main", "71ac2f9"}}};
    m_remotes[s + "halvetra-light.git"] = {"Halvetra Light", {{"main", "c5e08d4"}}};
    m_remotes[s + "halvetra-classic.git"] = {"Halvetra Classic", {{"main", "9a4f6b2"}}};

    // A module a user installed with credentials in its address (the password
    // holds a ":" and an "@"), behind its remote and with a local edit; one
    // kept up to date over git://; one installed by hand; one whose library
    // does not load.
    m_modules.push_back({"Heating Extras",
                         {"https://installer:s3cr:t@pw@git.halvetra.com/modules/heating-extras.git", "main",
                          "41d2b6e", true, ""}});
    m_modules.push_back(
        {"Weather Station",
         {"git://git.halvetra.com/modules/weather-station.git", "stable", "5f0e9a2", false, ""}});
    m_modules.push_back({"Local Helpers", {"", "", "", false, ""}});
    m_modules.push_back({"Presence Simulation",
                         {m + "presence-sim.git", "main", "0b7d5e3", false,
                          "Library 'presence_sim.so' was built for kernel 5.4"}});

    // The second skin's local commit differs from its remote's first branch head, so it reports an
    // update.
    m_skins.push_back({"Halvetra Dark", {s + "halvetra-dark.git", "71ac2f9"}});
    m_skins.push_back({"Halvetra Light", {s + "halvetra-light.git", "2e7b9c1"}});
}

const Repositories::Remote& Repositories::remote(const std::string& url) const
{
    // Uses the credential-free form both as the key and in the error text, so a password in an
    // installed address is never echoed back.
    const auto it = m_remotes.find(publicAddress(url));
    if (it == m_remotes.end())
        fail("Repository '" + publicAddress(url) + "' could not be cloned: not found");
    return it->second;
}

Repositories::Module& Repositories::module(const std::string& name)
{
    const auto it = findByName(m_modules, name);
    if (it == m_modules.end())
        fail("Module '" + name + "' is not installed");
    return it->second;
}

const Repositories::Module& Repositories::module(const std::string& name) const
{
    // Shares the non-const lookup, which only searches and changes nothing.
    return const_cast<Repositories*>(this)->module(name);
}

const Repositories::Skin& Repositories::skin(const std::string& name) const
{
    const auto it = findByName(m_skins, name);
    if (it == m_skins.end())
        fail("Skin '" + name + "' is not installed");
    return it->second;
}

// ---- modules -------------------------------------------------------------

json Repositories::moduleList() const
{
    json names = json::array();
    for (const auto& entry : m_modules)
        names.push_back(entry.first);
    return names;
}

json Repositories::moduleRepositoryInfo(const std::string& name) const
{
    const Module& m = module(name);
    // Hand-installed modules have an empty address; the caller gets JSON false instead of an
    // object.
    if (m.url.empty())
        return false;
    return {{"ModuleURL", m.url}, {"ModuleBranch", m.branch}};
}

void Repositories::checkModuleValid(const std::string& name) const
{
    const Module& m = module(name);
    // A non-empty load error makes the check fail with that message as its text.
    if (!m.loadError.empty())
        fail(m.loadError);
}

void Repositories::createModule(const std::string& url)
{
    const Remote& r = remote(url);
    if (findByName(m_modules, r.name) != m_modules.end())
        fail("Module '" + r.name + "' is already installed");
    // Stores the address as given, credentials included, and checks out the remote's first listed
    // branch at that branch's head.
    m_modules.push_back({r.name, {url, r.branches.front().first, r.branches.front().second, false, ""}});
}

bool Repositories::moduleUpdateAvailable(const std::string& name) const
{
    const Module& m = module(name);
    if (m.url.empty())
        fail("Module '" + name + "' is not kept in a repository");
    // Compares the branch head with the local commit; for the first module "8c41f07" differs from
    // "41d2b6e", so this gives true, while the second module's "5f0e9a2" matches and gives false.
    return remote(m.url).headOf(m.branch) != m.commit;
}

json Repositories::moduleRemoteBranches(const std::string& name) const
{
    const Module& m = module(name);
    if (m.url.empty())
        fail("Module '" + name + "' is not kept in a repository");
    json list = json::array();
    for (const auto& branch : remote(m.url).branches)
        list.push_back({{"ModuleBranch", branch.first}});
    return list;
}

void Repositories::setModuleBranch(const std::string& name, const std::string& branch)
{
    Module& m = module(name);
    if (m.url.empty())
        fail("Module '" + name + "' is not kept in a repository");
    if (m.dirty)
        fail("Module '" + name + "' has local changes; revert them before switching the branch");
    // headOf runs before the branch is assigned, so an unknown branch fails and leaves both fields
    // unchanged.
    m.commit = remote(m.url).headOf(branch);
    m.branch = branch;
}

bool Repositories::moduleClean(const std::string& name) const
{
    return !module(name).dirty;
}

void Repositories::revertModule(const std::string& name)
{
    // Reverting only clears the dirty flag; the commit stays where it was.
    module(name).dirty = false;
}

void Repositories::updateModule(const std::string& name)
{
    Module& m = module(name);
    if (m.url.empty())
        fail("Module '" + name + "' is not kept in a repository");
    if (m.dirty)
        fail("Module '" + name + "' has local changes; revert them before updating");
    m.commit = remote(m.url).headOf(m.branch);
}

void Repositories::deleteModule(const std::string& name)
{
    // Validates the name first, so an unknown module fails before erase could be given the end
    // iterator.
    module(name);
    m_modules.erase(findByName(m_modules, name));
}

// ---- skins ---------------------------------------------------------------

std::vector<std::string> Repositories::skinList() const
{
    std::vector<std::string> names;
    for (const auto& entry : m_skins)
        names.push_back(entry.first);
    return names;
}

bool Repositories::skinInstalled(const std::string& name) const
{
    return findByName(m_skins, name) != m_skins.end();
}

void Repositories::createSkin(const std::string& url)
{
    const Remote& r = remote(url);
    if (skinInstalled(r.name))
        fail("Skin '" + r.name + "' is already installed");
    // A skin has no branch of its own; it tracks the head of the remote's first branch.
    m_skins.push_back({r.name, {url, r.branches.front().second}});
}

json Repositories::skinRepositoryInfo(const std::string& name) const
{
    const Skin& s = skin(name);
    // Reports the remote's first branch head next to the installed commit, so the caller can see
    // whether they differ.
    return {{"SkinRemoteCommit", remote(s.url).branches.front().second}, {"SkinLocalCommit", s.commit}};
}

void Repositories::updateSkin(const std::string& name)
{
    // Fails on an unknown name before findByName's result is dereferenced.
    skin(name);
    Skin& s = findByName(m_skins, name)->second;
    s.commit = remote(s.url).branches.front().second;
}

void Repositories::deleteSkin(const std::string& name)
{
    skin(name);
    m_skins.erase(findByName(m_skins, name));
}

// ---- module functions ----------------------------------------------------

void addRepositoryFunctions(std::map<std::string, std::function<json(THVTID, const json&)>>& handlers)
{
    // Every handler captures this shared pointer, so the single instance lives as long as any
    // handler and keeps its state between calls.
    auto r = std::make_shared<Repositories>();
    // The module or skin name is read from argument 1 of each call's parameters.
    auto name = [](const json& p) { return argString(p, 1); };

    handlers["MC_GetModuleList"] = [r](THVTID, const json&) { return r->moduleList(); };
    handlers["MC_GetModuleRepositoryInfo"] = [r, name](THVTID, const json& p) {
        return r->moduleRepositoryInfo(name(p));
    };
    handlers["MC_IsModuleValid"] = [r, name](THVTID, const json& p) {
        r->checkModuleValid(name(p));
        return json(true);
    };
    handlers["MC_CreateModule"] = [r](THVTID, const json& p) {
        r->createModule(argString(p, 1));
        return json(true);
    };
    handlers["MC_IsModuleUpdateAvailable"] = [r, name](THVTID, const json& p) {
        return json(r->moduleUpdateAvailable(name(p)));
    };
    handlers["MC_GetModuleRepositoryRemoteBranchList"] = [r, name](THVTID, const json& p) {
        return r->moduleRemoteBranches(name(p));
    };
    handlers["MC_UpdateModuleRepositoryBranch"] = [r, name](THVTID, const json& p) {
        r->setModuleBranch(name(p), argString(p, 2));
        return json(true);
    };
    handlers["MC_IsModuleClean"] = [r, name](THVTID, const json& p) { return json(r->moduleClean(name(p))); };
    handlers["MC_RevertModule"] = [r, name](THVTID, const json& p) {
        r->revertModule(name(p));
        return json(true);
    };
    handlers["MC_UpdateModule"] = [r, name](THVTID, const json& p) {
        r->updateModule(name(p));
        return json(true);
    };
    handlers["MC_DeleteModule"] = [r, name](THVTID, const json& p) {
        r->deleteModule(name(p));
        return json(true);
    };

    handlers["SC_GetSkinList"] = [r](THVTID, const json&) { return json(r->skinList()); };
    handlers["SC_GetSkin"] = [r, name](THVTID, const json& p) {
        // Installation is checked here because skinInfo reads the catalogue, which does not know
        // which skins are installed.
        if (!r->skinInstalled(name(p)))
            fail("Skin '" + name(p) + "' is not installed");
        return skinInfo(name(p));
    };
    handlers["SC_GetSkinIconContent"] = [r, name](THVTID, const json& p) {
        if (!r->skinInstalled(name(p)))
            fail("Skin '" + name(p) + "' is not installed");
        // The PNG bytes are base64-encoded so the binary icon can travel inside a JSON string.
        return json(base64Encode(skinIconPng(name(p), argString(p, 2))));
    };
    handlers["SC_CreateSkin"] = [r](THVTID, const json& p) {
        r->createSkin(argString(p, 1));
        return json(true);
    };
    handlers["SC_GetSkinRepositoryInfo"] = [r, name](THVTID, const json& p) {
        return r->skinRepositoryInfo(name(p));
    };
    handlers["SC_UpdateSkin"] = [r, name](THVTID, const json& p) {
        r->updateSkin(name(p));
        return json(true);
    };
    handlers["SC_DeleteSkin"] = [r, name](THVTID, const json& p) {
        r->deleteSkin(name(p));
        return json(true);
    };
}

} // namespace demo
