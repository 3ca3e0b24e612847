#include "single_instance.h"

#include "platform/peer_user.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lanthorn::ui {

namespace {

// Long enough for a first window still loading its views on a busy machine.
constexpr int kPatienceMs = 5000;
constexpr char kAnswer = '1';

// Only what a file name may safely hold; anything else becomes "_".
QString fileSafe(const QString& name) {
    QString out;
    for (const QChar c : name)
        out += (c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'.' || c == u'-' ? c : u'_';
    return out.isEmpty() ? QStringLiteral("default") : out;
}

} // namespace

SingleInstance::SingleInstance(QString folder, const QString& display, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_name(u"lanthorn-"_qs + fileSafe(display)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::displayName(const QString& platform) {
    const auto env = [](const char* name) { return qEnvironmentVariable(name); };
    if (platform == u"xcb" && !env("DISPLAY").isEmpty())
        return u"x11-"_qs + env("DISPLAY");
    if (platform.startsWith(u"wayland") && !env("WAYLAND_DISPLAY").isEmpty())
        return u"wayland-"_qs + env("WAYLAND_DISPLAY");
    return platform;
}

QString SingleInstance::socketPath() const {
    return m_folder + u'/' + m_name + u".socket";
}

// The folder is this user's own, made for the application: a folder (not a link to one) that
// nobody else owns. Made, private, when it is missing.
bool SingleInstance::folderUsable() {
    const QByteArray path = QFile::encodeName(m_folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        m_problem =
            u"cannot make "_qs + m_folder + u": "_qs + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat st = {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != platform::currentUser()) {
        m_problem = m_folder + u" is not a folder of this user's own"_qs;
        return false;
    }
    return true;
}

bool SingleInstance::claim() {
    if (m_folder.isEmpty())
        return true;
    if (!folderUsable())
        return true;
    const QString lock = m_folder + u'/' + m_name + u".lock";
    // Never blocking, never through a link: a FIFO, a device or a folder put there is refused.
    const int fd = ::open(QFile::encodeName(lock).constData(),
                          O_RDWR | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        m_problem =
            u"cannot open "_qs + lock + u": "_qs + QString::fromLocal8Bit(std::strerror(errno));
        return true;
    }
    platform::Descriptor owned(fd);
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        m_problem = lock + u" is not a regular file"_qs;
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return false;
        m_problem =
            u"cannot lock "_qs + lock + u": "_qs + QString::fromLocal8Bit(std::strerror(errno));
        return true;
    }
    // What the file says is only for a person looking: the lock is the system's.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
    m_lock = std::move(owned);
    // We hold the lock, so a socket file left behind is nobody's.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
    m_server->listen(socketPath());
    return true;
}

void SingleInstance::answer() {
    while (QLocalSocket* peer = m_server->nextPendingConnection()) {
        // Only the same user may bring this window forward.
        const auto user = platform::peerUser(peer->socketDescriptor());
        if (user && *user == platform::currentUser()) {
            Q_EMIT wakeRequested();
            peer->write(&kAnswer, 1);
            peer->flush();
        }
        peer->disconnectFromServer();
        peer->deleteLater();
    }
}

bool SingleInstance::wakeFirst() {
    if (m_folder.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(kPatienceMs))
        return false;
    char reply = 0;
    while (socket.bytesAvailable() == 0 && socket.waitForReadyRead(kPatienceMs)) {
    }
    return socket.read(&reply, 1) == 1 && reply == kAnswer;
}

} // namespace lanthorn::ui
