#pragma once

#include "records/records.h"
#include "text/dates.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

namespace lanthorn {

/// A label and its value in the detail pane, as the table of fields describes it.
struct DetailPair {
    QString name; ///< the field's name: "schedule", "pid", ...
    QString label;
    QString value;
    bool shown = false;   ///< a pair with nothing to say is left out of the layout
    bool figures = false; ///< a time, a count or a number
    bool operator==(const DetailPair&) const = default;
};

/// The detail pane for one entry as one value: every text, figure and visibility rule of its
/// head, file check, running cost, related entries, source section and action bar, including
/// the fixed headings and labels, so the pane only lays it out.
struct DetailFace {
    Q_GADGET
    Q_PROPERTY(bool present MEMBER present FINAL)
    Q_PROPERTY(bool demo MEMBER demo FINAL)
    // Head.
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QString icon MEMBER icon FINAL)
    Q_PROPERTY(QString subtitle MEMBER subtitle FINAL)
    Q_PROPERTY(bool stale MEMBER stale FINAL)
    Q_PROPERTY(QString staleNotice MEMBER staleNotice FINAL)
    Q_PROPERTY(QString purposeNote MEMBER purposeNote FINAL)
    Q_PROPERTY(bool showsPurpose MEMBER showsPurpose FINAL)
    // File check.
    Q_PROPERTY(bool showsOutcome MEMBER showsOutcome FINAL)
    Q_PROPERTY(QString outcomeTitle MEMBER outcomeTitle FINAL)
    Q_PROPERTY(QString deadline MEMBER deadline FINAL)
    Q_PROPERTY(QString checkLabel MEMBER checkLabel FINAL)
    Q_PROPERTY(QString fileName MEMBER fileName FINAL)
    Q_PROPERTY(QString outcomeNote MEMBER outcomeNote FINAL)
    Q_PROPERTY(QString simulateTitle MEMBER simulateTitle FINAL)
    // Running cost.
    Q_PROPERTY(QString costTitle MEMBER costTitle FINAL)
    Q_PROPERTY(QString cpuTitle MEMBER cpuTitle FINAL)
    Q_PROPERTY(QString cpuText MEMBER cpuText FINAL)
    Q_PROPERTY(QString memoryTitle MEMBER memoryTitle FINAL)
    Q_PROPERTY(QString memoryText MEMBER memoryText FINAL)
    Q_PROPERTY(QString tokenTitle MEMBER tokenTitle FINAL)
    Q_PROPERTY(QString tokenText MEMBER tokenText FINAL)
    Q_PROPERTY(bool codex MEMBER codex FINAL)
    Q_PROPERTY(QString hostNote MEMBER hostNote FINAL)
    Q_PROPERTY(bool showsThreshold MEMBER showsThreshold FINAL)
    Q_PROPERTY(QString thresholdLabel MEMBER thresholdLabel FINAL)
    Q_PROPERTY(QString thresholdText MEMBER thresholdText FINAL)
    Q_PROPERTY(bool overThreshold MEMBER overThreshold FINAL)
    Q_PROPERTY(QString overNote MEMBER overNote FINAL)
    Q_PROPERTY(bool uncounted MEMBER uncounted FINAL)
    Q_PROPERTY(QString uncountedNote MEMBER uncountedNote FINAL)
    Q_PROPERTY(bool showsRuns MEMBER showsRuns FINAL)
    Q_PROPERTY(QString runsTitle MEMBER runsTitle FINAL)
    Q_PROPERTY(QString runsLine MEMBER runsLine FINAL)
    Q_PROPERTY(QString missedLine MEMBER missedLine FINAL)
    Q_PROPERTY(QString streakLine MEMBER streakLine FINAL)
    Q_PROPERTY(QString todayLine MEMBER todayLine FINAL)
    Q_PROPERTY(bool hasRecords MEMBER hasRecords FINAL)
    Q_PROPERTY(QString recordsTitle MEMBER recordsTitle FINAL)
    Q_PROPERTY(QString recordsNote MEMBER recordsNote FINAL)
    Q_PROPERTY(bool showsNoRecordsNote MEMBER showsNoRecordsNote FINAL)
    Q_PROPERTY(QString noRecordsNote MEMBER noRecordsNote FINAL)
    Q_PROPERTY(bool showsCountsLink MEMBER showsCountsLink FINAL)
    Q_PROPERTY(QString countsLink MEMBER countsLink FINAL)
    Q_PROPERTY(QString processNote MEMBER processNote FINAL)
    Q_PROPERTY(bool showsProcessNote MEMBER showsProcessNote FINAL)
    // Other entries of the same project.
    Q_PROPERTY(QString relatedTitle MEMBER relatedTitle FINAL)
    Q_PROPERTY(bool hasRelated MEMBER hasRelated FINAL)
    Q_PROPERTY(QString relatedNote MEMBER relatedNote FINAL)
    // Source and effect.
    Q_PROPERTY(QString sourceTitle MEMBER sourceTitle FINAL)
    Q_PROPERTY(QString outputTitle MEMBER outputTitle FINAL)
    Q_PROPERTY(bool showsOutput MEMBER showsOutput FINAL)
    Q_PROPERTY(QString journalTitle MEMBER journalTitle FINAL)
    Q_PROPERTY(bool showsJournal MEMBER showsJournal FINAL)
    Q_PROPERTY(QString programNote MEMBER programNote FINAL)
    Q_PROPERTY(bool showsProgramNote MEMBER showsProgramNote FINAL)
    Q_PROPERTY(QString jobNote MEMBER jobNote FINAL)
    Q_PROPERTY(bool showsJobNote MEMBER showsJobNote FINAL)
    Q_PROPERTY(QString sourceNote MEMBER sourceNote FINAL)
    Q_PROPERTY(bool showsSourceNote MEMBER showsSourceNote FINAL)
    // Action bar.
    Q_PROPERTY(QString demoButton MEMBER demoButton FINAL)
    Q_PROPERTY(QString settingsLink MEMBER settingsLink FINAL)
    Q_PROPERTY(QString editTitle MEMBER editTitle FINAL)
    Q_PROPERTY(bool canEdit MEMBER canEdit FINAL)
    Q_PROPERTY(bool showsManage MEMBER showsManage FINAL)
    Q_PROPERTY(QString manageTitle MEMBER manageTitle FINAL)

public:
    bool present = false;
    bool demo = false;

