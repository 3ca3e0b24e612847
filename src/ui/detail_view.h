#pragma once

#include "model/library.h"
#include "record_rows.h"
#include "related_rows.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace lanthorn {

/// The detail pane's view of one entry of the Library, named by its id: every text, figure
/// and visibility rule of the head, the file check, the running cost, the related entries,
/// the source section and the action bar, plus the actions of its buttons. Follows every
/// change of the model; the pane only lays these out.
class DetailView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString entryId READ entryId WRITE setEntryId NOTIFY entryIdChanged FINAL)
    Q_PROPERTY(bool present READ present NOTIFY changed FINAL)
    Q_PROPERTY(bool demo READ demo NOTIFY changed FINAL)
    // Head.
    Q_PROPERTY(QString title READ title NOTIFY changed FINAL)
    Q_PROPERTY(QString icon READ icon NOTIFY changed FINAL)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed FINAL)
    Q_PROPERTY(bool stale READ stale NOTIFY changed FINAL)
    Q_PROPERTY(QString purposeNote READ purposeNote NOTIFY changed FINAL)
    Q_PROPERTY(bool showsPurpose READ showsPurpose NOTIFY changed FINAL)
    // File check.
    Q_PROPERTY(bool showsOutcome READ showsOutcome NOTIFY changed FINAL)
    Q_PROPERTY(QString deadline READ deadline NOTIFY changed FINAL)
    Q_PROPERTY(QString checkLabel READ checkLabel NOTIFY changed FINAL)
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed FINAL)
    Q_PROPERTY(QString simulateTitle READ simulateTitle NOTIFY changed FINAL)
    // Running cost.
    Q_PROPERTY(QString cpuText READ cpuText NOTIFY changed FINAL)
    Q_PROPERTY(QString memoryText READ memoryText NOTIFY changed FINAL)
    Q_PROPERTY(QString tokenText READ tokenText NOTIFY changed FINAL)
    Q_PROPERTY(bool codex READ codex NOTIFY changed FINAL)
    Q_PROPERTY(bool showsThreshold READ showsThreshold NOTIFY changed FINAL)
    Q_PROPERTY(QString thresholdText READ thresholdText NOTIFY changed FINAL)
    Q_PROPERTY(bool overThreshold READ overThreshold NOTIFY changed FINAL)
    Q_PROPERTY(bool uncounted READ uncounted NOTIFY changed FINAL)
    Q_PROPERTY(lanthorn::RecordRows* records READ records CONSTANT FINAL)
    Q_PROPERTY(bool hasRecords READ hasRecords NOTIFY changed FINAL)
    Q_PROPERTY(QString recordsNote READ recordsNote NOTIFY changed FINAL)
    Q_PROPERTY(bool showsNoRecordsNote READ showsNoRecordsNote NOTIFY changed FINAL)
    Q_PROPERTY(bool showsCountsLink READ showsCountsLink NOTIFY changed FINAL)
    Q_PROPERTY(QString processNote READ processNote NOTIFY changed FINAL)
    Q_PROPERTY(bool showsProcessNote READ showsProcessNote NOTIFY changed FINAL)
    // Other entries of the same project.
    Q_PROPERTY(lanthorn::RelatedRows* related READ related CONSTANT FINAL)
    Q_PROPERTY(bool hasRelated READ hasRelated NOTIFY changed FINAL)
    Q_PROPERTY(QString relatedNote READ relatedNote NOTIFY changed FINAL)
    // Source and effect.
    Q_PROPERTY(QString schedule READ schedule NOTIFY changed FINAL)
    Q_PROPERTY(QString effect READ effect NOTIFY changed FINAL)
    Q_PROPERTY(QString pidText READ pidText NOTIFY changed FINAL)
    Q_PROPERTY(QString folderName READ folderName NOTIFY changed FINAL)
    Q_PROPERTY(QString lastExit READ lastExit NOTIFY changed FINAL)
    Q_PROPERTY(QString nextRun READ nextRun NOTIFY changed FINAL)
    Q_PROPERTY(QString programNote READ programNote NOTIFY changed FINAL)
    Q_PROPERTY(bool showsLastExit READ showsLastExit NOTIFY changed FINAL)
    Q_PROPERTY(bool showsNextRun READ showsNextRun NOTIFY changed FINAL)
    Q_PROPERTY(bool showsProgramNote READ showsProgramNote NOTIFY changed FINAL)
    Q_PROPERTY(QString jobNote READ jobNote NOTIFY changed FINAL)
    Q_PROPERTY(QString sourceNote READ sourceNote NOTIFY changed FINAL)
    Q_PROPERTY(bool showsPid READ showsPid NOTIFY changed FINAL)
    Q_PROPERTY(bool showsFolder READ showsFolder NOTIFY changed FINAL)
    Q_PROPERTY(bool showsJobNote READ showsJobNote NOTIFY changed FINAL)
    Q_PROPERTY(bool showsSourceNote READ showsSourceNote NOTIFY changed FINAL)
    // Action bar.
    Q_PROPERTY(QString demoButton READ demoButton NOTIFY changed FINAL)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY changed FINAL)
    Q_PROPERTY(bool showsManage READ showsManage NOTIFY changed FINAL)
    Q_PROPERTY(QString manageTitle READ manageTitle NOTIFY changed FINAL)

