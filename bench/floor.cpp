// The floor of a scan: only the system calls that any reading of the same home must make.
// Built into the scan benchmark as a loop, and with LANTHORN_FLOOR_PROGRAM as the program
// lanthorn-floor, which a whole lanthorn-scan run is compared with.
#include "floor.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lanthorn::bench {

namespace {

constexpr int kEntries = 1024;

struct Closer {
    void operator()(DIR* d) const { ::closedir(d); }
};

class Fd {
public:
    explicit Fd(int fd)
        : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    [[nodiscard]] int get() const { return m_fd; }

private:
    int m_fd;
};

void readWhole(const std::string& path, std::vector<char>& buffer, FloorCount& count) {
    const Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0)
        return;
    struct stat st = {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 1)
        return;
    buffer.resize(static_cast<size_t>(st.st_size));
    if (::read(fd.get(), buffer.data(), buffer.size()) == static_cast<ssize_t>(st.st_size)) {
        ++count.files;
        count.bytes += st.st_size;
    }
}

void readFolder(const std::string& folder, const char* inside, std::vector<char>& buffer,
                FloorCount& count) {
    const std::unique_ptr<DIR, Closer> d(::opendir(folder.c_str()));
    if (!d)
        return;
    int handled = 0;
    while (const dirent* e = ::readdir(d.get())) {
        if (++handled > kEntries)
            break;
        if (e->d_name[0] != '.')
            readWhole(folder + '/' + e->d_name + inside, buffer, count);
    }
}

bool run(const std::vector<std::string>& command, std::vector<char>& buffer) {
    int fds[2];
    // No pipe2 on macOS; the benchmark spawns from one thread, so setting the flag after is safe.
    if (command.empty() || ::pipe(fds) != 0)
        return false;
    Fd readEnd(fds[0]);
    pid_t pid = -1;
    {
        const Fd writeEnd(fds[1]);
        if (::fcntl(fds[0], F_SETFD, FD_CLOEXEC) != 0 || ::fcntl(fds[1], F_SETFD, FD_CLOEXEC) != 0)
            return false;
        std::vector<char*> argv;
        for (const std::string& a : command)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        char lcAll[] = "LC_ALL=C";
        char path[] = "PATH=/bin:/usr/bin";
        char* envp[] = {lcAll, path, nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int spawned =
            ::posix_spawn(&pid, command.front().c_str(), &actions, nullptr, argv.data(), envp);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return false;
    }
    buffer.resize(32768);
    while (true) {
        const ssize_t n = ::read(readEnd.get(), buffer.data(), buffer.size());
        if (n == 0 || (n < 0 && errno != EINTR))
            break;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

FloorCount floorRead(const std::string& home,
                     const std::vector<std::vector<std::string>>& commands) {
    FloorCount count;
    std::vector<char> buffer;
    readFolder(home + "/.codex/automations", "/automation.toml", buffer, count);
    readFolder(home + "/Library/LaunchAgents", "", buffer, count);
    for (const auto& command : commands)
        count.children += run(command, buffer) ? 1 : 0;
    readWhole(home + "/.codex/sqlite/codex.db", buffer, count);
    readWhole(home + "/.codex/state_5.sqlite", buffer, count);
    return count;
}

} // namespace lanthorn::bench

#ifdef LANTHORN_FLOOR_PROGRAM

#include <cstdio>

// lanthorn-floor HOME: the floor once, with the same commands a scan runs (crontab where the
// system has one, as a scan asks it only then).
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: lanthorn-floor HOME\n", stderr);
        return 2;
    }
    const std::string uid = std::to_string(::getuid());
    const std::vector<std::vector<std::string>> commands{
        {"/bin/launchctl", "list"},
        {"/bin/ps", "-U", uid, "-o", "pid=,uid=,pcpu=,rss="},
        {"/bin/launchctl", "list"}};
    std::vector<std::vector<std::string>> all = commands;
    for (const char* crontab : {"/usr/bin/crontab", "/bin/crontab"})
        if (::access(crontab, X_OK) == 0) {
            all.push_back({crontab, "-l"});
            break;
        }
    const lanthorn::bench::FloorCount c = lanthorn::bench::floorRead(argv[1], all);
    std::printf("%d files, %lld bytes, %d children\n", c.files, c.bytes, c.children);
    return 0;
}

#endif
