#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace lanthorn {

/// One titled block of outside lines in the detail pane (a log file's last lines, a journal's
/// last entries): its title, a caption under it, and either its lines or one notice that says
/// why there are none, so an empty block never looks like a quiet success.
struct LineBlock {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QString caption MEMBER caption FINAL)
    Q_PROPERTY(QString notice MEMBER notice FINAL)
    Q_PROPERTY(QStringList lines MEMBER lines FINAL)
    Q_PROPERTY(QString text MEMBER text FINAL)
    Q_PROPERTY(QString spoken MEMBER spoken FINAL)

public:
    QString title;
    QString caption; ///< empty when there is nothing to say under the title
    QString notice;  ///< empty when there are lines
    QStringList lines;
    QString text;   ///< the lines joined by line feeds, for selecting and copying
    QString spoken; ///< what a screen reader says for the block as a whole

    bool operator==(const LineBlock&) const = default;
};

/// Fills in the derived text and spoken fields of a block from the others.
[[nodiscard]] LineBlock finished(LineBlock block);

} // namespace lanthorn
