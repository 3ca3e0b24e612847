#pragma once

#include "library_follow.h"
#include "model/library.h"
#include "pair_rows.h"
#include "presentation/detail_face.h"
#include "record_rows.h"
#include "related_rows.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace lanthorn {

/// The detail pane's view of one entry of the Library, named by its id: the pane as one face
/// that follows every change of the model, its three lists, and the actions of its buttons.
class DetailView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(lanthorn::Library* library READ library WRITE setLibrary NOTIFY libraryChanged
                   REQUIRED FINAL)
    Q_PROPERTY(QString entryId READ entryId WRITE setEntryId NOTIFY entryIdChanged FINAL)
    Q_PROPERTY(lanthorn::DetailFace face READ face NOTIFY changed FINAL)
    Q_PROPERTY(lanthorn::PairRows* sourcePairs READ sourcePairs CONSTANT FINAL)
    Q_PROPERTY(lanthorn::RecordRows* records READ records CONSTANT FINAL)
    Q_PROPERTY(lanthorn::RelatedRows* related READ related CONSTANT FINAL)

public:
    /// A view without a model until one is set.
    explicit DetailView(QObject* parent = nullptr);
    /// A view over the given Library (not owned).
    explicit DetailView(Library* library, QObject* parent = nullptr);

    [[nodiscard]] Library* library() const { return m_library; }
    void setLibrary(Library* library);
    [[nodiscard]] const QString& entryId() const { return m_id; }
    void setEntryId(const QString& id);
    [[nodiscard]] const DetailFace& face() const { return m_face; }
    [[nodiscard]] PairRows* sourcePairs() const { return m_sourcePairs; }
    [[nodiscard]] RecordRows* records() const { return m_records; }
    [[nodiscard]] RelatedRows* related() const { return m_related; }

    /// The first demonstration button: pauses or resumes the Sunday resend for "daily" and
    /// "retry", then (for every entry) shows the entry "daily" in the list and the pane.
    Q_INVOKABLE void demoAction();
    /// The demonstration file toggle: flips the sample file between updated and overdue.
    Q_INVOKABLE void toggleFile();
    /// Opens the registration editor for this entry.
    Q_INVOKABLE void edit();
    /// Hands the task to Codex or reveals its definition file.
    Q_INVOKABLE void manage();
    /// Opens the reading settings.
    Q_INVOKABLE void configure();
    /// Shows another entry: the whole list, that entry selected, the pane open.
    Q_INVOKABLE void show(const QString& id);

Q_SIGNALS:
    void libraryChanged();
    void entryIdChanged();
    void changed();

private:
    void follow(Library* library);
    void update();

    QPointer<Library> m_library;
    LibraryFollow m_follow;
    QString m_id;
    std::optional<Entry> m_entry;
    DetailFace m_face;
    PairRows* m_sourcePairs;
    RecordRows* m_records;
    RelatedRows* m_related;
};

} // namespace lanthorn
