#include "platform/peer_user.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace lanthorn::platform {

std::optional<unsigned> peerUser(long long descriptor) {
    const int fd = static_cast<int>(descriptor);
#if defined(__linux__)
    ucred cred{};
    socklen_t size = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred)
        return std::nullopt;
    return static_cast<unsigned>(cred.uid);
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(fd, &uid, &gid) != 0)
        return std::nullopt;
    return static_cast<unsigned>(uid);
#endif
}

unsigned currentUser() {
    return static_cast<unsigned>(::getuid());
}

} // namespace lanthorn::platform
