#include "line_blocks_view.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace lanthorn {

namespace {

// Never deleted: a read held up by a stalled file system must not hold up leaving.
QThreadPool* readingPool() {
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        p->setExpiryTimeout(5000);
        return p;
    }();
    return pool;
}

} // namespace

LineBlocksView::LineBlocksView(QObject* parent)
    : QObject(parent)
    , m_blocks(new LineBlockRows(this)) {}

LineBlocksView::~LineBlocksView() = default;

void LineBlocksView::setLibrary(Library* library) {
    if (library == m_library)
        return;
    m_library = library;
    m_follow.follow(library, {&Library::snapshotChanged}, this, &LineBlocksView::read);
    Q_EMIT libraryChanged();
    read();
}

void LineBlocksView::setEntryId(const QString& id) {
    if (id == m_id)
        return;
    m_id = id;
    Q_EMIT entryIdChanged();
    read();
}

void LineBlocksView::setActive(bool active) {
    if (active == m_active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    read();
}

void LineBlocksView::setReading(bool reading) {
    if (reading == m_reading)
        return;
    m_reading = reading;
    Q_EMIT readingChanged();
}

void LineBlocksView::read() {
    const quint64 generation = ++m_generation;
    const std::optional<Entry> entry =
        m_active && m_library && !m_id.isEmpty() ? m_library->entry(m_id) : std::nullopt;
    if (!entry) {
        m_blocks->set({});
        setReading(false);
        return;
    }
    // A block already on screen keeps its lines until the new ones arrive.
    if (m_blocks->blocks().isEmpty())
        m_blocks->set(pending(*entry));
    setReading(true);

    auto* watcher = new QFutureWatcher<QList<LineBlock>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != m_generation)
            return;
        m_blocks->set(watcher->result());
        setReading(false);
    });
    QTimer::singleShot(m_deadline, this, [this, generation, lateBlocks = late(*entry)] {
        if (generation != m_generation || !m_reading)
            return;
        // The reading may still come back; it is dropped, and the next one starts afresh.
        ++m_generation;
        m_blocks->set(lateBlocks);
        setReading(false);
    });
    watcher->setFuture(QtConcurrent::run(readingPool(), reader(*entry)));
}

} // namespace lanthorn
