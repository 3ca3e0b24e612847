// Two processes saving registrations into one store at the same time, as two windows of one
// user would where nothing keeps a second window from starting (a refused runtime folder, one
// home used from two machines): every save reported saved is in the store at the end.
#include "model/library.h"
#include "registrations/registration_store.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

using namespace lanthorn;

namespace {

constexpr int kSaves = 300;

// Waits, running the event loop, until the model's scan is done.
bool settled(const Library& l) {
    const QDeadlineTimer deadline(10000);
    while (l.working() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return !l.working();
}

// One writer: a model over the store whose scan lists kSaves agents, each saved once with a
// project. Prints how many saves were reported saved.
int saver(const QString& store, const QString& definition, const QString& prefix) {
    QSettings settings(store, QSettings::IniFormat);
    Library l(&settings, nullptr, [&](const Registrations& rules, bool) {
        Snapshot s;
        s.sampled = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < kSaves; ++i) {
            Entry e;
            e.job.id = u"launch:"_qs + prefix + QString::number(i);
            e.job.title = e.job.id;
            e.job.source = Source::launchAgent;
            e.job.file = definition;
            e.registration = rules.value(e.job.id);
            s.entries.append(e);
        }
        return s;
    });
    l.turnReadingOn();
    if (!settled(l))
        return 3;
    int saved = 0;
    for (int i = 0; i < kSaves; ++i) {
        l.edit(u"launch:"_qs + prefix + QString::number(i));
        l.setDraftProject(prefix);
        l.save(false);
        if (l.sheet() == Library::Panel::none)
            ++saved;
        if (!settled(l))
            return 3;
    }
    std::printf("%d\n", saved);
    return 0;
}

} // namespace

class TestStoreWriters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoWritersLoseNoSave() {
        QTemporaryDir dir;
        const QString store = dir.filePath(QStringLiteral("prefs.ini"));
        const QString definition = dir.filePath(QStringLiteral("agent.plist"));
        {
            QFile f(definition);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("<plist/>") > 0);
        }
        QProcess a, b;
        const QString self = QCoreApplication::applicationFilePath();
        a.start(self, {QStringLiteral("--saver"), store, definition, QStringLiteral("a")});
        b.start(self, {QStringLiteral("--saver"), store, definition, QStringLiteral("b")});
        for (QProcess* p : {&a, &b}) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
            QCOMPARE(p->readAllStandardOutput().trimmed().toInt(), kSaves);
        }
        const QVariant stored =
            QSettings(store, QSettings::IniFormat).value(Library::registrationsKey());
        const auto rules = registrations::decode(stored.toByteArray());
        QVERIFY(rules);
        QCOMPARE(rules->size(), 2 * kSaves);
    }
};

int main(int argc, char* argv[]) {
    if (argc == 5 && std::strcmp(argv[1], "--saver") == 0) {
        QCoreApplication app(argc, argv);
        return saver(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                     QString::fromLocal8Bit(argv[4]));
    }
    QCoreApplication app(argc, argv);
    TestStoreWriters test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_store_writers.moc"
