#include "model/library.h"

#include "model/alert_watch.h"
#include "model/demo_snapshot.h"
#include "model/editor_state.h"
#include "model/navigation.h"
#include "model/preferences.h"
#include "model/scan.h"
#include "platform/desktop.h"
#include "platform/thread_priority.h"
#include "presentation/notice_texts.h"
#include "registrations/registration_store.h"
#include "text/unicode.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <utility>
#include <vector>

namespace lanthorn {

QString Library::registrationsKey() {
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
    , m_pool(new QThreadPool)
    , m_navigation(std::make_unique<Navigation>(m_snapshot))
    , m_editor(std::make_unique<EditorState>()) {
    // The first demonstration task is selected at launch.
    m_navigation->setSelected(QStringLiteral("report"));
    const Navigation* n = m_navigation.get();
    QObject::connect(n, &Navigation::pageChanged, this, &Library::pageChanged);
    QObject::connect(n, &Navigation::queryChanged, this, &Library::queryChanged);
    QObject::connect(n, &Navigation::selectedChanged, this, &Library::selectedChanged);
    QObject::connect(n, &Navigation::projectChanged, this, &Library::projectChanged);
    QObject::connect(n, &Navigation::sortChanged, this, &Library::sortChanged);
    QObject::connect(n, &Navigation::viewChanged, this, &Library::tellView);
    const EditorState* e = m_editor.get();
    QObject::connect(e, &EditorState::draftChanged, this, &Library::draftChanged);
    QObject::connect(e, &EditorState::rawChanged, this, &Library::rawChanged);
    QObject::connect(e, &EditorState::limitInputChanged, this, &Library::limitInputChanged);
    QObject::connect(e, &EditorState::formErrorChanged, this, &Library::formErrorChanged);
    QObject::connect(e, &EditorState::editorChanged, this, &Library::editorChanged);
    if (!m_scanner)
        m_scanner = [](const Registrations& registered, bool usage) {
            return snapshot::scan(registered, usage);
        };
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
    case Page::systemd:
        return QStringLiteral("systemd");
    case Page::cron:
        return QStringLiteral("cron");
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
    static const QList<Page> list{Page::all,    Page::review,  Page::reports,
                                  Page::usage,  Page::running, Page::codex,
                                  Page::agents, Page::systemd, Page::cron};
    return list;
}

const QList<Library::Ordering>& Library::orderings() {
    static const QList<Ordering> list{Ordering::grouped, Ordering::cpu, Ordering::rss,
                                      Ordering::tokens};
    return list;
}

// Navigation and the editor's fields are held for the model; the views see them here.

Library::Page Library::page() const {
    return m_navigation->page();
}

const QString& Library::query() const {
    return m_navigation->query();
}

void Library::setQuery(const QString& q) {
    m_navigation->setQuery(q);
}

const std::optional<QString>& Library::selected() const {
    return m_navigation->selected();
}

void Library::setSelected(const std::optional<QString>& id) {
    m_navigation->setSelected(id);
}

void Library::setSelectedId(const QString& id) {
    setSelected(id);
}

const QString& Library::project() const {
    return m_navigation->project();
}

Library::Ordering Library::sort() const {
    return m_navigation->sort();
}

void Library::setSort(Ordering s) {
    m_navigation->setSort(s);
}

QList<qsizetype> Library::rowIndices() const {
    return m_navigation->rowIndices();
}

QList<Entry> Library::rows() const {
    return m_navigation->rows();
}

std::optional<Entry> Library::current() const {
    return m_navigation->current();
}

QString Library::heading() const {
    return m_navigation->heading();
}

QStringList Library::groups() const {
    return m_navigation->groups();
}

QStringList Library::projects() const {
    return m_navigation->projects();
}

bool Library::belongs(const Entry& entry, Page page) {
    return Navigation::belongs(entry, page);
}

qsizetype Library::count(Page page) const {
    return m_navigation->count(page);
}

std::optional<Entry> Library::entry(const QString& id) const {
    return m_navigation->entry(id);
}

void Library::choose(Page page, const QString& project) {
    m_navigation->choose(page, project);
}

const Registration& Library::draft() const {
    return m_editor->draft();
}

void Library::setDraft(const Registration& r) {
    m_editor->setDraft(r);
}

void Library::setDraftProject(const QString& v) {
    m_editor->setDraftProject(v);
}

void Library::setDraftPurpose(const QString& v) {
    m_editor->setDraftPurpose(v);
}

void Library::setDraftEffect(const QString& v) {
    m_editor->setDraftEffect(v);
}

void Library::setDraftPath(const QString& v) {
    m_editor->setDraftPath(v);
}

void Library::setDraftMinute(qint64 v) {
    m_editor->setDraftMinute(v);
}

const QString& Library::raw() const {
    return m_editor->raw();
}

void Library::setRaw(const QString& v) {
    m_editor->setRaw(v);
}

const QString& Library::limitInput() const {
    return m_editor->limitInput();
}

void Library::setLimitInput(const QString& v) {
    m_editor->setLimitInput(v);
}

const QString& Library::formError() const {
    return m_editor->formError();
}

const std::optional<Entry>& Library::forEdit() const {
    return m_editor->forEdit();
}

const QString& Library::previousStamp() const {
    return m_editor->previousStamp();
}

// Setters: return early when nothing changed, so views redraw only on real changes.

void Library::setSheet(Panel p) {
    if (m_sheet == p)
        return;
    m_sheet = p;
    Q_EMIT sheetChanged();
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

void Library::setFileUpdated(bool v) {
    if (m_fileUpdated == v)
        return;
    m_fileUpdated = v;
    Q_EMIT fileUpdatedChanged();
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
    m_navigation->replaced();
    Q_EMIT snapshotChanged();
    tellView();
}

void Library::tellView() {
    if (m_holdingView) {
        m_viewPending = true;
        return;
    }
    Q_EMIT viewChanged();
}

bool Library::storedUsage() const {
    return m_defaults && preferences::isOn(m_defaults->value(usageKey()));
}

void Library::refuseStore(QVariant kept) {
    m_unreadable = std::move(kept);
    setMessage(QStringLiteral("旧版登记无法读取。请先备份偏好设置，或在使用说明里清除登记。"));
}

void Library::refuseStoreFile(const QString& file, preferences::FileState state) {
    m_refusedFile = file;
    m_refusedState = state;
}

QSettings* Library::writableStore() {
    if (m_refusedState == preferences::FileState::tooLarge) {
        // The oversized file is moved aside unread, its bytes kept as they are, and a fresh
        // store takes its place: this write can then never make the store too large to read.
        const QString kept = preferences::moveAside(m_refusedFile);
        if (kept.isEmpty())
            return nullptr;
        m_ownStore = preferences::openStore(m_refusedFile, preferences::FileState::absent);
        m_defaults = m_ownStore.get();
        m_refusedState = preferences::FileState::usable;
        m_unreadable.reset();
        m_keptNote = kept;
        m_notePending = true;
    }
    return m_refusedState == preferences::FileState::usable ? m_defaults : nullptr;
}

bool Library::hasStore() const {
    return m_defaults || m_refusedState != preferences::FileState::usable;
}

bool Library::keep(preferences::Change& change, const QVariant& value) {
    const QString file = preferences::storeFile(*m_defaults);
    if (file.isEmpty()) {
        change.set(keptKey(), value);
        return true;
    }
    // Beside a store file, in a file of its own and exactly as it was, once: kept inside, it
    // would be written escaped, several times its size.
    if (m_keptNote.isEmpty())
        m_keptNote = preferences::keepBeside(file, value.toByteArray());
    if (m_keptNote.isEmpty())
        return false;
    change.set(keptKey(), m_keptNote);
    return true;
}

void Library::start() {
    if (m_started)
        return;
    m_started = true;
    switch (m_refusedState) {
    case preferences::FileState::tooLarge:
        return refuseStore(QVariant());
    case preferences::FileState::notRegular:
        return setMessage(QStringLiteral("偏好设置文件不是普通文件，登记无法读取，也无法保存。"));
    case preferences::FileState::absent:
    case preferences::FileState::usable:
        break;
    }
    if (!m_defaults)
        return;
    // Nothing is written here: the store changes only by the user's own actions.
    const QString file = preferences::storeFile(*m_defaults);
    if (!file.isEmpty() && QFileInfo(file).size() > preferences::kLargestStore)
        return refuseStore(QVariant());
    if (m_defaults->status() == QSettings::FormatError)
        return refuseStore(QVariant());
    const QVariant stored = m_defaults->value(registrationsKey());
    if (stored.isValid()) {
        const bool data =
            stored.typeId() == QMetaType::QByteArray || stored.typeId() == QMetaType::QString;
        const auto decoded =
            data ? registrations::decode(stored.toByteArray()) : std::optional<Registrations>();
        if (!decoded)
            return refuseStore(stored);
        m_registrations = registrations::canonicalKeys(*decoded);
    }
    if (preferences::isOn(m_defaults->value(scanKey()))) {
        setShowUsage(storedUsage());
        enterReading();
    }
}

void Library::refresh(bool force) {
    if (m_demo) {
        setSnapshot(snapshot::demo(now(), m_paused, m_fileUpdated));
        return;
    }
    if (!force && m_working)
        return;
    if (m_sheet != Panel::none)
        return;
    const qint64 generation = ++m_generation;
    setWorking(true);
    const Registrations registered = m_registrations;
    const bool usage = storedUsage();
    const Scanner scanner = m_scanner;

    auto* watcher = new QFutureWatcher<Snapshot>(this);
    QObject::connect(watcher, &QFutureWatcher<Snapshot>::finished, this,
                     [this, watcher, generation] {
                         apply(generation, watcher->result());
                         watcher->deleteLater();
                     });
    watcher->setFuture(QtConcurrent::run(m_pool, [scanner, registered, usage] {
        // A scan is background work: it must not compete with the user's.
        const platform::BackgroundPriority background;
        return scanner(registered, usage);
    }));
    QTimer::singleShot(m_patience, this, [this, generation] {
        if (m_working && generation == m_generation)
            setMessage(slowText());
    });
}

void Library::apply(qint64 generation, Snapshot result) {
    if (generation != m_generation)
        return;
    const bool wasEmpty = m_snapshot.entries.isEmpty();
    m_holdingView = true;
    setSnapshot(std::move(result));
    setWorking(false);
    if (m_message == slowText())
        setMessage(QString());
    const QString& project = m_navigation->project();
    if (!project.isEmpty()) {
        const QStringList known = projects();
        if (std::none_of(known.begin(), known.end(),
                         [&](const QString& p) { return text::same(p, project); }))
            choose(Page::all, QString());
    }
    if (wasEmpty && !selected()) {
        const QList<qsizetype> r = rowIndices();
        setSelected(r.isEmpty() ? std::nullopt
                                : std::optional<QString>(snapshot().entries.at(r.first()).id()));
    }
    m_holdingView = false;
    if (std::exchange(m_viewPending, false))
        Q_EMIT viewChanged();
    Q_EMIT readingApplied();
}

// What the user asks for: reading on and off, the editor, saving and erasing.

void Library::configure() {
    setShowUsage(storedUsage());
    setSheet(Panel::access);
}

void Library::cancelAccess() {
    setShowUsage(storedUsage());
    setSheet(Panel::none);
}

bool Library::writeSwitches(const std::function<void(preferences::Change&)>& edit) {
    if (!writableStore())
        return false;
    // An unparsable store file is rewritten whole by any write, so its bytes are kept first.
    const bool whole = m_unreadable && m_unreadable->isNull();
    preferences::Change change(*m_defaults);
    if (whole && !keep(change, preferences::storeBytes(preferences::storeFile(*m_defaults))))
        return false;
    if (m_notePending)
        change.set(keptKey(), m_keptNote);
    edit(change);
    if (!change.commit())
        return false;
    m_notePending = false;
    if (whole)
        m_unreadable.reset();
    return true;
}

void Library::turnReadingOn() {
    setSheet(Panel::none);
    if (hasStore() && !writeSwitches([this](preferences::Change& change) {
            change.set(scanKey(), true);
            change.set(usageKey(), m_showUsage);
        })) {
        // The user asked to read: do so, and say it will not last.
        setMessage(QStringLiteral("无法写入本机偏好设置，下次启动仍会显示演示。"));
    }
    enterReading();
}

void Library::enterReading() {
    if (m_demo) {
        Snapshot empty;
        empty.sampled = now();
        setSnapshot(std::move(empty));
        setDemo(false);
        setSort(Ordering::grouped);
        choose(Page::all, QString());
    } else if (!m_showUsage) {
        Snapshot s = m_snapshot;
        for (Entry& e : s.entries)
            e.receipts.clear();
        setSnapshot(std::move(s));
    }
    refresh(true);
}

void Library::tryDemo() {
    ++m_generation;
    setWorking(false);
    const bool written = !m_defaults || writeSwitches([](preferences::Change& change) {
        change.remove(scanKey());
        change.remove(usageKey());
    });
    setDemo(true);
    setShowUsage(false);
    // The user asked to stop reading: do so, and say the next start will read again.
    setMessage(written ? QString()
                       : QStringLiteral("无法写入本机偏好设置，下次启动仍会读取本机。"));
    setSheet(Panel::none);
    setPaused(false);
    setFileUpdated(false);
    setSort(Ordering::grouped);
    refresh(false);
    choose(Page::all, QString());
}

void Library::edit(const Entry& entry) {
    if (m_demo)
        return;
    m_editor->open(entry);
    setSheet(Panel::edit);
}

void Library::edit(const QString& id) {
    if (const auto e = entry(id))
        edit(*e);
}

void Library::clearEditor() {
    m_editor->clear();
    setShowUsage(storedUsage());
}

bool Library::canSave() const {
    return m_editor->canSave();
}

void Library::pickFile() {
    if (!m_desktop)
        return;
    const auto chosen = m_desktop->chooseFile(QStringLiteral("选择每天应该更新的文件"),
                                              QStringLiteral("检查这个文件"));
    if (!chosen || chosen->isEmpty())
        return;
    m_editor->takeFile(*chosen);
}

bool Library::persist(const QString& id, const std::optional<Registration>& registration) {
    if (!hasStore()) {
        m_registrations = registrations::canonicalKeys(
            registrations::withChange(m_registrations, id, registration));
        return true;
    }
    if (!writableStore())
        return false;
    const bool wholeFile = m_unreadable && m_unreadable->isNull();
    const QString file = preferences::storeFile(*m_defaults);
    // Read again just before writing, so a save made in another window meanwhile is kept; the
    // change holds the store's lock from here until it is written.
    preferences::Change change(*m_defaults);
    std::optional<Registrations> stored;
    if (!m_unreadable) {
        const QVariant current = change.value(registrationsKey());
        if (!current.isValid())
            stored = Registrations{};
        else if (current.typeId() == QMetaType::QByteArray ||
                 current.typeId() == QMetaType::QString)
            stored = registrations::decode(current.toByteArray());
        if (!stored)
            m_unreadable = current;
    }
    if (m_unreadable &&
        !keep(change, wholeFile ? QVariant(preferences::storeBytes(file)) : *m_unreadable))
        return false;
    const Registrations merged =
        registrations::withChange(stored.value_or(m_registrations), id, registration);
    // An encoding failure stores nothing and the save goes on.
    const QByteArray data = registrations::encode(merged);
    if (!data.isEmpty()) {
        if (file.isEmpty()) {
            change.set(registrationsKey(), data);
        } else {
            // A text file escapes a data value's every byte beyond ASCII four times over; the
            // map is UTF-8 text, stored as text, so its size on disk is its own. A map that could
            // still make the store too large to read at the next start is not written.
            if (2 * data.size() + preferences::kStoreRoom > preferences::kLargestStore)
                return false;
            change.set(registrationsKey(), QString::fromUtf8(data));
        }
    }
    if (m_notePending)
        change.set(keptKey(), m_keptNote);
    if (!change.commit())
        return false;
    m_notePending = false;
    m_unreadable.reset();
    m_registrations = registrations::canonicalKeys(merged);
    return true;
}

void Library::save(bool remove) {
    if (!forEdit() || m_demo)
        return;
    const QString id = forEdit()->job.id;
    const auto put = m_editor->checked(remove);
    if (!put)
        return;
    // Not written: the editor stays open with everything typed, the map as it was.
    if (!persist(id, put->registration)) {
        m_editor->setFormError(QStringLiteral("登记未能保存：无法写入本机偏好设置。"));
        return;
    }
    m_editor->close();
    Q_EMIT saved(id);
    setSheet(Panel::none);
    refresh(true);
}

void Library::erase() {
    if (hasStore()) {
        if (!writableStore()) {
            setSheet(Panel::none);
            setMessage(QStringLiteral("未能清除登记：无法写入本机偏好设置。"));
            return;
        }
        preferences::Change change(*m_defaults);
        for (const QString& key : {registrationsKey(), keptKey(), scanKey(), usageKey(),
                                   AlertWatch::switchKey(), AlertWatch::stateKey()})
            change.remove(key);
        if (!change.commit()) {
            setSheet(Panel::none);
            setMessage(QStringLiteral("未能清除登记：无法写入本机偏好设置。"));
            return;
        }
        m_unreadable.reset();
    }
    m_registrations.clear();
    m_editor->close();
    tryDemo();
}

void Library::manage(const Entry& entry) {
    if (m_demo || entry.check.is(Check::Case::missing) || !m_desktop)
        return;
    switch (entry.job.source) {
    case Source::codex:
        if (!m_desktop->openLink(QStringLiteral("codex://automations")))
            setMessage(QStringLiteral("请打开 ChatGPT 或 Codex 的「定时任务」管理日程。"));
        return;
    case Source::launchAgent:
    case Source::systemd:
        if (entry.job.file && !m_desktop->reveal(*entry.job.file))
            setMessage(notice_texts::revealFailed(*entry.job.file));
        return;
    case Source::cron:
        return;
    }
}

void Library::manage(const QString& id) {
    if (const auto e = entry(id))
        manage(*e);
}

void Library::applyPaste() {
    m_editor->applyPaste();
}

} // namespace lanthorn
