/*
 * Checks how systemd user units are read: the unit file parser and calendar normalizer, the
 * listing made from files alone, and the listing asked of a real user manager. The manager tests
 * lay out the same units, start the manager, bring the units into known states and only then read
 * them. The last test puts a relay between reader and manager, decodes the D-Bus bytes the reader
 * sent and compares each method call with the allowed list. Manager tests are skipped where no
 * manager can be started.
 */
#include "discovery/user_units.h"
#include "platform/user_manager_bus.h"
#include "support/temp_home.h"
#include "support/user_manager.h"

#include <QDateTime>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

#include <cstring>

using namespace lanthorn;
using namespace Qt::StringLiterals;
using State = user_units::Unit::State;

namespace {

// Microseconds since the epoch, the scale of the units' run times; the clock is read in
// milliseconds, so the last three digits are zero.
qint64 nowUsec() {
    return QDateTime::currentMSecsSinceEpoch() * 1000;
}

// The result points into the given list and is valid only as long as that list is unchanged.
const user_units::Unit* find(const QList<user_units::Unit>& units, const QString& id) {
    for (const auto& u : units) {
        if (u.id == id)
            return &u;
    }
    return nullptr;
}

// The units every manager test lays out.
void layOut(const test::UserManager& m) {
    // Timer and service carry different descriptions, which lets a test tell which of them became
    // the title.
    m.writeUnit(u"daily.timer"_s, "[Unit]\nDescription=Daily timer\n"
                                  "[Timer]\nOnCalendar=*-*-* 08:30:00\n");
    m.writeUnit(u"daily.service"_s, "[Unit]\nDescription=Daily report\n"
                                    "[Service]\nType=oneshot\nExecStart=/bin/sh -c 'exit 3'\n");
    // Unit= names a service with another base name, so pairing by file name alone would miss it.
    m.writeUnit(u"poll.timer"_s, "[Timer]\nOnBootSec=5min\nOnUnitActiveSec=15min\n"
                                 "Unit=poller.service\n");
    m.writeUnit(u"poller.service"_s, "[Service]\nExecStart=/bin/true\n");
    m.writeUnit(u"long.service"_s, "[Unit]\nDescription=Long runner\n"
                                   "[Service]\nExecStart=/bin/sleep 300\n"
                                   "[Install]\nWantedBy=default.target\n");
    // Enabled, so wanted by default.target.
    QDir().mkpath(m.home() + u"/.config/systemd/user/default.target.wants"_s);
    // The relative target is resolved from the folder that holds the link, so it leads one level
    // up to long.service. The folder has to exist first, or the link cannot be made.
    QFile::link(u"../long.service"_s,
                m.home() + u"/.config/systemd/user/default.target.wants/long.service"_s);
    m.writeUnit(u"later.service"_s, "[Service]\nExecStart=/bin/true\n");
    // A template has no instance name and cannot run as it stands, so no listing may contain it.
    m.writeUnit(u"each@.service"_s, "[Service]\nExecStart=/bin/true %i\n");
    // The two packaged units differ in outcome: this one keeps running, while helper.service fails
    // with status 1 from /bin/false.
    m.writePackagedUnit(u"sound.service"_s, "[Service]\nExecStart=/bin/sleep 300\n");
    m.writePackagedUnit(u"helper.service"_s, "[Service]\nType=oneshot\nExecStart=/bin/false\n");
}

void startUnits(const test::UserManager& m) {
    m.systemctl(
        {u"start"_s, u"daily.timer"_s, u"poll.timer"_s, u"long.service"_s, u"sound.service"_s});
    // The program exits with 3, which leaves the unit in the failed state waited for below.
    m.systemctl({u"start"_s, u"daily.service"_s});
    m.systemctl({u"start"_s, u"helper.service"_s});
    QVERIFY(m.waitFor(u"long.service"_s, u"SubState"_s, u"running"_s));
    QVERIFY(m.waitFor(u"daily.service"_s, u"ActiveState"_s, u"failed"_s));
    QVERIFY(m.waitFor(u"helper.service"_s, u"ActiveState"_s, u"failed"_s));
}

// A relay from a socket of its own to the manager's private socket, keeping every byte the
// client sends.
class Relay : public QObject {
public:
    // Listens as soon as it is built, and listening() tells whether that worked. The forwarding
    // runs in signal handlers, so the thread that owns the relay must keep its event loop turning
    // while a client talks.
    Relay(QString target, QString path)
        : m_target(std::move(target))
        , m_path(std::move(path)) {
        QObject::connect(&m_server, &QLocalServer::newConnection, this, [this] {
            // One signal may stand for several waiting clients, so the queue is emptied until it
            // returns null.
            while (QLocalSocket* client = m_server.nextPendingConnection()) {
                // Being a child of the client, the upstream socket is deleted together with it
                // after the disconnect.
                auto* upstream = new QLocalSocket(client);
                upstream->connectToServer(m_target);
                // Blocks for up to five seconds so that the upstream side is up before client
                // bytes are passed on.
                upstream->waitForConnected(5000);
                QObject::connect(client, &QLocalSocket::readyRead, upstream, [=, this] {
                    const QByteArray bytes = client->readAll();
                    // Only this direction is kept; the manager's replies pass through unrecorded.
                    m_sent += bytes;
                    upstream->write(bytes);
                });
                QObject::connect(upstream, &QLocalSocket::readyRead, client,
                                 [=] { client->write(upstream->readAll()); });
                QObject::connect(client, &QLocalSocket::disconnected, client,
                                 &QObject::deleteLater);
            }
        });
        // Comes after the handler is connected, so no client can arrive unnoticed.
        m_listening = m_server.listen(m_path);
    }
    [[nodiscard]] bool listening() const { return m_listening; }
    [[nodiscard]] QString path() const { return m_path; }
    [[nodiscard]] const QByteArray& sent() const { return m_sent; }

private:
    QString m_target;
    QString m_path;
    QLocalServer m_server;
    // Bytes of all clients in order of arrival, in one stream; methodCalls looks for a single
    // handshake in it.
    QByteArray m_sent;
    bool m_listening = false;
};

// The interface and member of every method call in a client's byte stream.
QList<QPair<QByteArray, QByteArray>> methodCalls(const QByteArray& stream) {
    QList<QPair<QByteArray, QByteArray>> out;
    // A D-Bus client first speaks a text handshake that ends with this line; binary messages
    // follow. Without it the list stays empty.
    qsizetype at = stream.indexOf("BEGIN\r\n");
    if (at < 0)
        return out;
    // The seven characters of BEGIN, carriage return and line feed.
    at += 7;
    // Copied with memcpy because an offset into the byte array need not be aligned for a 32-bit
    // read.
    const auto u32 = [&](qsizetype i) {
        quint32 v = 0;
        std::memcpy(&v, stream.constData() + i, 4);
        return v; // little-endian, as the client writes on this machine
    };
    // Rounds up to the next multiple of n: 13 with n = 8 gives 20 / 8 * 8 = 16, and 16 stays 16.
    const auto align = [](qsizetype i, int n) { return (i + n - 1) / n * n; };
    // A message starts with 16 fixed bytes: byte order at 0, type at 1, body length at 4 and the
    // length of the header fields at 12. A shorter rest ends the loop.
    while (at + 16 <= stream.size()) {
        // The lengths are read as little-endian, so a message marked otherwise gives an empty list
        // instead of wrong names.
        if (stream[at] != 'l')
            return {};
        const int type = stream[at + 1];
        const quint32 body = u32(at + 4);
        const quint32 fields = u32(at + 12);
        QByteArray interface;
        QByteArray member;
        qsizetype f = at + 16;
        const qsizetype end = f + fields;
        while (f < end) {
            // Each header field starts on a multiple of 8 counted from the message's own start,
            // hence at is subtracted first and added back.
            f = align(f - at, 8) + at;
            const int code = stream[f];
            const int sigLength = stream[f + 1];
            const char sig = stream[f + 2];
            // Steps over the field code, the signature's length byte, the signature and its
            // closing NUL: four bytes for a one-letter signature.
            f += 2 + sigLength + 1;
            if (sig == 's' || sig == 'o') {
                // Strings and object paths are a 4-aligned length, the text and a NUL that the
                // length leaves out. For GetAll that is 4 + 6 + 1 = 11 bytes.
                f = align(f - at, 4) + at;
                const quint32 n = u32(f);
                const QByteArray value = stream.mid(f + 4, n);
                // Field code 2 is the interface and 3 the member; other strings, such as the path
                // and destination, are stepped over.
                if (code == 2)
                    interface = value;
                else if (code == 3)
                    member = value;
                f += 4 + n + 1;
            } else if (sig == 'g') {
                // A signature value has a one-byte length, read unsigned, then the text and a NUL.
                f += 1 + static_cast<unsigned char>(stream[f]) + 1;
            } else if (sig == 'u') {
                f = align(f - at, 4) + at + 4;
            } else {
                // The size of an unknown value is not known, so the next field cannot be found and
                // the whole result is dropped.
                return {};
            }
        }
        // Type 1 is a method call; replies, errors and signals are passed over.
        if (type == 1)
            out.append({interface, member});
        // The header is padded to a multiple of 8 before the body, but nothing pads the body's
        // end. Fields ending at offset 109 put the body at 112 and the next message at 112 + body.
        at = align(end - at, 8) + at + body;
    }
    return out;
}

} // namespace

