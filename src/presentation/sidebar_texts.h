#pragma once

#include <QObject>
#include <QString>

namespace lanthorn {

/// The sidebar's fixed words and its footer, which says whose tasks the window shows.
struct SidebarFooter {
    Q_GADGET
    Q_PROPERTY(QString listName MEMBER listName FINAL)
    Q_PROPERTY(bool connectVisible MEMBER connectVisible FINAL)
    Q_PROPERTY(QString connectTitle MEMBER connectTitle FINAL)
    Q_PROPERTY(QString icon MEMBER icon FINAL)
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QString detail MEMBER detail FINAL)
    Q_PROPERTY(QString helpTitle MEMBER helpTitle FINAL)
    Q_PROPERTY(QString helpDetail MEMBER helpDetail FINAL)

public:
    QString listName;
    bool connectVisible = false; ///< the "查看我的 Mac" button, in demonstration mode only
    QString connectTitle;
    QString icon;
    QString title;
    QString detail;
    QString helpTitle;
    QString helpDetail;

    bool operator==(const SidebarFooter&) const = default;
};

[[nodiscard]] SidebarFooter sidebarFooter(bool demo);

namespace sidebar_texts {

/// The section of the project rows.
[[nodiscard]] QString projectsSection();
/// The section of the source pages.
[[nodiscard]] QString sourcesSection();
/// A row as a screen reader says it: the title, then the count when there is a badge.
[[nodiscard]] QString spoken(const QString& title, qsizetype count);

} // namespace sidebar_texts

} // namespace lanthorn
