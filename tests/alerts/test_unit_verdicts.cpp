// The verdicts of user units as a real `systemd --user` leaves them: a service waiting to
// restart after a failed run, one ended by a signal, one that timed out, one that ran fine.
#include "alerts/verdict.h"
#include "discovery/inventory.h"
#include "platform/user_manager_bus.h"
#include "presentation/alert_texts.h"
#include "presentation/entry_texts.h"
#include "support/user_manager.h"

#include <QtTest>

using namespace lanthorn;
using namespace Qt::StringLiterals;

namespace {

const Job* find(const inventory::Result& r, const QString& id) {
    for (const Job& j : r.jobs) {
        if (j.id == id)
            return &j;
    }
    return nullptr;
}

// No crontab, no process listing: only the manager's units.
std::optional<QString> nothing(const QString&, const QStringList&) {
    return std::nullopt;
}

} // namespace

class TestUnitVerdicts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lastRunsAsTheManagerTellsThem() {
        test::UserManager m;
        m.writeUnit(u"flaky.service"_s, "[Unit]\nDescription=Flaky sync\n"
                                        "[Service]\nExecStart=/bin/sh -c 'exit 4'\n"
                                        "Restart=always\nRestartSec=1h\n");
        m.writeUnit(u"killed.service"_s, "[Service]\nType=oneshot\n"
                                         "ExecStart=/bin/sh -c 'kill -USR1 $$$$'\n");
        m.writeUnit(u"slow.service"_s, "[Service]\nType=oneshot\nTimeoutStartSec=1\n"
                                       "ExecStart=/bin/sleep 30\n");
        m.writeUnit(u"fine.service"_s, "[Service]\nType=oneshot\nExecStart=/bin/true\n");
        if (!m.start())
            QSKIP(qPrintable(m.why()));
        m.systemctl({u"start"_s, u"--no-block"_s, u"flaky.service"_s, u"killed.service"_s,
                     u"slow.service"_s, u"fine.service"_s});
        QVERIFY(m.waitFor(u"flaky.service"_s, u"SubState"_s, u"auto-restart"_s));
        QVERIFY(m.waitFor(u"killed.service"_s, u"ActiveState"_s, u"failed"_s));
        QVERIFY(m.waitFor(u"slow.service"_s, u"Result"_s, u"timeout"_s));
        QVERIFY(m.waitFor(u"fine.service"_s, u"Result"_s, u"success"_s));
        QCOMPARE(m.show(u"fine.service"_s, u"ActiveState"_s), u"inactive"_s);

        inventory::Machine machine;
        const QString socket = u"unix:path="_s + m.privateSocket();
        machine.userManager = [socket] { return platform::UserManagerBus::connect(socket, true); };
        const auto r = inventory::scan(m.home(), nothing, 1, {}, machine);
        QVERIFY(r.warnings.isEmpty());

        const auto told = [&](const QString& id) -> QStringList {
            const Job* job = find(r, id);
            if (!job)
                return {u"not listed"_s};
            Entry e;
            e.job = *job;
            const auto v = alerts::verdict(e);
            if (!v)
                return {};
            return {alerts::name(*v), alert_texts::body(e, v == alerts::Verdict::failed
                                                               ? alert_texts::Topic::failed
                                                               : alert_texts::Topic::stopped)};
        };
        // Not failed to the manager while it waits an hour to start again.
        QCOMPARE(m.show(u"flaky.service"_s, u"ActiveState"_s), u"activating"_s);
        QCOMPARE(told(u"systemd:flaky.service"_s), (QStringList{u"failed"_s, u"退出码 4"_s}));
        // And the window counts it among the tasks to check, as the alert says.
        Entry flaky;
        flaky.job = *find(r, u"systemd:flaky.service"_s);
        QVERIFY(entry_texts::attention(flaky));
        QCOMPARE(told(u"systemd:killed.service"_s),
                 (QStringList{u"failed"_s, u"被信号 SIGUSR1 终止"_s}));
        QCOMPARE(told(u"systemd:slow.service"_s), (QStringList{u"failed"_s, u"超时被终止"_s}));
        QCOMPARE(told(u"systemd:fine.service"_s), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestUnitVerdicts)
#include "test_unit_verdicts.moc"
