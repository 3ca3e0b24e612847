#include "model/library.h"

#include "model/demo_snapshot.h"
#include "model/preferences.h"
#include "model/scan.h"
#include "platform/thread_priority.h"
#include "registrations/registration_store.h"
#include "text/unicode.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <vector>

namespace lanthorn {

QString Library::recordsKey() {
#ifdef Q_OS_MACOS
    // Qt writes "/" as "." (and "." as "·") in macOS preferences.
    return QStringLiteral("review/v1");
#else
    return QStringLiteral("review.v1");
#endif
}

QString Library::keptKey() {
#ifdef Q_OS_MACOS
    return QStringLiteral("review/v1/unreadable");
#else
    return QStringLiteral("review.v1.unreadable");
#endif
}

Library::Library(QSettings* defaults, platform::Desktop* desktop, Scanner scanner, Clock clock,
                 QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_desktop(desktop)
    , m_scanner(std::move(scanner))
    , m_clock(std::move(clock))
    , m_pool(new QThreadPool) {
    if (!m_scanner)
        m_scanner = [](const Rules& rules, bool usage) { return snapshot::scan(rules, usage); };
    m_snapshot = snapshot::demo(now(), false, false);
}

Library::~Library() {
    // Quitting never waits long on a scan stuck in a system call: a pool still busy after a
    // moment is abandoned to the end of the process, kept reachable.
    if (m_pool->waitForDone(1000)) {
        delete m_pool;
        return;
    }
    static auto* const abandoned = new std::vector<QThreadPool*>;
    abandoned->push_back(m_pool);
}

bool Library::scanInFlight() const {
    return m_pool->activeThreadCount() > 0;
}

QDateTime Library::now() const {
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

QString Library::title(Page page) {
    switch (page) {
    case Page::all:
        return QStringLiteral("全部任务");
    case Page::review:
        return QStringLiteral("需检查");
    case Page::reports:
        return QStringLiteral("文件检查");
    case Page::usage:
        return QStringLiteral("关联会话");
    case Page::running:
        return QStringLiteral("有进程");
    case Page::codex:
        return QStringLiteral("Codex");
    case Page::agents:
        return QStringLiteral("启动项");
    }
    return {};
}

std::optional<Library::Page> Library::pageFromTitle(const QString& t) {
    for (Page p : pages()) {
        if (text::same(title(p), t))
            return p;
    }
    return std::nullopt;
}

QString Library::title(Ordering ordering) {
    switch (ordering) {
    case Ordering::grouped:
        return QStringLiteral("按项目");
    case Ordering::cpu:
        return QStringLiteral("CPU 从高到低");
    case Ordering::rss:
        return QStringLiteral("驻留内存从高到低");
    case Ordering::tokens:
        return QStringLiteral("最近关联会话 Token 从高到低");
    }
    return {};
}

QString Library::name(Panel panel) {
    switch (panel) {
    case Panel::none:
        return {};
    case Panel::access:
        return QStringLiteral("access");
    case Panel::edit:
        return QStringLiteral("edit");
    case Panel::guide:
        return QStringLiteral("guide");
    case Panel::erase:
        return QStringLiteral("erase");
    case Panel::refused:
        return QStringLiteral("refused");
    }
    return {};
}

const QList<Library::Page>& Library::pages() {
    static const QList<Page> list{Page::all,     Page::review, Page::reports, Page::usage,
                                  Page::running, Page::codex,  Page::agents};
    return list;
}

const QList<Library::Ordering>& Library::orderings() {
    static const QList<Ordering> list{Ordering::grouped, Ordering::cpu, Ordering::rss,
                                      Ordering::tokens};
    return list;
}

// Setters: return early when nothing changed, so views redraw only on real changes.

void Library::setPage(Page p) {
    if (m_page == p)
        return;
    m_page = p;
    Q_EMIT pageChanged();
    Q_EMIT viewChanged();
}

void Library::setQuery(const QString& q) {
    if (m_query == q)
        return;
    m_query = q;
    Q_EMIT queryChanged();
    Q_EMIT viewChanged();
}

void Library::setSelected(const std::optional<QString>& id) {
    if (m_selected == id)
        return;
    m_selected = id;
    Q_EMIT selectedChanged();
    Q_EMIT viewChanged();
}

void Library::setSelectedId(const QString& id) {
    setSelected(id);
}

void Library::setProject(const QString& p) {
    if (m_project == p)
        return;
    m_project = p;
    Q_EMIT projectChanged();
    Q_EMIT viewChanged();
}

void Library::setSort(Ordering s) {
    if (m_sort == s)
        return;
    m_sort = s;
    Q_EMIT sortChanged();
    Q_EMIT viewChanged();
}

void Library::setSheet(Panel p) {
    if (m_sheet == p)
        return;
    m_sheet = p;
    Q_EMIT sheetChanged();
}

void Library::setDraft(const Registration& r) {
    // Field-wise identity, not canonical equality: the editor must show exactly what is held.
    if (m_draft.identical(r))
        return;
    m_draft = r;
    Q_EMIT draftChanged();
}

void Library::setDraftProject(const QString& v) {
    Registration r = m_draft;
    r.project = v;
    setDraft(r);
}

void Library::setDraftPurpose(const QString& v) {
    Registration r = m_draft;
    r.purpose = v;
    setDraft(r);
}

void Library::setDraftEffect(const QString& v) {
    Registration r = m_draft;
    r.effect = v;
    setDraft(r);
}

void Library::setDraftPath(const QString& v) {
    Registration r = m_draft;
    r.path = v;
    setDraft(r);
}

void Library::setDraftMinute(qint64 v) {
    Registration r = m_draft;
    r.minute = v;
    setDraft(r);
}

void Library::setRaw(const QString& v) {
    if (m_raw == v)
        return;
    m_raw = v;
    Q_EMIT rawChanged();
}

void Library::setLimitInput(const QString& v) {
    if (m_limitInput == v)
        return;
    m_limitInput = v;
    Q_EMIT limitInputChanged();
}

void Library::setFormError(const QString& v) {
    if (m_formError == v)
        return;
    m_formError = v;
    Q_EMIT formErrorChanged();
}

void Library::setMessage(const QString& v) {
    if (m_message == v)
        return;
    m_message = v;
    Q_EMIT messageChanged();
}

void Library::setViewInspector(bool v) {
    if (m_viewInspector == v)
        return;
    m_viewInspector = v;
    Q_EMIT viewInspectorChanged();
}

void Library::setDemo(bool v) {
    if (m_demo == v)
        return;
    m_demo = v;
    Q_EMIT demoChanged();
}

void Library::setWorking(bool v) {
    if (m_working == v)
        return;
    m_working = v;
    Q_EMIT workingChanged();
}

void Library::setShowUsage(bool v) {
    if (m_showUsage == v)
        return;
    m_showUsage = v;
    Q_EMIT showUsageChanged();
}

void Library::setPaused(bool v) {
    if (m_paused == v)
        return;
    m_paused = v;
    Q_EMIT pausedChanged();
}

void Library::setChanged(bool v) {
    if (m_changed == v)
        return;
    m_changed = v;
    Q_EMIT changedChanged();
}

void Library::setFocus(bool v) {
    if (m_focus == v)
        return;
    m_focus = v;
    Q_EMIT focusChanged();
}

void Library::setSidebarVisible(bool v) {
    if (m_sidebarVisible == v)
        return;
    m_sidebarVisible = v;
    Q_EMIT columnsChanged();
}

void Library::setSnapshot(Snapshot s) {
    // A snapshot is replaced whole; there is no equality to return early on.
    m_snapshot = std::move(s);
    m_searchTextsValid = false;
    m_searchTexts.clear();
    m_index.reset();
    Q_EMIT snapshotChanged();
    Q_EMIT viewChanged();
}

void Library::setForEdit(std::optional<Entry> e) {
    const bool had = m_forEdit.has_value();
    m_forEdit = std::move(e);
    if (had || m_forEdit)
        Q_EMIT editorChanged();
}

bool Library::storedUsage() const {
    return m_defaults && preferences::isOn(m_defaults->value(usageKey()));
}

void Library::refuseStore(QVariant kept) {
    m_unreadable = std::move(kept);
    setMessage(QStringLiteral("旧版登记无法读取。请先备份偏好设置，或在使用说明里清除登记。"));
}

void Library::start() {
    if (m_started)
        return;
    m_started = true;
    if (!m_defaults)
        return;
    // Nothing is written here: the store changes only by the user's own actions.
    const QString file = preferences::storeFile(*m_defaults);
    if (!file.isEmpty() && QFileInfo(file).size() > preferences::kLargestStore)
        return refuseStore(QVariant());
    if (m_defaults->status() == QSettings::FormatError)
        return refuseStore(QVariant());
    const QVariant stored = m_defaults->value(recordsKey());
    if (stored.isValid()) {
        const bool data =
            stored.typeId() == QMetaType::QByteArray || stored.typeId() == QMetaType::QString;
        const auto decoded =
            data ? registrations::decode(stored.toByteArray()) : std::optional<Rules>();
        if (!decoded)
            return refuseStore(stored);
        m_rules = registrations::canonicalKeys(*decoded);
    }
    if (preferences::isOn(m_defaults->value(scanKey()))) {
        setShowUsage(storedUsage());
        enterReading();
    }
}

void Library::refresh(bool force) {
    if (m_demo) {
        setSnapshot(snapshot::demo(now(), m_paused, m_changed));
        return;
    }
    if (!force && m_working)
        return;
    if (m_sheet != Panel::none)
        return;
    const qint64 generation = ++m_run;
    setWorking(true);
    const Rules rules = m_rules;
    const bool usage = storedUsage();
    const Scanner scanner = m_scanner;

    auto* watcher = new QFutureWatcher<Snapshot>(this);
    QObject::connect(watcher, &QFutureWatcher<Snapshot>::finished, this,
                     [this, watcher, generation] {
                         apply(generation, watcher->result());
                         watcher->deleteLater();
                     });
    watcher->setFuture(QtConcurrent::run(m_pool, [scanner, rules, usage] {
        // A scan is background work: it must not compete with the user's.
        const platform::BackgroundPriority background;
        return scanner(rules, usage);
    }));
    QTimer::singleShot(m_patience, this, [this, generation] {
        if (m_working && generation == m_run)
            setMessage(slowText());
    });
}

void Library::apply(qint64 generation, Snapshot result) {
    if (generation != m_run)
        return;
    const bool wasEmpty = m_snapshot.entries.isEmpty();
    setSnapshot(std::move(result));
    setWorking(false);
    if (m_message == slowText())
        setMessage(QString());
    if (!m_project.isEmpty()) {
        const QStringList known = projects();
        if (std::none_of(known.begin(), known.end(),
                         [&](const QString& p) { return text::same(p, m_project); }))
            choose(Page::all, QString());
    }
    if (wasEmpty && !m_selected) {
        const QList<Entry> r = rows();
        setSelected(r.isEmpty() ? std::nullopt : std::optional<QString>(r.first().id()));
    }
}

} // namespace lanthorn
