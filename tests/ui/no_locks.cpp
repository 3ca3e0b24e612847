#include "no_locks.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>

namespace {

std::atomic<bool> g_refused{false};

using Flock = int (*)(int, int);

} // namespace

// Stands in for the C library's flock in this test program only; every other call goes on to it.
extern "C" int flock(int fd, int operation) {
    if (g_refused.load()) {
        errno = ENOLCK;
        return -1;
    }
    static const auto system = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
    if (!system) {
        errno = ENOSYS;
        return -1;
    }
    return system(fd, operation);
}

namespace lanthorn::test {

NoLocks::NoLocks() {
    g_refused = true;
}

NoLocks::~NoLocks() {
    g_refused = false;
}

} // namespace lanthorn::test
