#pragma once

#include "library_follow.h"
#include "line_block_rows.h"
#include "model/library.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>

namespace lanthorn {

/// What a detail pane's block of outside lines has in common, whatever reads them: it is made
/// only when the user opens it, reads off the interface thread (again whenever the reading of
/// the machine is replaced), shows each block as pending meanwhile, and gives up on a reading
/// that has not come back within its deadline. A subclass says what to read for an entry.
class LineBlocksView : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(lanthorn::Library* library READ library WRITE setLibrary NOTIFY libraryChanged FINAL)
    Q_PROPERTY(QString entryId READ entryId WRITE setEntryId NOTIFY entryIdChanged FINAL)
    Q_PROPERTY(lanthorn::LineBlockRows* blocks READ blocks CONSTANT FINAL)
    /// Nothing is read while false (the row that shows the blocks is closed).
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged FINAL)
    /// True while a reading is out.
    Q_PROPERTY(bool reading READ reading NOTIFY readingChanged FINAL)

public:
    using Reader = std::function<QList<LineBlock>()>;

    explicit LineBlocksView(QObject* parent = nullptr);
    ~LineBlocksView() override;

    [[nodiscard]] Library* library() const { return m_library; }
    void setLibrary(Library* library);
    [[nodiscard]] const QString& entryId() const { return m_id; }
    void setEntryId(const QString& id);
    [[nodiscard]] bool active() const { return m_active; }
    void setActive(bool active);
    [[nodiscard]] LineBlockRows* blocks() const { return m_blocks; }
    [[nodiscard]] bool reading() const { return m_reading; }

    /// How long a reading may take before its blocks say it could not be read.
    void setDeadline(std::chrono::milliseconds deadline) { m_deadline = deadline; }

Q_SIGNALS:
    void libraryChanged();
    void entryIdChanged();
    void activeChanged();
    void readingChanged();

protected:
    /// The blocks shown while the entry's reading is out.
    [[nodiscard]] virtual QList<LineBlock> pending(const Entry& entry) const = 0;
    /// The blocks shown when the reading missed its deadline.
    [[nodiscard]] virtual QList<LineBlock> late(const Entry& entry) const = 0;
    /// The reading itself, run on another thread: it must hold copies only.
    [[nodiscard]] virtual Reader reader(const Entry& entry) const = 0;

private:
    void read();
    void setReading(bool reading);

    QPointer<Library> m_library;
    LibraryFollow m_follow;
    QString m_id;
    LineBlockRows* m_blocks;
    std::chrono::milliseconds m_deadline{2000};
    quint64 m_generation = 0;
    bool m_active = true;
    bool m_reading = false;
};

} // namespace lanthorn
