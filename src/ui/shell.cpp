#include "shell.h"

#include "platform/display_settings.h"
#include "presentation/key_names.h"
#include "presentation/notice_texts.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>

namespace lanthorn {

using namespace Qt::Literals::StringLiterals;

namespace {
QPointer<Shell> g_shell;
}

Shell::Shell(Library* library, Clock clock, QObject* parent)
    : QObject(parent)
    , m_library(library)
    , m_clock(std::move(clock))
    , m_sidebar(new SidebarModel(library, this))
    , m_tasks(new TaskList(library, this)) {
    Q_ASSERT(library);
    m_heading = library->heading();
    m_timer.setInterval(kTickMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, &Shell::tick);
    for (auto signal :
         {&Library::viewChanged, &Library::demoChanged, &Library::workingChanged,
          &Library::sheetChanged, &Library::messageChanged, &Library::snapshotChanged})
        QObject::connect(library, signal, this, &Shell::update);
    QObject::connect(library, &Library::demoChanged, this, &Shell::updateTimer);
    QObject::connect(platform::DisplaySettings::system(), &platform::DisplaySettings::changed, this,
                     &Shell::displayChanged);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_active = QGuiApplication::applicationState() == Qt::ApplicationActive;
        QObject::connect(app, &QGuiApplication::applicationStateChanged, this,
                         [this](Qt::ApplicationState s) { setActive(s == Qt::ApplicationActive); });
    }
    updateTimer();
    rebuild();
    m_announcedSheetName = sheetName();
    m_announcedSort = sortIndex();
    m_lastBanner = m_face.bannerVisible ? m_face.bannerText : QString();
    m_rowIds = visibleIds();
    m_rowsSampled = library->snapshot().sampled;
    QObject::connect(library, &Library::saved, this, [this](const QString& id) {
        announce(notice_texts::saved(!m_library->registrations().contains(id)));
    });
    QObject::connect(library, &Library::formErrorChanged, this, [this] {
        if (!m_library->formError().isEmpty())
            announce(m_library->formError());
    });
}

void Shell::announce(const QString& text) {
    // The same words twice in a row are still two announcements.
    if (text == m_announcement) {
        m_announcement.clear();
        Q_EMIT announcementChanged();
    }
    m_announcement = text;
    Q_EMIT announcementChanged();
}

QStringList Shell::visibleIds() const {
    QStringList ids;
    const QList<Entry>& entries = m_library->snapshot().entries;
    for (qsizetype i : m_library->rowIndices())
        ids.append(entries.at(i).id());
    return ids;
}

void Shell::followRows() {
    m_rowsPending = false;
    const QStringList ids = visibleIds();
    const QDateTime sampled = m_library->snapshot().sampled;
    // Only a new reading is news; a page, a project or a search changes the rows as asked.
    if (ids != m_rowIds && sampled != m_rowsSampled)
        announce(notice_texts::listUpdated(ids.size()));
    m_rowIds = ids;
    m_rowsSampled = sampled;
}

Shell* Shell::create(QQmlEngine* engine, QJSEngine*) {
    Q_ASSERT(g_shell);
    QJSEngine::setObjectOwnership(g_shell, QJSEngine::CppOwnership);
    Q_ASSERT(!engine || engine->thread() == g_shell->thread());
    return g_shell;
}

void Shell::setInstance(Shell* shell) {
    g_shell = shell;
}

