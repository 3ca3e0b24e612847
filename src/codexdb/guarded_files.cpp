#include "codexdb/guarded_files.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lanthorn::guarded {

namespace {

// SQLite's own heap for every connection of the process, which only ever reads the Codex
// files: a hostile schema stops here instead of taking the machine's memory.
constexpr sqlite3_int64 kHeapCeiling = 48 * 1024 * 1024;

#if !defined(LANTHORN_SQLITE_HARD_HEAP_LIMIT)
// Apple's system SQLite has no hard heap limit, and its soft one is advice: the ceiling is kept
// by counting every block SQLite takes through its own allocator instead.
sqlite3_mem_methods g_system{};
std::atomic<sqlite3_int64> g_used{0};
sqlite3_int64 g_countedCeiling = 0;

bool reserve(sqlite3_int64 bytes) {
    sqlite3_int64 used = g_used.load(std::memory_order_relaxed);
    do {
        if (used + bytes > kHeapCeiling)
            return false;
    } while (!g_used.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
    return true;
}

void* countedMalloc(int n) {
    const sqlite3_int64 want = g_system.xRoundup(n);
    if (!reserve(want))
        return nullptr;
    void* p = g_system.xMalloc(n);
    g_used.fetch_add((p ? g_system.xSize(p) : 0) - want, std::memory_order_relaxed);
    return p;
}

void countedFree(void* p) {
    if (p)
        g_used.fetch_sub(g_system.xSize(p), std::memory_order_relaxed);
    g_system.xFree(p);
}

void* countedRealloc(void* p, int n) {
    const sqlite3_int64 before = g_system.xSize(p);
    const sqlite3_int64 want = g_system.xRoundup(n);
    // SQLite keeps the old block when this refuses.
    if (want > before && !reserve(want - before))
        return nullptr;
    void* q = g_system.xRealloc(p, n);
    const sqlite3_int64 reserved = want > before ? want - before : 0;
    const sqlite3_int64 grown = q ? g_system.xSize(q) - before : 0;
    g_used.fetch_add(grown - reserved, std::memory_order_relaxed);
    return q;
}

int countedSize(void* p) {
    return g_system.xSize(p);
}

int countedRoundup(int n) {
    return g_system.xRoundup(n);
}

int countedInit(void* data) {
    return g_system.xInit(data);
}

void countedShutdown(void* data) {
    g_system.xShutdown(data);
}

// Before any connection, since the allocator can only change while SQLite is not yet set up:
// at load time, ahead of everything main() and the tests open.
const bool g_counting = [] {
    if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_system) != SQLITE_OK)
        return false;
    static sqlite3_mem_methods counted{countedMalloc,   countedFree,      countedRealloc,
                                       countedSize,     countedRoundup,   countedInit,
                                       countedShutdown, g_system.pAppData};
    if (sqlite3_config(SQLITE_CONFIG_MALLOC, &counted) != SQLITE_OK)
        return false;
    g_countedCeiling = kHeapCeiling;
    return true;
}();
#endif

using OpenCall = int (*)(const char*, int, int);
using UnlinkCall = int (*)(const char*);
using FchmodCall = int (*)(int, mode_t);
using FchownCall = int (*)(int, uid_t, gid_t);

struct Calls {
    OpenCall open = nullptr;
    UnlinkCall unlink = nullptr;
    FchmodCall fchmod = nullptr;
    FchownCall fchown = nullptr;
};

Calls g_plain;
bool g_installed = false;
thread_local Scope* t_scope = nullptr;

int refuse() {
    errno = EACCES;
    return -1;
}

int guardedOpen(const char* path, int flags, int mode) {
    Scope* scope = t_scope;
    if (!scope)
        return g_plain.open(path, flags, mode);
    // SQLite falls back to read-only on EACCES; a file it would create stays uncreated.
    if ((flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0)
        return refuse();
    int fd = scope->takeMain(path);
    if (fd < 0) {
        platform::OpenResult opened = platform::openRegularFile(QFile::decodeName(path));
        if (!opened.fd) {
            errno = opened.error;
            return -1;
        }
        fd = opened.fd.release();
    }
    // SQLite will not use 0 to 2 and would reopen by path, which is not vetted.
    if (fd < 3) {
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        const int error = errno;
        ::close(fd);
        errno = error;
        return moved;
    }
    return fd;
}

int guardedUnlink(const char* path) {
    return t_scope ? refuse() : g_plain.unlink(path);
}

int guardedFchmod(int fd, mode_t mode) {
    return t_scope ? refuse() : g_plain.fchmod(fd, mode);
}

int guardedFchown(int fd, uid_t owner, gid_t group) {
    return t_scope ? refuse() : g_plain.fchown(fd, owner, group);
}

template <typename Call> bool replace(sqlite3_vfs* vfs, const char* name, Call& plain, Call mine) {
    plain = reinterpret_cast<Call>(vfs->xGetSystemCall(vfs, name));
    return plain &&
           vfs->xSetSystemCall(vfs, name, reinterpret_cast<sqlite3_syscall_ptr>(mine)) == SQLITE_OK;
}

} // namespace

bool install() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (sqlite3_initialize() != SQLITE_OK)
            return;
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall)
            return;
        // Each plain call is kept before its replacement can be called.
        if (!replace(vfs, "open", g_plain.open, &guardedOpen) ||
            !replace(vfs, "unlink", g_plain.unlink, &guardedUnlink) ||
            !replace(vfs, "fchmod", g_plain.fchmod, &guardedFchmod) ||
            !replace(vfs, "fchown", g_plain.fchown, &guardedFchown))
            return;
#if defined(LANTHORN_SQLITE_HARD_HEAP_LIMIT)
        sqlite3_hard_heap_limit64(kHeapCeiling);
#endif
        g_installed = true;
    });
    return g_installed;
}

qint64 heapCeiling() {
#if defined(LANTHORN_SQLITE_HARD_HEAP_LIMIT)
    // What the library reads back is what it applies.
    return sqlite3_hard_heap_limit64(-1);
#else
    return g_counting ? g_countedCeiling : 0;
#endif
}

Scope::Scope()
    : m_outer(t_scope) {
    t_scope = this;
}

Scope::Scope(QByteArray mainPath, platform::Descriptor& main)
    : m_outer(t_scope)
    , m_mainPath(std::move(mainPath))
    , m_main(&main) {
    t_scope = this;
}

Scope::~Scope() {
    t_scope = m_outer;
}

int Scope::takeMain(const char* path) {
    if (!m_main || !m_main->valid() || std::strcmp(path, m_mainPath.constData()) != 0)
        return -1;
    return m_main->release();
}

} // namespace lanthorn::guarded
