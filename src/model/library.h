#pragma once

#include "model/preferences.h"
#include "records/records.h"
#include "text/locale_text.h"

#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThreadPool;

namespace lanthorn {

namespace platform {
class Desktop;
}
namespace preferences {
class Change;
}

class EditorState;
class Navigation;

/// The application's one model object, the one the views see: the current snapshot, the open
/// sheet, the demonstration switches, the stored registrations and the refresh cycle, with
/// navigation (Navigation) and the registration editor's scratch fields (EditorState) held
/// for it. Touched on the interface thread only.
class Library : public QObject {
    Q_OBJECT
    Q_PROPERTY(Page page READ page NOTIFY pageChanged FINAL)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged FINAL)
    Q_PROPERTY(QString selected READ selectedId WRITE setSelectedId NOTIFY selectedChanged FINAL)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectedChanged FINAL)
    Q_PROPERTY(QString project READ project NOTIFY projectChanged FINAL)
    Q_PROPERTY(Ordering sort READ sort WRITE setSort NOTIFY sortChanged FINAL)
    Q_PROPERTY(Panel sheet READ sheet WRITE setSheet NOTIFY sheetChanged FINAL)
    Q_PROPERTY(
        QString draftProject READ draftProject WRITE setDraftProject NOTIFY draftChanged FINAL)
    Q_PROPERTY(
        QString draftPurpose READ draftPurpose WRITE setDraftPurpose NOTIFY draftChanged FINAL)
    Q_PROPERTY(QString draftEffect READ draftEffect WRITE setDraftEffect NOTIFY draftChanged FINAL)
    Q_PROPERTY(QString draftPath READ draftPath WRITE setDraftPath NOTIFY draftChanged FINAL)
    Q_PROPERTY(qint64 draftMinute READ draftMinute WRITE setDraftMinute NOTIFY draftChanged FINAL)
    Q_PROPERTY(QString raw READ raw WRITE setRaw NOTIFY rawChanged FINAL)
    Q_PROPERTY(
        QString limitInput READ limitInput WRITE setLimitInput NOTIFY limitInputChanged FINAL)
    Q_PROPERTY(QString formError READ formError NOTIFY formErrorChanged FINAL)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged FINAL)
    Q_PROPERTY(bool viewInspector READ viewInspector WRITE setViewInspector NOTIFY
                   viewInspectorChanged FINAL)
    Q_PROPERTY(bool demo READ demo NOTIFY demoChanged FINAL)
    Q_PROPERTY(bool working READ working NOTIFY workingChanged FINAL)
    Q_PROPERTY(bool showUsage READ showUsage WRITE setShowUsage NOTIFY showUsageChanged FINAL)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged FINAL)
    Q_PROPERTY(
        bool fileUpdated READ fileUpdated WRITE setFileUpdated NOTIFY fileUpdatedChanged FINAL)
    Q_PROPERTY(bool focus READ focus WRITE setFocus NOTIFY focusChanged FINAL)
    Q_PROPERTY(
        bool sidebarVisible READ sidebarVisible WRITE setSidebarVisible NOTIFY columnsChanged FINAL)
    Q_PROPERTY(QString heading READ heading NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool canSave READ canSave NOTIFY editorChanged FINAL)

