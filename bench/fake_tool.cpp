// lanthorn-bench-tool: stands in for a system tool in the whole-process comparisons. Mounted
// over /bin/launchctl and /bin/ps (in a private mount namespace), it prints the file beside
// it named after itself plus ".out", whatever its arguments, like a tool with fixed output.
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 1)
        return 2;
    const std::string path = std::string(argv[0]) + ".out";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 1;
    char buffer[65536];
    int status = 0;
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            status = 1;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(STDOUT_FILENO, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno != EINTR)
                return 1;
            done += w > 0 ? w : 0;
        }
    }
    ::close(fd);
    return status;
}
