#pragma once

#include "records/records.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace lanthorn {

/// What the window shows around the list as one value: title, subtitle, the notice banner,
/// the toolbar, the menus and their commands with their enabled rules, and the detail
/// column's entry.
struct ShellFace {
    Q_GADGET
    Q_PROPERTY(QString subtitle MEMBER subtitle FINAL)
    Q_PROPERTY(bool bannerVisible MEMBER bannerVisible FINAL)
    Q_PROPERTY(QString bannerText MEMBER bannerText FINAL)
    Q_PROPERTY(bool bannerClosable MEMBER bannerClosable FINAL)
    Q_PROPERTY(bool bannerShowsFiles MEMBER bannerShowsFiles FINAL)
    Q_PROPERTY(bool refreshVisible MEMBER refreshVisible FINAL)
    Q_PROPERTY(bool refreshEnabled MEMBER refreshEnabled FINAL)
    Q_PROPERTY(QString refreshToolTip MEMBER refreshToolTip FINAL)
    Q_PROPERTY(bool settingsEnabled MEMBER settingsEnabled FINAL)
    Q_PROPERTY(bool refreshCommandEnabled MEMBER refreshCommandEnabled FINAL)
    Q_PROPERTY(bool guideEnabled MEMBER guideEnabled FINAL)
    Q_PROPERTY(bool sheetOpen MEMBER sheetOpen FINAL)
    Q_PROPERTY(bool hasCurrent MEMBER hasCurrent FINAL)
    Q_PROPERTY(QString currentId MEMBER currentId FINAL)
    Q_PROPERTY(QString currentTitle MEMBER currentTitle FINAL)
    Q_PROPERTY(QString windowTitle MEMBER windowTitle FINAL)
    Q_PROPERTY(QString quitTitle MEMBER quitTitle FINAL)
    Q_PROPERTY(QString fileMenu MEMBER fileMenu FINAL)
    Q_PROPERTY(QString viewMenu MEMBER viewMenu FINAL)
    Q_PROPERTY(QString helpMenu MEMBER helpMenu FINAL)
    Q_PROPERTY(QString settingsCommand MEMBER settingsCommand FINAL)
    Q_PROPERTY(QString refreshCommand MEMBER refreshCommand FINAL)
    Q_PROPERTY(QString searchCommand MEMBER searchCommand FINAL)
    Q_PROPERTY(QString inspectorCommand MEMBER inspectorCommand FINAL)
    Q_PROPERTY(QString sidebarCommand MEMBER sidebarCommand FINAL)
    Q_PROPERTY(QString guideCommand MEMBER guideCommand FINAL)
    Q_PROPERTY(QString showFilesTitle MEMBER showFilesTitle FINAL)
    Q_PROPERTY(QString closeBannerTitle MEMBER closeBannerTitle FINAL)
    Q_PROPERTY(QString noSelection MEMBER noSelection FINAL)
    Q_PROPERTY(QString sortTitle MEMBER sortTitle FINAL)
    Q_PROPERTY(QString refreshTitle MEMBER refreshTitle FINAL)
    Q_PROPERTY(QString searchPlaceholder MEMBER searchPlaceholder FINAL)
    Q_PROPERTY(QString clearSearchTitle MEMBER clearSearchTitle FINAL)
    Q_PROPERTY(QString inspectorTitle MEMBER inspectorTitle FINAL)

public:
    QString subtitle;
    bool bannerVisible = false;
    QString bannerText;
    bool bannerClosable = false;
    bool bannerShowsFiles = false;
    bool refreshVisible = false;
    bool refreshEnabled = false;
    QString refreshToolTip;
    bool settingsEnabled = false;
    bool refreshCommandEnabled = false;
    bool guideEnabled = false;
    bool sheetOpen = false;
    bool hasCurrent = false;
    QString currentId;
    QString currentTitle;
    QString windowTitle;
    QString quitTitle;
    QString fileMenu;
    QString viewMenu;
    QString helpMenu;
    QString settingsCommand;
    QString refreshCommand;
    QString searchCommand;
    QString inspectorCommand;
    QString sidebarCommand;
    QString guideCommand;
    QString showFilesTitle;
    QString closeBannerTitle;
    QString noSelection;
    QString sortTitle;
    QString refreshTitle;
    QString searchPlaceholder;
    QString clearSearchTitle;
    QString inspectorTitle;

    bool operator==(const ShellFace&) const = default;
};

/// The model's state the window follows.
struct ShellState {
    bool demo = false;
    bool working = false;   ///< a reading is under way
    bool sheetOpen = false; ///< a sheet covers the window
    QString message;        ///< the model's notice, empty without one
    QStringList warnings;   ///< the reading's warnings
    bool refused = false;   ///< the reading left definition files out
    qsizetype rows = 0;     ///< the entries in the list
    Date sampled;
    std::optional<Entry> current; ///< the entry of the detail column
    QString refreshKeys;          ///< the refresh shortcut as this platform writes it
};

[[nodiscard]] ShellFace shellFace(const ShellState& state);
/// The application's name as the user reads it: the window's title and the desktop's label.
[[nodiscard]] QString applicationName();

} // namespace lanthorn
