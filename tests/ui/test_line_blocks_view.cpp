// The reading behind a detail pane's line blocks: off the interface thread, pending meanwhile,
// given up on at its deadline, read again with each new reading of the machine.
#include "line_blocks_view.h"
#include "views_fixture.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <memory>

using namespace lanthorn;
using namespace Qt::Literals::StringLiterals;

namespace {

LineBlock named(const QString& notice) {
    LineBlock b;
    b.title = u"x.log"_s;
    b.notice = notice;
    return finished(b);
}

// Reads "read N" for the N-th reading; a reading waits while the gate is closed.
class GatedView : public LineBlocksView {
public:
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>(1000);
    std::shared_ptr<std::atomic<int>> readings = std::make_shared<std::atomic<int>>(0);

protected:
    QList<LineBlock> pending(const Entry&) const override { return {named(u"pending"_s)}; }
    QList<LineBlock> late(const Entry&) const override { return {named(u"late"_s)}; }
    Reader reader(const Entry&) const override {
        return [gate = gate, readings = readings] {
            gate->acquire();
            gate->release();
            return QList<LineBlock>{named(u"read %1"_s.arg(++*readings))};
        };
    }
};

QString shown(const LineBlocksView& v) {
    const auto& blocks = v.blocks()->blocks();
    return blocks.isEmpty() ? QString() : blocks.first().notice;
}

} // namespace

class TestLineBlocksView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsOffTheInterfaceThread() {
        test::ReadingLibrary reading;
        QVERIFY(reading.turnReadingOn());
        GatedView view;
        view.gate->acquire(1000); // closed
        view.setLibrary(reading.library.get());
        // Nothing is read before the view knows which entry it shows.
        QCOMPARE(view.blocks()->rowCount(), 0);
        view.setEntryId(u"launch:sync"_s);
        QCOMPARE(shown(view), u"pending"_s);
        QVERIFY(view.reading());
        view.gate->release(1000);
        QTRY_COMPARE(shown(view), u"read 1"_s);
        QVERIFY(!view.reading());

        // Each new reading of the machine reads again; the old lines stay until then.
        reading.library->refresh(true);
        QTRY_COMPARE(shown(view), u"read 2"_s);
    }

    void givesUpAtTheDeadline() {
        test::ReadingLibrary reading;
        QVERIFY(reading.turnReadingOn());
        GatedView view;
        view.setDeadline(std::chrono::milliseconds(50));
        view.gate->acquire(1000);
        view.setLibrary(reading.library.get());
        view.setEntryId(u"launch:sync"_s);
        QTRY_COMPARE(shown(view), u"late"_s);
        QVERIFY(!view.reading());
        // The stalled reading's answer, when it comes, is dropped.
        view.gate->release(1000);
        QTRY_COMPARE(view.readings->load(), 1);
        QTest::qWait(20);
        QCOMPARE(shown(view), u"late"_s);
    }

    void unknownEntryShowsNothing() {
        test::ReadingLibrary reading;
        QVERIFY(reading.turnReadingOn());
        GatedView view;
        view.setLibrary(reading.library.get());
        view.setEntryId(u"launch:none"_s);
        QCOMPARE(view.blocks()->rowCount(), 0);
        QCOMPARE(view.readings->load(), 0);
    }
};

QTEST_MAIN(TestLineBlocksView)
#include "test_line_blocks_view.moc"