public:
    /// A view over the application's Library (the QML singleton's instance).
    explicit DetailView(QObject* parent = nullptr);
    /// A view over the given Library (not owned).
    explicit DetailView(Library* library, QObject* parent = nullptr);

    [[nodiscard]] const QString& entryId() const { return m_id; }
    void setEntryId(const QString& id);
    [[nodiscard]] bool present() const { return m_entry.has_value(); }
    [[nodiscard]] bool demo() const;

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString icon() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] bool stale() const;
    [[nodiscard]] QString purposeNote() const;
    [[nodiscard]] bool showsPurpose() const { return !purposeNote().isEmpty(); }

    [[nodiscard]] bool showsOutcome() const;
    [[nodiscard]] QString deadline() const;
    [[nodiscard]] QString checkLabel() const;
    [[nodiscard]] QString fileName() const;
    [[nodiscard]] QString simulateTitle() const;

    [[nodiscard]] QString cpuText() const;
    [[nodiscard]] QString memoryText() const;
    [[nodiscard]] QString tokenText() const;
    [[nodiscard]] bool codex() const;
    [[nodiscard]] bool showsThreshold() const;
    [[nodiscard]] QString thresholdText() const;
    [[nodiscard]] bool overThreshold() const;
    [[nodiscard]] bool uncounted() const;
    [[nodiscard]] RecordRows* records() const { return m_records; }
    [[nodiscard]] bool hasRecords() const;
    [[nodiscard]] QString recordsNote() const;
    [[nodiscard]] bool showsNoRecordsNote() const;
    [[nodiscard]] bool showsCountsLink() const;
    [[nodiscard]] QString processNote() const;
    [[nodiscard]] bool showsProcessNote() const { return !processNote().isEmpty(); }

    [[nodiscard]] RelatedRows* related() const { return m_related; }
    [[nodiscard]] bool hasRelated() const { return !m_others.isEmpty(); }
    [[nodiscard]] QString relatedNote() const;

    [[nodiscard]] QString schedule() const;
    [[nodiscard]] QString effect() const;
    [[nodiscard]] QString pidText() const;
    [[nodiscard]] QString folderName() const;
    [[nodiscard]] QString lastExit() const;
    /// After the reading's time, in the user's calendar.
    [[nodiscard]] QString nextRun() const;
    [[nodiscard]] QString programNote() const;
    [[nodiscard]] bool showsLastExit() const { return !lastExit().isEmpty(); }
    [[nodiscard]] bool showsNextRun() const { return !nextRun().isEmpty(); }
    [[nodiscard]] bool showsProgramNote() const { return !programNote().isEmpty(); }
    [[nodiscard]] QString jobNote() const;
    [[nodiscard]] QString sourceNote() const;
    [[nodiscard]] bool showsPid() const { return !pidText().isEmpty(); }
    [[nodiscard]] bool showsFolder() const { return !folderName().isEmpty(); }
    [[nodiscard]] bool showsJobNote() const { return !jobNote().isEmpty(); }
    [[nodiscard]] bool showsSourceNote() const { return !sourceNote().isEmpty(); }

    [[nodiscard]] QString demoButton() const;
    [[nodiscard]] bool canEdit() const;
    /// The manage link, outside demonstration mode only.
    [[nodiscard]] bool showsManage() const;
    [[nodiscard]] QString manageTitle() const;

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
    void entryIdChanged();
    void changed();

private:
    void update();

    QPointer<Library> m_library;
    QString m_id;
    std::optional<Entry> m_entry;
    QList<Entry> m_others;
    RecordRows* m_records;
    RelatedRows* m_related;
};

} // namespace lanthorn