QDateTime Shell::now() const {
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

void Shell::update() {
    // An action changes page, project and query one after another; the list view is rebuilt
    // once, for the heading it ends with.
    if (!m_headingPending) {
        m_headingPending = true;
        QMetaObject::invokeMethod(this, &Shell::settleHeading, Qt::QueuedConnection);
    }
    if (!m_rowsPending) {
        m_rowsPending = true;
        QMetaObject::invokeMethod(this, &Shell::followRows, Qt::QueuedConnection);
    }
    const ShellFace before = m_face;
    rebuild();
    const QString banner = m_face.bannerVisible ? m_face.bannerText : QString();
    if (banner != m_lastBanner) {
        m_lastBanner = banner;
        if (!banner.isEmpty())
            announce(banner);
    }
    // A reading arrives as several of the model's signals in a row; QML evaluates every
    // binding on the sheet again for each announcement.
    const QString name = sheetName();
    const int sort = sortIndex();
    if (m_face == before && name == m_announcedSheetName && sort == m_announcedSort)
        return;
    m_announcedSheetName = name;
    m_announcedSort = sort;
    Q_EMIT changed();
}

void Shell::rebuild() {
    ShellState state;
    state.demo = m_library->demo();
    state.working = m_library->working();
    state.sheetOpen = m_library->sheet() != Library::Panel::none;
    state.message = m_library->message();
    state.warnings = m_library->snapshot().warnings;
    state.refused = !m_library->snapshot().refused.isEmpty();
    state.rows = m_library->rowIndices().size();
    state.sampled = m_library->snapshot().sampled;
    state.current = m_library->current();
    // "⌘R" on macOS, "Ctrl+R" elsewhere: the platform's own way of writing the shortcut.
    state.refreshKeys = shortcutText(refreshShortcut());
    m_face = shellFace(state);
}

void Shell::settleHeading() {
    m_headingPending = false;
    const QString heading = m_library->heading();
    if (heading == m_heading)
        return;
    m_heading = heading;
    Q_EMIT headingChanged();
}

QString Shell::shortcutText(const QString& portable) {
    // The same words as every text that names a key, so a menu and the guide agree.
    return key_names::text(portable);
}

QString Shell::sheetName() const {
    return Library::name(m_library->sheet());
}

QStringList Shell::orderingTitles() {
    QStringList out;
    for (Library::Ordering o : Library::orderings())
        out.append(Library::title(o));
    return out;
}

int Shell::sortIndex() const {
    return int(Library::orderings().indexOf(m_library->sort()));
}

void Shell::setSortIndex(int i) {
    if (i >= 0 && i < Library::orderings().size())
        m_library->setSort(Library::orderings().at(i));
}

void Shell::setActive(bool active) {
    if (m_active == active)
        return;
    m_active = active;
    if (active)
        activated();
    updateTimer();
    Q_EMIT activeChanged();
}

void Shell::updateTimer() {
    const bool run = m_active && !m_library->demo();
    if (run == m_timer.isActive())
        return;
    if (run)
        m_timer.start();
    else
        m_timer.stop();
    Q_EMIT activeChanged();
}

QString Shell::settingsShortcut() {
    return key_names::settings();
}
QString Shell::refreshShortcut() {
    return key_names::refresh();
}
QString Shell::searchShortcut() {
    return key_names::search();
}
QString Shell::inspectorShortcut() {
    return key_names::inspector();
}
QString Shell::guideShortcut() {
    return key_names::guide();
}
QString Shell::sidebarShortcut() {
    return key_names::sidebar();
}
bool Shell::reduceMotion() {
    return platform::DisplaySettings::system()->reduceMotion();
}

bool Shell::increasedContrast() {
    return platform::DisplaySettings::system()->increasedContrast();
}

void Shell::openSettings() {
    if (m_library->sheet() == Library::Panel::none)
        m_library->configure();
}

void Shell::refreshNow() {
    // The toolbar button and the menu command: the model itself refuses while a sheet is open.
    if (!m_library->demo() && !m_library->working())
        m_library->refresh(false);
}

void Shell::search() {
    m_library->setFocus(!m_library->focus());
}

void Shell::toggleInspector() {
    m_library->setViewInspector(!m_library->viewInspector());
}

void Shell::stepMenuBar(QObject* bar) {
    if (!bar)
        return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &release);
}

void Shell::readBefore(QQuickItem* item, QQuickItem* sibling) {
    if (item && sibling && item != sibling && item->parentItem() == sibling->parentItem())
        item->stackBefore(sibling);
}

void Shell::toggleSidebar() {
    m_library->setSidebarVisible(!m_library->sidebarVisible());
}

void Shell::openGuide() {
    if (m_library->sheet() == Library::Panel::none)
        m_library->setSheet(Library::Panel::guide);
}

void Shell::showRefused() {
    if (!m_library->snapshot().refused.isEmpty() && m_library->sheet() == Library::Panel::none)
        m_library->setSheet(Library::Panel::refused);
}

void Shell::closeMessage() {
    m_library->setMessage(QString());
}

void Shell::dismissSheet() {
    m_library->setSheet(Library::Panel::none);
    // A sheet also goes away in the middle of a model action (turning reading on closes it,
    // then stores the switch that clearing reloads), so the scratch is reset once that action
    // is over, unless another sheet has opened by then.
    QMetaObject::invokeMethod(
        this,
        [library = m_library] {
            if (library && library->sheet() == Library::Panel::none)
                library->clearEditor();
        },
        Qt::QueuedConnection);
}

void Shell::tick() {
    if (m_active && !m_library->demo())
        m_library->refresh(false);
}

void Shell::activated() {
    if (m_library->demo())
        return;
    if (m_library->snapshot().sampled.msecsTo(now()) > kActivationGapMs)
        m_library->refresh(false);
}

} // namespace lanthorn