public:
    /// The sidebar pages; the raw value is the Chinese title.
    enum class Page { all, review, reports, usage, running, codex, agents, systemd, cron };
    Q_ENUM(Page)
    /// How the list is ordered; the raw value is the title in the ordering menu.
    enum class Ordering { grouped, cpu, rss, tokens };
    Q_ENUM(Ordering)
    /// Which sheet is open; none means no sheet.
    enum class Panel { none, access, edit, guide, erase, refused };
    Q_ENUM(Panel)

    /// Produces one complete reading on a background thread from a copy of the registrations
    /// and the stored "usage" switch.
    using Scanner = std::function<Snapshot(const Registrations& registered, bool showUsage)>;
    using Clock = std::function<QDateTime()>;

    /// The model over the given preferences store (not owned). desktop may be null (no panel,
    /// links or reveal); scanner defaults to the machine scan of the current user.
    explicit Library(QSettings* defaults, platform::Desktop* desktop = nullptr,
                     Scanner scanner = {}, Clock clock = {}, QObject* parent = nullptr);
    ~Library() override;

    /// The store's file was refused before anything read it (state is tooLarge or notRegular)
    /// and no store was given: start says so, and the first write takes an oversized file's
    /// place (moving it aside whole) or fails. Call before start.
    void refuseStoreFile(const QString& file, preferences::FileState state);

    static QString title(Page page);
    static std::optional<Page> pageFromTitle(const QString& title);
    static QString title(Ordering ordering);
    static QString name(Panel panel);
    static const QList<Page>& pages();
    static const QList<Ordering>& orderings();

    // Observed fields.
    Page page() const;
    const QString& query() const;
    void setQuery(const QString& q);
    const std::optional<QString>& selected() const;
    void setSelected(const std::optional<QString>& id);
    QString selectedId() const { return selected().value_or(QString()); }
    void setSelectedId(const QString& id);
    bool hasSelection() const { return selected().has_value(); }
    const QString& project() const;
    Ordering sort() const;
    void setSort(Ordering s);
    Panel sheet() const { return m_sheet; }
    void setSheet(Panel p);
    const Registration& draft() const;
    void setDraft(const Registration& r);
    QString draftProject() const { return draft().project; }
    void setDraftProject(const QString& v);
    QString draftPurpose() const { return draft().purpose; }
    void setDraftPurpose(const QString& v);
    QString draftEffect() const { return draft().effect; }
    void setDraftEffect(const QString& v);
    QString draftPath() const { return draft().path; }
    void setDraftPath(const QString& v);
    qint64 draftMinute() const { return draft().minute; }
    void setDraftMinute(qint64 v);
    const QString& raw() const;
    void setRaw(const QString& v);
    const QString& limitInput() const;
    void setLimitInput(const QString& v);
    const QString& formError() const;
    const QString& message() const { return m_message; }
    void setMessage(const QString& v);
    bool viewInspector() const { return m_viewInspector; }
    void setViewInspector(bool v);
    bool demo() const { return m_demo; }
    const Snapshot& snapshot() const { return m_snapshot; }
    bool working() const { return m_working; }
    bool showUsage() const { return m_showUsage; }
    void setShowUsage(bool v);
    bool paused() const { return m_paused; }
    void setPaused(bool v);
    bool fileUpdated() const { return m_fileUpdated; }
    void setFileUpdated(bool v);
    bool focus() const { return m_focus; }
    void setFocus(bool v);
    bool sidebarVisible() const { return m_sidebarVisible; }
    void setSidebarVisible(bool v);

    // Unobserved fields.
    const std::optional<Entry>& forEdit() const;
    const QString& previousStamp() const;
    qint64 generation() const { return m_generation; }
    const Registrations& registrations() const { return m_registrations; }
    /// The Qt key stored as exactly "review.v1" in the preferences store.
    static QString registrationsKey();
    static QString scanKey() { return QStringLiteral("enabled"); }
    static QString usageKey() { return QStringLiteral("usage"); }
    /// Where undecodable registrations are kept before the first write replaces them.
    static QString keptKey();

    // Start and refresh.
    Q_INVOKABLE void start();
    Q_INVOKABLE void refresh(bool force);
    /// True while any scan, current or superseded, is still running.
    [[nodiscard]] bool scanInFlight() const;
    /// How long a scan may run before the banner says it is taking long (10 s).
    void setPatience(std::chrono::milliseconds patience) { m_patience = patience; }
    static QString slowText() { return QStringLiteral("本机读取耗时过长，仍在等待结果。"); }

    // Derived lists, worked out again after each change of the view.
    /// Positions in snapshot().entries of the visible rows, in order (rows() without copies).
    [[nodiscard]] QList<qsizetype> rowIndices() const;
    [[nodiscard]] QList<Entry> rows() const;
    [[nodiscard]] std::optional<Entry> current() const;
    [[nodiscard]] QString heading() const;
    [[nodiscard]] QStringList groups() const;
    [[nodiscard]] QStringList projects() const;
    /// Whether an entry belongs to a page (the same rule for rows and sidebar counts).
    [[nodiscard]] static bool belongs(const Entry& entry, Page page);
    /// How many entries of the snapshot belong to a page (the sidebar's counts).
    [[nodiscard]] qsizetype count(Page page) const;
    [[nodiscard]] std::optional<Entry> entry(const QString& id) const;
    void choose(Page page, const QString& project);
    Q_INVOKABLE void choosePage(Page page) { choose(page, QString()); }
    Q_INVOKABLE void chooseProject(const QString& name) { choose(Page::all, name); }

    // Actions.
    Q_INVOKABLE void configure();
    Q_INVOKABLE void cancelAccess();
    /// Stores the reading switches, leaves the demonstration and scans at once.
    Q_INVOKABLE void turnReadingOn();
    Q_INVOKABLE void tryDemo();
    void edit(const Entry& entry);
    Q_INVOKABLE void edit(const QString& id);
    Q_INVOKABLE void clearEditor();
    bool canSave() const;
    Q_INVOKABLE void pickFile();
    Q_INVOKABLE void save(bool remove);
    Q_INVOKABLE void erase();
    void manage(const Entry& entry);
    Q_INVOKABLE void manage(const QString& id);
    /// The editor's paste button: applies raw to the draft.
    Q_INVOKABLE void applyPaste();

