/*
 * Keeps the demo server's script files and media content either under a root folder on disk or,
 * when built with InMemory, in a map keyed by the same paths. The free helpers do the low-level
 * work. writeFileAtomic writes a temporary sibling file and renames it over the target, and
 * readFile, fileExists and makeDirectories wrap reading, stat and folder creation. ContentFiles
 * checks client-given script names with checkRelativeName and builds paths with scriptPath, while
 * media identifiers become "<id>.bin" in the media folder. Every read, write, rename and discard
 * first checks m_inMemory, and setDurable decides whether later script and media writes wait for
 * fsync.
 */
#include "demoserver/content_files.h"
#include "demoserver/text_util.h"

#include "demoserver/demo_objects.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace demo {
namespace fs = std::filesystem;

namespace {

// Returns the folder part of a path. "a/b/c.php" gives "a/b", "/x" gives "/" because a slash at
// position 0 is kept, and a name without any '/' gives ".".
std::string dirOf(const std::string& path)
{
    auto pos = path.rfind('/');
    return pos == std::string::npos ? std::string(".") : path.substr(0, pos == 0 ? 1 : pos);
}

} // namespace

void syncDirectory(const std::string& dir)
{
    // O_DIRECTORY makes open fail on anything that is not a folder. A failed open is ignored, so
    // the sync is best effort.
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void writeFileAtomic(const std::string& path, const std::string& data, unsigned mode, bool durable)
{
    // mkstemp replaces the six trailing X characters in place. The temporary file therefore sits
    // in the same folder as path, so the rename below stays within one file system.
    std::string tmpl = path + ".tmpXXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        throw std::runtime_error(errnoText("Cannot create a temporary file for", path));
    ::fchmod(fd, mode);
    const char* p = data.data();
    size_t left = data.size();
    // write may accept fewer bytes than asked. The loop advances p and left by what was written
    // until nothing is left, and retries on EINTR.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // The message is built before close and unlink, because those calls can change errno.
            std::string message = errnoText("Cannot write", tmpl);
            ::close(fd);
            ::unlink(tmpl.c_str());
            throw std::runtime_error(message);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // When durable, the data is flushed before close, so the rename never publishes a name whose
    // content is not yet on disk. A failing close is also treated as a write error.
    if ((durable && ::fsync(fd) != 0) || ::close(fd) != 0) {
        std::string message = errnoText("Cannot write", tmpl);
        ::unlink(tmpl.c_str());
        throw std::runtime_error(message);
    }
    // rename swaps the name in one step, so readers see either the old or the new content.
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        std::string message = errnoText("Cannot replace", path);
        ::unlink(tmpl.c_str());
        throw std::runtime_error(message);
    }
    // Syncing the folder makes the new directory entry itself survive a crash.
    if (durable)
        syncDirectory(dirOf(path));
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(errnoText("Cannot read", path));
    std::ostringstream ss;
    // Streaming rdbuf copies the whole file at once. Only bad() is checked, because reaching the
    // end of a file, even an empty one, is not an error.
    ss << in.rdbuf();
    if (in.bad())
        throw std::runtime_error(errnoText("Cannot read", path));
    return std::move(ss).str();
}

bool fileExists(const std::string& path)
{
    struct stat st;
    // Only regular files count, so a folder with that name gives false.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void makeDirectories(const std::string& path)
{
    std::error_code ec;
    // create_directories reports no error when the folder already exists, so repeated calls are
    // harmless.
    fs::create_directories(path, ec);
    if (ec)
        throw std::runtime_error("Cannot create folder " + path + ": " + ec.message());
}

ContentFiles::ContentFiles(const std::string& root)
{
    // An empty root gives a fresh unique folder under TMPDIR, or /tmp when TMPDIR is unset or
    // empty. It is marked temporary so the destructor deletes it.
    if (root.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/halvetra-demo-XXXXXX";
        if (!::mkdtemp(tmpl.data()))
            throw std::runtime_error(errnoText("Cannot create a temporary folder", tmpl));
        m_root = tmpl;
        m_temporary = true;
    } else {
        // A given root is made absolute and normalized, so "data/../x" becomes the absolute path
        // of "x".
        m_root = fs::absolute(root).lexically_normal().string();
        makeDirectories(m_root);
    }
    // The root always ends in '/', because scriptsDir and mediaDir append their names to it
    // directly.
    if (m_root.empty() || m_root.back() != '/')
        m_root += '/';
    makeDirectories(scriptsDir());
    makeDirectories(mediaDir());
}

// The fake root keeps the paths from scriptPath and mediaPath well formed for use as map keys. No
// folder is created.
ContentFiles::ContentFiles(InMemory) : m_root("/in-memory/"), m_inMemory(true) {}

ContentFiles::~ContentFiles()
{
    if (m_temporary) {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing when removal fails.
        fs::remove_all(m_root, ec);
    }
}

// Splits the name on both '/' and '\\' and checks every part. "lib/util.php" passes, "lib//x"
// fails on its empty part, "a/.git/x" fails on the leading dot, and "C:x" fails on the colon.
void ContentFiles::checkRelativeName(const std::string& name)
{
    if (name.empty())
        fail("File name is empty");
    if (name.size() > 255)
        fail("File name is longer than 255 characters");
    if (name.front() == '/' || name.front() == '\\')
        fail("File name '" + name + "' must be relative to the scripts folder");
    std::string part;
    auto checkPart = [&](const std::string& p) {
        // A leading '.' already rejects "." and ".." and hidden names. The empty test catches
        // doubled or trailing separators.
        if (p.empty() || p == "." || p == ".." || p.front() == '.')
            fail("File name '" + name + "' is not allowed");
    };
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ':')
            fail("File name '" + name + "' contains characters that are not allowed");
        if (c == '/' || c == '\\') {
            checkPart(part);
            part.clear();
        } else {
            part += c;
        }
    }
    // The last part has no separator after it, so it is checked once the loop ends.
    checkPart(part);
}