    QString title;
    QString icon;
    QString subtitle;
    bool stale = false;
    QString staleNotice;
    QString purposeNote;
    bool showsPurpose = false;

    bool showsOutcome = false;
    QString outcomeTitle;
    QString deadline;
    QString checkLabel;
    QString fileName;
    QString outcomeNote;
    QString simulateTitle;

    QString costTitle;
    QString cpuTitle;
    QString cpuText;
    QString memoryTitle;
    QString memoryText;
    QString tokenTitle;
    QString tokenText;
    bool codex = false;
    QString hostNote;
    bool showsThreshold = false;
    QString thresholdLabel;
    QString thresholdText;
    bool overThreshold = false;
    QString overNote;
    bool uncounted = false;
    QString uncountedNote;
    bool showsRuns = false; ///< a daily or weekly automation's expected and observed runs
    QString runsTitle;
    QString runsLine;
    QString missedLine; ///< empty when none was missed
    QString streakLine; ///< empty unless two or more in a row were missed
    QString todayLine;  ///< today's runs' token counts added up; empty without any
    bool hasRecords = false;
    QString recordsTitle;
    QString recordsNote;
    bool showsNoRecordsNote = false;
    QString noRecordsNote;
    bool showsCountsLink = false;
    QString countsLink;
    QString processNote;
    bool showsProcessNote = false;

    QString relatedTitle;
    bool hasRelated = false;
    QString relatedNote;

    QString sourceTitle;
    QList<DetailPair> sourcePairs; ///< every pair of the source section, in order
    QString outputTitle;
    bool showsOutput = false; ///< the definition names a log file: "最近输出" is offered
    QString journalTitle;
    bool showsJournal = false; ///< a systemd unit: "最近日志" is offered
    QString programNote;
    bool showsProgramNote = false;
    QString jobNote;
    bool showsJobNote = false;
    QString sourceNote;
    bool showsSourceNote = false;

    QString demoButton;
    QString settingsLink;
    QString editTitle;
    bool canEdit = false;
    bool showsManage = false;
    QString manageTitle;

    /// The source pair of that name ("pid", "effect", ...), or null.
    [[nodiscard]] const DetailPair* pair(QStringView name) const;

    bool operator==(const DetailFace&) const = default;
};

/// What the pane shows besides the entry itself: the model's switches and the reading's time.
struct DetailContext {
    bool demo = false;
    bool paused = false;      ///< the demonstration's Sunday resend is paused
    bool fileUpdated = false; ///< the demonstration's sample file counts as updated
    bool showUsage = false;   ///< conversation counts may be read
    Date sampled;
};

/// The pane for entry (none: every entry text empty, the headings kept) beside the other
/// entries of its project; the next run is told in cal.
[[nodiscard]] DetailFace detailFace(const Entry* entry, const QList<Entry>& others,
                                    const DetailContext& context,
                                    const text::Calendar& cal = text::Calendar::current());

} // namespace lanthorn
