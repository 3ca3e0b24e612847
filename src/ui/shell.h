#pragma once

#include "model/library.h"
#include "presentation/shell_face.h"
#include "sidebar_model.h"
#include "task_list.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;

namespace lanthorn {

/// The window around the list over the Library: its face of texts and enabled rules, the
/// list's heading, the sort choice, the commands, and the two automatic refresh triggers (the
/// 30-second timer while the application is active, and becoming active again after more than 3
/// seconds).
class Shell : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(lanthorn::SidebarModel* sidebar READ sidebar CONSTANT FINAL)
    Q_PROPERTY(lanthorn::TaskList* tasks READ tasks CONSTANT FINAL)
    Q_PROPERTY(QString heading READ heading NOTIFY headingChanged FINAL)
    Q_PROPERTY(lanthorn::ShellFace face READ face NOTIFY changed FINAL)
    /// The open sheet's name ("guide", "edit", ...), empty without one.
    Q_PROPERTY(QString sheetName READ sheetName NOTIFY changed FINAL)
    Q_PROPERTY(QStringList orderingTitles READ orderingTitles CONSTANT FINAL)
    Q_PROPERTY(int sortIndex READ sortIndex WRITE setSortIndex NOTIFY changed FINAL)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged FINAL)
    Q_PROPERTY(bool timerRunning READ timerRunning NOTIFY activeChanged FINAL)
    Q_PROPERTY(QString settingsShortcut READ settingsShortcut CONSTANT FINAL)
    Q_PROPERTY(QString refreshShortcut READ refreshShortcut CONSTANT FINAL)
    Q_PROPERTY(QString searchShortcut READ searchShortcut CONSTANT FINAL)
    Q_PROPERTY(QString inspectorShortcut READ inspectorShortcut CONSTANT FINAL)
    Q_PROPERTY(QString guideShortcut READ guideShortcut CONSTANT FINAL)
    Q_PROPERTY(QString sidebarShortcut READ sidebarShortcut CONSTANT FINAL)
    /// The desktop's accessibility settings, followed while running.
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY displayChanged FINAL)
    Q_PROPERTY(bool increasedContrast READ increasedContrast NOTIFY displayChanged FINAL)
    /// What a screen reader is told as it happens: a reading that changed the list, a save, a
    /// failed action, a new banner. Each change of the text is one announcement.
    Q_PROPERTY(QString announcement READ announcement NOTIFY announcementChanged FINAL)

public:
    using Clock = std::function<QDateTime()>;

    static constexpr int kTickMs = 30'000;
    static constexpr qint64 kActivationGapMs = 3'000;

    /// The shell over a library (not owned). Follows the application's active state when
    /// there is a GUI application; tests set it through setActive.
    explicit Shell(Library* library, Clock clock = {}, QObject* parent = nullptr);

    static Shell* create(QQmlEngine* engine, QJSEngine* js);
    /// The instance every engine is given; set before loading any view.
    static void setInstance(Shell* shell);

    [[nodiscard]] SidebarModel* sidebar() const { return m_sidebar; }
    [[nodiscard]] TaskList* tasks() const { return m_tasks; }
    [[nodiscard]] QString heading() const { return m_heading; }
    [[nodiscard]] const ShellFace& face() const { return m_face; }
    [[nodiscard]] QString sheetName() const;
    [[nodiscard]] static QStringList orderingTitles();
    [[nodiscard]] int sortIndex() const;
    void setSortIndex(int i);
    [[nodiscard]] bool active() const { return m_active; }
    void setActive(bool active);
    [[nodiscard]] bool timerRunning() const { return m_timer.isActive(); }

    // Shortcuts in portable form ("Ctrl" is Command on macOS, "Alt" is Option).
    [[nodiscard]] static QString settingsShortcut();
    [[nodiscard]] static QString refreshShortcut();
    [[nodiscard]] static QString searchShortcut();
    [[nodiscard]] static QString inspectorShortcut();
    [[nodiscard]] static QString guideShortcut();
    [[nodiscard]] static QString sidebarShortcut();
    /// A shortcut as this platform writes it (for menu items): "⌘R" on macOS, "Ctrl+R" here.
    Q_INVOKABLE [[nodiscard]] static QString shortcutText(const QString& portable);
    /// The accessibility settings that ask for less motion and for more contrast.
    [[nodiscard]] static bool reduceMotion();
    [[nodiscard]] static bool increasedContrast();
    [[nodiscard]] QString announcement() const { return m_announcement; }

    // Commands.
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void refreshNow();
    Q_INVOKABLE void search();
    Q_INVOKABLE void toggleInspector();
    Q_INVOKABLE void toggleSidebar();
    /// Moves a focused menu bar to its next title, as the right arrow does (the toolkit lets
    /// only its own keys choose a title).
    Q_INVOKABLE static void stepMenuBar(QObject* bar);
    /// Puts an item before its sibling in the order a screen reader reads (and paints) them.
    Q_INVOKABLE static void readBefore(QQuickItem* item, QQuickItem* sibling);
    Q_INVOKABLE void openGuide();
    /// The sheet listing the definition files the reading left out, and why.
    Q_INVOKABLE void showRefused();
    Q_INVOKABLE void closeMessage();
    /// The sheet went away by whatever means: no sheet, then (once the current action is over)
    /// the editor's scratch is reset.
    Q_INVOKABLE void dismissSheet();

    /// One 30-second tick: refreshes while the application is active and not in demonstration.
    Q_INVOKABLE void tick();
    /// The application became active: refreshes when the reading is more than 3 seconds old.
    Q_INVOKABLE void activated();

Q_SIGNALS:
    void changed();
    /// Only when the heading really changes, once per action: the list view's identity.
    void headingChanged();
    void activeChanged();
    void displayChanged();
    void announcementChanged();

private:
    void update();
    void rebuild();
    void settleHeading();
    void updateTimer();
    void announce(const QString& text);
    void followRows();
    [[nodiscard]] QStringList visibleIds() const;
    [[nodiscard]] QDateTime now() const;

    QPointer<Library> m_library;
    Clock m_clock;
    SidebarModel* m_sidebar;
    TaskList* m_tasks;
    QString m_heading;
    ShellFace m_face;
    QString m_announcedSheetName; // as of the last changed()
    int m_announcedSort = -1;
    bool m_headingPending = false;
    QString m_announcement;
    QString m_lastBanner;    // the banner as last announced
    QStringList m_rowIds;    // the visible rows as last followed
    QDateTime m_rowsSampled; // and the reading they came from
    bool m_rowsPending = false;
    bool m_active = false;
    QTimer m_timer;
};

} // namespace lanthorn
