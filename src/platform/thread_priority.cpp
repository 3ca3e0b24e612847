#include "platform/thread_priority.h"

#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/syscall.h>
#endif
#if defined(__APPLE__)
#include <pthread.h>
#include <sys/qos.h>
#endif

namespace lanthorn::platform {

#if defined(__linux__)
namespace {
// On Linux a nice value belongs to one thread when set by its thread id.
id_t self() {
    return static_cast<id_t>(::syscall(SYS_gettid));
}
} // namespace
#endif

int threadNice() {
#if defined(__linux__)
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, self());
    return errno == 0 ? nice : 0;
#else
    return 0;
#endif
}

BackgroundPriority::BackgroundPriority() {
#if defined(__linux__)
    m_before = threadNice();
    if (m_before < kBackgroundNice)
        m_lowered = ::setpriority(PRIO_PROCESS, self(), kBackgroundNice) == 0;
#elif defined(__APPLE__)
    m_lowered = ::pthread_set_qos_class_self_np(QOS_CLASS_UTILITY, 0) == 0;
#endif
}

BackgroundPriority::~BackgroundPriority() {
    if (!m_lowered)
        return;
#if defined(__linux__)
    // Without the right to raise priority this fails and the thread stays low; the scan
    // threads are the model's own, so nothing else runs slower for it.
    static_cast<void>(::setpriority(PRIO_PROCESS, self(), m_before));
#elif defined(__APPLE__)
    static_cast<void>(::pthread_set_qos_class_self_np(QOS_CLASS_DEFAULT, 0));
#endif
}

} // namespace lanthorn::platform
