// Which session bus the process settles on at start, for each way a session can announce one
// or none.
#include "platform/session_bus.h"
#include "support/temp_home.h"

#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace lanthorn;
using namespace Qt::StringLiterals;

namespace {

// A listening Unix socket at a path, closed with the object.
class Listening {
public:
    // Any failure, including a path too long for the address, leaves ok() false, so a test must
    // check it before relying on the socket.
    explicit Listening(const QString& path)
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        // Zeroed first, so the copied path is followed by a zero byte.
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        // The comparison is >= because sun_path must keep one byte for that terminator. A
        // descriptor that was opened is still closed by the destructor after this return.
        if (m_fd < 0 || name.size() >= qsizetype(sizeof address.sun_path))
            return;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        // bind() creates the socket file at the path, and listen() makes it accept connections.
        m_ok = ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
               ::listen(m_fd, 1) == 0;
    }
    // Closing does not unlink the path, so the socket file outlives the object.
    ~Listening() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice.
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;
    [[nodiscard]] bool ok() const { return m_ok; }

private:
    int m_fd;
    bool m_ok = false;
};

} // namespace

class TestSessionBus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void settles_data() {
        QTest::addColumn<QByteArray>("announced");
        QTest::addColumn<QString>("runtimeBus");  // "socket", "file" or nothing
        QTest::addColumn<QByteArray>("expected"); // "%1" stands for the runtime folder
        QTest::addColumn<bool>("bus");
        QTest::newRow("announced") << QByteArray("unix:path=/run/elsewhere") << u"socket"_s
                                   << QByteArray("unix:path=/run/elsewhere") << true;
        QTest::newRow("the user's bus socket")
            << QByteArray() << u"socket"_s << QByteArray("unix:path=%1/bus") << true;
        // QByteArray("") is empty but not null, so settles() sets the variable to an empty value
        // here instead of removing it.
        QTest::newRow("announced empty, the user's bus socket")
            << QByteArray("") << u"socket"_s << QByteArray("unix:path=%1/bus") << true;
        // A regular file named bus is not enough: the outcome must equal that of having nothing
        // there.
        QTest::newRow("a file where the socket would be")
            << QByteArray() << u"file"_s << QByteArray("disabled:") << false;
        QTest::newRow("none") << QByteArray() << QString() << QByteArray("disabled:") << false;
    }
    void settles() {
        QFETCH(QByteArray, announced);
        QFETCH(QString, runtimeBus);
        QFETCH(QByteArray, expected);
        QFETCH(bool, bus);
        test::TempHome home;
        // A space and a non-ASCII letter, which an address writes escaped.
        const QString runtime = home.mkdir(u"运行 时"_s);
        // Declared at this level so that the socket is still listening when the bus is settled and
        // checked below.
        std::unique_ptr<Listening> socket;
        if (runtimeBus == u"socket") {
            socket = std::make_unique<Listening>(runtime + u"/bus"_s);
            QVERIFY(socket->ok());
        } else if (runtimeBus == u"file") {
            home.write(u"运行 时/bus"_s, {});
        }
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        // isNull() and not isEmpty(), or the row announced as empty would become a second unset
        // row.
        if (announced.isNull())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", announced);
        platform::settleSessionBus();
        QByteArray escaped;
        for (const char c : QFile::encodeName(runtime)) {
            // A space becomes %20, and the first UTF-8 byte of 运, 0xE8, becomes %e8. The cast to
            // uchar matters where char is signed, as the byte would otherwise be formatted as a
            // negative number.
            if (c == ' ' || (c & 0x80))
                escaped += '%' + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
            else
                escaped += c;
        }
        // Rows without %1 are compared as they stand, so without a bus the variable must hold
        // "disabled:" and not be missing.
        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray(expected).replace("%1", escaped));
        QCOMPARE(platform::sessionBusAnnounced(), bus);
    }
};

QTEST_GUILESS_MAIN(TestSessionBus)
#include "test_session_bus.moc"
