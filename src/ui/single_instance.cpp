#include "single_instance.h"

#include "platform/peer_user.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace lanthorn::ui {

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath() const {
    return m_folder + QStringLiteral("/lanthorn.socket");
}

bool SingleInstance::claim() {
    if (m_folder.isEmpty())
        return true;
    m_lock = std::make_unique<QLockFile>(m_folder + QStringLiteral("/lanthorn.lock"));
    // Only a live holder counts: a lock left by a crash is taken over at once.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0))
        // A folder where no lock can be made must not keep the application from starting.
        return m_lock->error() != QLockFile::LockFailedError;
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
        if (user && *user == platform::currentUser())
            Q_EMIT wakeRequested();
        peer->disconnectFromServer();
        peer->deleteLater();
    }
}

bool SingleInstance::wakeFirst() {
    if (m_folder.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    return socket.waitForConnected(2000);
}

} // namespace lanthorn::ui
