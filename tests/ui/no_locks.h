#pragma once

namespace lanthorn::test {

/// While one lives, every file lock this process asks for fails as on a file system that keeps
/// none (some network mounts answer ENOLCK); this machine has no such file system to test on.
class NoLocks {
public:
    NoLocks();
    ~NoLocks();
    NoLocks(const NoLocks&) = delete;
    NoLocks& operator=(const NoLocks&) = delete;
};

} // namespace lanthorn::test