std::string ContentFiles::scriptPath(const std::string& file) const
{
    checkRelativeName(file);
    // Backslashes become '/', so "sub\\a.php" and "sub/a.php" map to the same file and the same
    // map key.
    std::string rel = file;
    for (auto& c : rel)
        if (c == '\\')
            c = '/';
    return scriptsDir() + rel;
}

bool ContentFiles::scriptExists(const std::string& file) const
{
    if (m_inMemory)
        return m_memory.count(scriptPath(file)) > 0;
    return fileExists(scriptPath(file));
}

std::string ContentFiles::readScript(const std::string& file) const
{
    std::string path = scriptPath(file);
    if (m_inMemory) {
        auto it = m_memory.find(path);
        return it == m_memory.end() ? std::string() : it->second;
    }
    // A missing file reads as empty text instead of throwing. readFile still throws when the file
    // exists but cannot be read.
    if (!fileExists(path))
        return {};
    return readFile(path);
}

void ContentFiles::writeScript(const std::string& file, const std::string& content)
{
    std::string path = scriptPath(file);
    if (m_inMemory) {
        m_memory[path] = content;
        return;
    }
    // Subfolders named in the file name are created first, because the temporary file needs its
    // folder to exist.
    makeDirectories(dirOf(path));
    writeFileAtomic(path, content, 0644, m_durable);
}

void ContentFiles::renameScript(const std::string& from, const std::string& to)
{
    std::string src = scriptPath(from);
    std::string dst = scriptPath(to);
    if (m_inMemory) {
        // A target that already exists is refused in both modes. A missing source still produces
        // an empty target, so a successful call leaves a script under the new name.
        if (m_memory.count(dst))
            fail("A script file named '" + to + "' already exists");
        auto node = m_memory.extract(src);
        m_memory[dst] = node ? std::move(node.mapped()) : std::string();
        return;
    }
    if (fileExists(dst))
        fail("A script file named '" + to + "' already exists");
    makeDirectories(dirOf(dst));
    if (!fileExists(src)) {
        // This write uses the default durable setting rather than m_durable.
        writeFileAtomic(dst, std::string(), 0644);
        return;
    }
    // Both paths lie under the scripts folder, so the rename never crosses file systems.
    if (::rename(src.c_str(), dst.c_str()) != 0)
        fail(errnoText("Cannot rename", src));
    syncDirectory(dirOf(dst));
}

void ContentFiles::discardScript(const std::string& file, bool remove)
{
    std::string path = scriptPath(file);
    if (m_inMemory) {
        m_memory.erase(path);
        return;
    }
    if (!fileExists(path))
        return;
    if (remove) {
        ::unlink(path.c_str());
        return;
    }
    // Unless remove is set, the file moves into scripts/.deleted under its base name only, so
    // "sub/a.php" lands as ".deleted/a.php". When that name is taken, the file becomes a.php.1,
    // then a.php.2, and so on.
    std::string trash = scriptsDir() + ".deleted/";
    makeDirectories(trash);
    std::string base = fs::path(path).filename().string();
    std::string target = trash + base;
    for (int n = 1; fileExists(target); ++n)
        target = trash + base + "." + std::to_string(n);
    ::rename(path.c_str(), target.c_str());
}

std::string ContentFiles::mediaPath(int mediaID) const
{
    // Media ID 42 maps to "<root>media/42.bin". The constructor already created the media folder,
    // so writeMedia creates no folders.
    return mediaDir() + std::to_string(mediaID) + ".bin";
}

std::string ContentFiles::readMedia(int mediaID) const
{
    std::string path = mediaPath(mediaID);
    if (m_inMemory) {
        auto it = m_memory.find(path);
        return it == m_memory.end() ? std::string() : it->second;
    }
    if (!fileExists(path))
        return {};
    return readFile(path);
}

void ContentFiles::writeMedia(int mediaID, const std::string& bytes)
{
    if (m_inMemory) {
        m_memory[mediaPath(mediaID)] = bytes;
        return;
    }
    // Unlike writeScript, no folder is created here, because the media folder exists from the
    // constructor on.
    writeFileAtomic(mediaPath(mediaID), bytes, 0644, m_durable);
}

void ContentFiles::discardMedia(int mediaID, bool remove)
{
    std::string path = mediaPath(mediaID);
    if (m_inMemory) {
        m_memory.erase(path);
        return;
    }
    if (!fileExists(path))
        return;
    if (remove) {
        ::unlink(path.c_str());
        return;
    }
    std::string trash = mediaDir() + ".deleted/";
    makeDirectories(trash);
    // Uses the same numbering as scripts: 42.bin, then 42.bin.1, 42.bin.2, and so on, until a free
    // name is found.
    std::string target = trash + std::to_string(mediaID) + ".bin";
    for (int n = 1; fileExists(target); ++n)
        target = trash + std::to_string(mediaID) + ".bin." + std::to_string(n);
    ::rename(path.c_str(), target.c_str());
}

} // namespace demo
