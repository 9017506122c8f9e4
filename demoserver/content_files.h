// Files the demo server keeps beside its state: script files and media
// content. Writes are atomic (temporary file, fsync, rename), and every name
// that comes from a client is checked to stay inside its folder.
#pragma once

#include <map>
#include <string>

namespace demo {

// Writes data to path atomically: a crash leaves either the old or the new file.
// `durable` = false skips the fsync calls (bulk generation of throw-away content).
void writeFileAtomic(const std::string& path, const std::string& data, unsigned mode = 0600,
                     bool durable = true);
// Makes the names in a folder durable (after creating or renaming files).
void syncDirectory(const std::string& dir);
// Reads a whole file; throws std::runtime_error when it cannot be read.
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
// Creates the folder and its parents (mode 0700 for new ones).
void makeDirectories(const std::string& path);

class ContentFiles
{
public:
    // root: the data folder; empty = a private temporary folder that is
    // removed again when this object goes.
    explicit ContentFiles(const std::string& root);
    // Keeps script and media content in memory and touches no file (fuzzing).
    struct InMemory
    {
    };
    explicit ContentFiles(InMemory);
    ~ContentFiles();
    ContentFiles(const ContentFiles&) = delete;
    ContentFiles& operator=(const ContentFiles&) = delete;

    const std::string& root() const { return m_root; } // with a trailing '/'
    bool isTemporary() const { return m_temporary; }
    std::string scriptsDir() const { return m_root + "scripts/"; }
    std::string mediaDir() const { return m_root + "media/"; }

    // Checks a script file name relative to the scripts folder: no absolute
    // path, no "..", no empty or hidden parts, no control characters.
    static void checkRelativeName(const std::string& name);

    std::string scriptPath(const std::string& file) const; // checked
    bool scriptExists(const std::string& file) const;
    std::string readScript(const std::string& file) const; // empty when missing
    void writeScript(const std::string& file, const std::string& content);
    void renameScript(const std::string& from, const std::string& to);
    // Moves a script file out of the way (into scripts/.deleted) or removes it.
    void discardScript(const std::string& file, bool remove);

    // Bulk generation writes without waiting for the disk.
    void setDurable(bool durable) { m_durable = durable; }

    std::string mediaPath(int mediaID) const;
    std::string readMedia(int mediaID) const; // empty when missing
    void writeMedia(int mediaID, const std::string& bytes);
    void discardMedia(int mediaID, bool remove);

private:
    std::string m_root;
    bool m_temporary = false;
    bool m_durable = true;
    bool m_inMemory = false;
    std::map<std::string, std::string> m_memory; // path -> content when in memory
};

} // namespace demo
