// The module control's and the skin control's repositories. They are
// simulated: the "remote" repositories are records of this server, so adding
// a module or a skin, switching a branch or updating never reaches a network.
// Nothing here is part of the object tree, so nothing emits a message.
//
// Not thread-safe by itself: the module functions run with the store's lock.
#pragma once

#include "demoserver/demo_objects.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace demo {

class Repositories
{
public:
    Repositories();

    // ---- modules (MC_) ---------------------------------------------------
    json moduleList() const;
    // {"ModuleURL", "ModuleBranch"}; false for a module kept outside a
    // repository. Fails for an unknown module.
    json moduleRepositoryInfo(const std::string& name) const;
    // Fails when the module's library cannot be loaded.
    void checkModuleValid(const std::string& name) const;
    void createModule(const std::string& url);
    bool moduleUpdateAvailable(const std::string& name) const;
    json moduleRemoteBranches(const std::string& name) const;
    void setModuleBranch(const std::string& name, const std::string& branch);
    bool moduleClean(const std::string& name) const;
    void revertModule(const std::string& name);
    void updateModule(const std::string& name);
    void deleteModule(const std::string& name);

    // ---- skins (SC_) ---------------------------------------------------
    std::vector<std::string> skinList() const;
    bool skinInstalled(const std::string& name) const;
    void createSkin(const std::string& url);
    // {"SkinRemoteCommit", "SkinLocalCommit"}.
    json skinRepositoryInfo(const std::string& name) const;
    void updateSkin(const std::string& name);
    void deleteSkin(const std::string& name);

    // The address without its user information, as error texts show it.
    static std::string publicAddress(const std::string& url);

private:
    struct Remote
    {
        std::string name;                                          // what the repository installs as
        std::vector<std::pair<std::string, std::string>> branches; // name, head commit; first = default
        std::string headOf(const std::string& branch) const;
    };
    struct Module
    {
        std::string url; // empty: a local module
        std::string branch;
        std::string commit;
        bool dirty = false;
        std::string loadError; // why the library does not load
    };
    struct Skin
    {
        std::string url;
        std::string commit;
    };

    const Remote& remote(const std::string& url) const;
    Module& module(const std::string& name);
    const Module& module(const std::string& name) const;
    const Skin& skin(const std::string& name) const;

    std::map<std::string, Remote> m_remotes;               // by public address
    std::vector<std::pair<std::string, Module>> m_modules; // installed order
    std::vector<std::pair<std::string, Skin>> m_skins;     // installed order
};

// Adds the handlers of the module control's and the skin control's
// functions (first parameter: the instance) over one set of repositories.
void addRepositoryFunctions(std::map<std::string, std::function<json(THVTID, const json&)>>& handlers);

} // namespace demo