Q_SIGNALS:
    void pageChanged();
    void queryChanged();
    void selectedChanged();
    void projectChanged();
    void sortChanged();
    void sheetChanged();
    void draftChanged();
    void rawChanged();
    void limitInputChanged();
    void formErrorChanged();
    void messageChanged();
    void viewInspectorChanged();
    void demoChanged();
    void snapshotChanged();
    void workingChanged();
    void showUsageChanged();
    void pausedChanged();
    void fileUpdatedChanged();
    void focusChanged();
    void columnsChanged();
    /// Any input of the derived lists changed (snapshot, page, project, query, sort, selected).
    void viewChanged();
    /// forEdit changed (canSave may differ).
    void editorChanged();
    /// A scan's result became the snapshot (after snapshotChanged).
    void readingApplied();
    /// The editor's registration for this task was stored (or removed).
    void saved(const QString& id);

private:
    void setDemo(bool v);
    void setWorking(bool v);
    void setSnapshot(Snapshot s);
    /// Emits viewChanged, or only notes it while a reading is being applied.
    void tellView();
    void apply(qint64 generation, Snapshot result);
    void enterReading();
    void refuseStore(QVariant kept);
    [[nodiscard]] bool persist(const QString& id, const std::optional<Registration>& registration);
    /// Writes the reading switches as `edit` sets them, keeping an unparsable store file's bytes
    /// in the same write; false when the write failed.
    bool writeSwitches(const std::function<void(preferences::Change&)>& edit);
    bool storedUsage() const;
    /// The store to write, taking over a refused oversized file first; null when none can be.
    QSettings* writableStore();
    /// Whether a store was given or refused (else the model keeps its registrations in memory).
    bool hasStore() const;
    /// Keeps what a write is about to replace; false when it could not be kept.
    bool keep(preferences::Change& change, const QVariant& value);
    QDateTime now() const;

    QSettings* m_defaults;
    platform::Desktop* m_desktop;
    Scanner m_scanner;
    Clock m_clock;
    // The scans' own threads: never shared with other work, and not waited for at exit.
    QThreadPool* m_pool;
    std::chrono::milliseconds m_patience{10000};

    Panel m_sheet = Panel::none;
    QString m_message;
    bool m_viewInspector = true;
    bool m_demo = true;
    Snapshot m_snapshot;
    bool m_working = false;
    bool m_showUsage = false;
    bool m_paused = false;
    bool m_fileUpdated = false;
    bool m_focus = false;
    bool m_sidebarVisible = true;
    qint64 m_generation = 0;
    // While a reading is applied in steps (entries, page, selection), the views are told once
    // at the end: every change of the rows would rebuild the rows on screen.
    bool m_holdingView = false;
    bool m_viewPending = false;
    Registrations m_registrations;
    bool m_started = false;
    // What the store held that could not be read at start, to be kept under keptKey() by the
    // first write that would replace it; a null value means the whole store file.
    std::optional<QVariant> m_unreadable;
    QString m_refusedFile;
    preferences::FileState m_refusedState = preferences::FileState::usable;
    std::unique_ptr<QSettings> m_ownStore;
    // Where the bytes kept by this process's first write that replaced them went.
    QString m_keptNote;
    // An oversized store moved aside: the next write notes under keptKey() where it went.
    bool m_notePending = false;
    // Both read m_snapshot and forward their signals as the model's own.
    std::unique_ptr<Navigation> m_navigation;
    std::unique_ptr<EditorState> m_editor;
};

} // namespace lanthorn