class TestUserUnits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unitFileSyntax() {
        const QByteArray text = "# comment\n[Unit]\nDescription = Back up \\\n  the home\n"
                                "[Timer]\nOnCalendar=daily\nOnCalendar=\nOnCalendar=Mon 9:05\n"
                                "OnBootSec=1h 30min\nOnUnitActiveSec=\nOnUnitActiveSec=2d\n"
                                "; other comment\n[Service]\nExecStart=-/usr/bin/backup --all\n"
                                "[Install]\nWantedBy=default.target timers.target\n";
        const auto f = unit_files::parse(text);
        QVERIFY(f);
        // The continued line keeps its blanks: one before the backslash, one for the line break
        // and two of indentation make four.
        QCOMPARE(f->description, u"Back up    the home");
        // An empty assignment clears the list, so daily is gone and only the later entry is left.
        QCOMPARE(f->calendar, QStringList{u"Mon 9:05"_s});
        QCOMPARE(f->monotonic.size(), 2);
        QCOMPARE(f->monotonic[0].first, u"OnBootUSec");
        // 1h 30min is 3600 + 1800 = 5400 seconds, held in microseconds.
        QCOMPARE(f->monotonic[0].second, 5400ULL * 1000000);
        QCOMPARE(f->monotonic[1].second, 2ULL * 86400 * 1000000);
        // The leading dash, which tells systemd to ignore a failure, and the arguments are not
        // part of the program.
        QCOMPARE(f->program, u"/usr/bin/backup");
        QCOMPARE(f->wantedBy, (QStringList{u"default.target"_s, u"timers.target"_s}));
        QVERIFY(!unit_files::parse(QByteArray("[Unit]\nDescription=\xff\n")));
        // The length is passed because a C string would end at the NUL: six characters and the NUL
        // make seven.
        QVERIFY(!unit_files::parse(QByteArray("[Unit]\0", 7)));
    }

    void normalizedCalendar_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("shorthand") << u"weekly"_s << u"Mon *-*-* 00:00:00"_s;
        QTest::newRow("time only") << u"8:30"_s << u"*-*-* 08:30:00"_s;
        QTest::newRow("weekdays and time") << u"Mon..Fri 9:00"_s << u"Mon..Fri *-*-* 09:00:00"_s;
        // Missing parts are filled in and numbers padded: the date becomes *-*-*, minute 0 becomes
        // 00 and the seconds become 00.
        QTest::newRow("repetition") << u"*:0/15"_s << u"*-*-* *:00/15:00"_s;
        QTest::newRow("date") << u"*-*-1 06:00"_s << u"*-*-01 06:00:00"_s;
        QTest::newRow("left alone") << u"Mon *-*~1"_s << u"Mon *-*~1"_s;
    }
    // The forms the unit file reader knows say what systemd says they are.
    void normalizedCalendar() {
        QFETCH(QString, written);
        QFETCH(QString, normalized);
        QCOMPARE(unit_files::normalizedCalendar(written), normalized);
        const QString analyze = QStandardPaths::findExecutable(u"systemd-analyze"_s);
        // Without systemd-analyze there is nothing to compare with. A form returned unchanged was
        // not normalized, so systemd's own form may differ from it.
        if (analyze.isEmpty() || written == normalized)
            return;
        QProcess p;
        p.start(analyze, {u"calendar"_s, written});
        QVERIFY(p.waitForFinished(10000));
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput())
                    .contains(u"Normalized form: "_s + normalized));
    }

    void filesWithoutManager() {
        const test::TempHome home;
        const QString dir = u".config/systemd/user/"_s;
        home.write(dir + u"backup.timer"_s, "[Timer]\nOnCalendar=*-*-* 08:30\n");
        home.write(dir + u"backup.service"_s,
                   "[Unit]\nDescription=Back up\n[Service]\nExecStart=/usr/bin/backup\n");
        home.write(dir + u"own.service"_s, "[Service]\nExecStart=/bin/own\n"
                                           "[Install]\nWantedBy=default.target\n");
        home.write(u"dotfiles/linked.service"_s, "[Service]\nExecStart=/bin/x\n");
        // The target is an ordinary unit file, so the link is the one thing that can get it
        // refused.
        home.symlink(home.file(u"dotfiles/linked.service"_s), dir + u"linked.service"_s);
        home.write(dir + u"each@.service"_s, "[Service]\nExecStart=/bin/x %i\n");
        home.write(u".local/share/systemd/user/own.service"_s, "[Service]\nExecStart=/bin/no\n");
        // No service file goes with this timer, and it must be listed all the same.
        home.write(u".local/share/systemd/user/data.timer"_s, "[Timer]\nOnBootSec=5min\n");

        Warnings warnings;
        QList<user_units::Refused> refused;
        const auto units =
            user_units::fromFiles(user_units::folders(home.path()), warnings, &refused);
        QStringList ids;
        for (const auto& u : units)
            ids.append(u.id);
        // The ids are not sorted here, so their order is checked too. backup.service is missing as
        // it is part of its timer, and the template is left out without being counted as refused.
        QCOMPARE(ids, (QStringList{u"backup.timer"_s, u"data.timer"_s, u"own.service"_s}));
        const auto* backup = find(units, u"backup.timer"_s);
        QCOMPARE(backup->title, u"Back up");
        QCOMPARE(backup->service, u"backup.service");
        // Calendar entries are normalized on the way: 08:30 was written and the seconds are added.
        QCOMPARE(backup->calendar.value(0).second, u"*-*-* 08:30:00");
        QCOMPARE(backup->program, u"/usr/bin/backup");
        // Files say what a unit is, not whether it runs.
        QCOMPARE(backup->state, State::unknown);
        // The config folder's file wins over the data folder's.
        QCOMPARE(find(units, u"own.service"_s)->program, u"/bin/own");
        QVERIFY(find(units, u"own.service"_s)->atLogin);
        QCOMPARE(refused.size(), 1);
        QVERIFY(refused[0].file.endsWith(u"/linked.service"));
        QCOMPARE(refused[0].reason, Refusal::symbolicLink);
    }

    void realManager() {
        test::UserManager m;
        layOut(m);
        if (!m.start())
            QSKIP(qPrintable(m.why()));
        startUnits(m);
        const auto bus =
            platform::UserManagerBus::connect(u"unix:path="_s + m.privateSocket(), true);
        QVERIFY(bus);
        QVERIFY(bus->peer());
        // Taken before the reading, so the same instant serves as the reader's present and as the
        // lower bound for the next run.
        const qint64 now = nowUsec();
        const auto units = user_units::fromManager(*bus, user_units::folders(m.home()), now);
        QVERIFY(units);
        QStringList ids;
        for (const auto& u : *units)
            ids.append(u.id);
        // Sorted because this test does not count on the order in which the manager's units
        // arrive.
        ids.sort();
        // The packaged sound server is no task; its failed helper is; the template is not.
        QCOMPARE(ids, (QStringList{u"daily.timer"_s, u"helper.service"_s, u"later.service"_s,
                                   u"long.service"_s, u"poll.timer"_s}));

        const auto* daily = find(*units, u"daily.timer"_s);
        QCOMPARE(daily->title, u"Daily report");
        QCOMPARE(daily->service, u"daily.service");
        QCOMPARE(daily->state, State::failed);
        QCOMPARE(daily->result, u"exit-code");
        QCOMPARE(daily->exitCode, 3);
        QCOMPARE(daily->calendar.size(), 1);
        QCOMPARE(daily->calendar[0].first, u"OnCalendar");
        QCOMPARE(daily->calendar[0].second, u"*-*-* 08:30:00");
        QVERIFY(daily->nextRun);
        // Microseconds are divided down to the milliseconds that QDateTime takes.
        const QDateTime next = QDateTime::fromMSecsSinceEpoch(*daily->nextRun / 1000);
        // A daily timer's next run lies ahead by at most 86400 seconds.
        QVERIFY(*daily->nextRun > now && *daily->nextRun <= now + 86400LL * 1000000);
        QCOMPARE(next.time(), QTime(8, 30));
        QVERIFY(daily->file && daily->file->endsWith(u"/daily.timer"));
        QCOMPARE(daily->program, u"/bin/sh");

        const auto* poll = find(*units, u"poll.timer"_s);
        QCOMPARE(poll->service, u"poller.service");
        QCOMPARE(poll->state, State::waiting);
        // poller.service has no description, so the timer's own name serves as title.
        QCOMPARE(poll->title, u"poll.timer");
        QCOMPARE(poll->monotonic.size(), 2);
        // A timer of monotonic triggers only has no realtime elapse; its monotonic one would
        // be wrong after a suspend.
        QVERIFY(!poll->nextRun);
        QVERIFY(!poll->lastRun);

        const auto* running = find(*units, u"long.service"_s);
        QCOMPARE(running->state, State::running);
        QVERIFY(running->pid && *running->pid > 1);
        QVERIFY(running->atLogin);
        QVERIFY(!running->nextRun);
        QCOMPARE(running->program, u"/bin/sleep");

        const auto* helper = find(*units, u"helper.service"_s);
        QCOMPARE(helper->state, State::failed);
        QCOMPARE(helper->exitCode, 1);

        QCOMPARE(find(*units, u"later.service"_s)->state, State::notLoaded);

        // Stopping the timer: stopped, no next run.
        m.systemctl({u"stop"_s, u"poll.timer"_s});
        QVERIFY(m.waitFor(u"poll.timer"_s, u"ActiveState"_s, u"inactive"_s));
        const auto again = user_units::fromManager(*bus, user_units::folders(m.home()), now);
        QVERIFY(again);
        // A timer that was stopped is told apart from a unit that was never loaded.
        QCOMPARE(find(*again, u"poll.timer"_s)->state, State::stopped);
        QVERIFY(!find(*again, u"poll.timer"_s)->nextRun);
        // The fingerprint must not depend on the running state, or stopping a timer would look
        // like a changed definition.
        QCOMPARE(find(*again, u"poll.timer"_s)->fingerprint, poll->fingerprint);
    }

    // Everything the reader sends reaches the manager through a relay that keeps a copy.
    void onlyReadingMethodsReachTheManager() {
        test::UserManager m;
        layOut(m);
        if (!m.start())
            QSKIP(qPrintable(m.why()));
        startUnits(m);
        Relay relay(m.privateSocket(), m.runtime() + u"/relay"_s);
        QVERIFY(relay.listening());

        // Written by the reader thread and read here only once that thread has finished.
        std::optional<QList<user_units::Unit>> units;
        bool connected = false;
        // The scan's own thread: the relay needs this one's event loop meanwhile.
        QThread* reader = QThread::create([&] {
            const auto bus =
                platform::UserManagerBus::connect(u"unix:path="_s + relay.path(), true);
            connected = bus != nullptr;
            if (bus)
                units = user_units::fromManager(*bus, user_units::folders(m.home()), nowUsec());
        });
        reader->start();
        // This wait keeps the event loop running, which the relay needs to forward bytes. A
        // blocking wait on the thread would stall both sides.
        QTRY_VERIFY_WITH_TIMEOUT(reader->isFinished(), 20000);
        delete reader;
        QVERIFY(connected);
        // The same five units as over a direct connection show that the relay passed the whole
        // exchange.
        QVERIFY(units && units->size() == 5);

        const QList<QPair<QByteArray, QByteArray>> calls = methodCalls(relay.sent());
        // methodCalls returns an empty list for a stream it cannot read, and the loop below would
        // then check nothing and pass.
        QVERIFY(calls.size() > 5);
        bool getAll = false;
        for (const auto& [interface, member] : calls) {
            bool allowed = false;
            // Interface and member must match within one entry; a known member on another
            // interface does not count.
            for (const auto& method : platform::UserManagerBus::allowed())
                allowed = allowed || (interface == method.interface && member == method.member);
            QVERIFY2(allowed, QByteArray(interface + '.' + member).constData());
            getAll = getAll || member == "GetAll";
        }
        // Shows that property reads were among the decoded calls, not just the opening ones.
        QVERIFY(getAll);
    }
};

QTEST_GUILESS_MAIN(TestUserUnits)
#include "test_user_units.moc"
