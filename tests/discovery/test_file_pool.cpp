#include "discovery/file_pool.h"
#include "support/temp_home.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace lanthorn;
using namespace Qt::StringLiterals;

namespace {

// What the pool did with each file: its bytes were handed on, or why not. One byte per file,
// not a bit: workers write theirs side by side.
struct Outcome {
    std::vector<char> accepted;
    std::vector<Refusal> why;
};

} // namespace

class TestFilePool : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The first file is large, the others small, and the budget holds the first alone: it is
    // read only when it is charged before every other file. Its open is held up until the other
    // workers have opened theirs, so that files later in the list finish first; the budget
    // still goes to the files in the order of their names, as one read after another gives it.
    void budgetIsChargedInNameOrder_data() {
        QTest::addColumn<int>("workers");
        QTest::newRow("one after another") << 1;
        QTest::newRow("side by side") << FilePool::kWorkers;
    }
    void budgetIsChargedInNameOrder() {
        QFETCH(int, workers);
        test::TempHome home;
        constexpr int kFiles = 12;
        constexpr qint64 kLarge = 5000;
        QStringList paths;
        for (int i = 0; i < kFiles; ++i)
            paths.append(home.write(u"agents/f%1.plist"_s.arg(i, 2, 10, QChar(u'0')),
                                    QByteArray(i == 0 ? kLarge : 100, 'x')));

        std::mutex lock;
        std::condition_variable changed;
        int othersOpened = 0;
        bool otherHandedOn = false;
        const FilePool::Open open = [&](qsizetype i, Refusal* why) {
            if (i == 0 && workers > 1) {
                std::unique_lock<std::mutex> held(lock);
                // Bounded: a pool that waited for the first file before opening others would
                // otherwise never go on.
                changed.wait_for(held, std::chrono::seconds(5),
                                 [&] { return othersOpened >= workers - 1; });
                // Long enough for a worker that charged at once to hand its file on.
                changed.wait_for(held, std::chrono::milliseconds(50),
                                 [&] { return otherHandedOn; });
            }
            auto opened = ConfigFiles::open(paths[i], why);
            if (i != 0) {
                {
                    const std::lock_guard<std::mutex> held(lock);
                    ++othersOpened;
                }
                changed.notify_all();
            }
            return opened;
        };
        Outcome outcome;
        outcome.accepted.assign(kFiles, 0);
        ConfigFiles files;
        files.budget = kLarge;
        Warnings warnings;
        FilePool::each(
            files, kFiles, open, warnings,
            [&](qsizetype i, const std::optional<QByteArray>& bytes, Warnings&) {
                outcome.accepted[static_cast<size_t>(i)] = bytes.has_value() ? 1 : 0;
                if (i != 0) {
                    {
                        const std::lock_guard<std::mutex> held(lock);
                        otherHandedOn = true;
                    }
                    changed.notify_all();
                }
            },
            workers, &outcome.why);

        QVERIFY(outcome.accepted[0]);
        QCOMPARE(files.budget, 0);
        for (size_t i = 1; i < kFiles; ++i) {
            QVERIFY2(!outcome.accepted[i], qPrintable(QString::number(i)));
            QCOMPARE(outcome.why[i], Refusal::budgetSpent);
        }
        QVERIFY(warnings.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFilePool)
#include "test_file_pool.moc"
