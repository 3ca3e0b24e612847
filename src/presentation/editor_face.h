/*
 * Carries the registration editor's screen state as plain values: the model fills an EditorInputs,
 * editorFace turns it into an EditorFace, and a view reads that face by property name through Qt's
 * meta-object system. A face holds finished texts, flags and picker positions, so a view has
 * nothing left to decide. Neither struct holds a pointer back to the model, so a face stays as it
 * was made until a new one replaces it.
 */
#pragma once

#include "records/records.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace lanthorn {

/// The registration editor as one value: which parts of the form are shown or enabled, what
/// its pickers show, and every label, placeholder and note.
struct EditorFace {
    // Gives the struct a meta-object without a QObject base, so it can still be copied and
    // compared. A gadget has no signals, hence no NOTIFY on the properties: a view learns of a
    // change when the whole value is replaced.
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(bool showsForm MEMBER showsForm FINAL)
    Q_PROPERTY(QStringList projects MEMBER projects FINAL)
    Q_PROPERTY(bool showsProjectMenu MEMBER showsProjectMenu FINAL)
    Q_PROPERTY(int effectIndex MEMBER effectIndex FINAL)
    Q_PROPERTY(bool showsThreshold MEMBER showsThreshold FINAL)
    Q_PROPERTY(bool showsUsageNote MEMBER showsUsageNote FINAL)
    Q_PROPERTY(bool canPaste MEMBER canPaste FINAL)
    Q_PROPERTY(QString fileButton MEMBER fileButton FINAL)
    Q_PROPERTY(bool showsPath MEMBER showsPath FINAL)
    Q_PROPERTY(QString path MEMBER path FINAL)
    Q_PROPERTY(int hourIndex MEMBER hourIndex FINAL)
    Q_PROPERTY(int minuteIndex MEMBER minuteIndex FINAL)
    Q_PROPERTY(bool showsFormError MEMBER showsFormError FINAL)
    Q_PROPERTY(QString formError MEMBER formError FINAL)
    Q_PROPERTY(bool showsRemove MEMBER showsRemove FINAL)
    Q_PROPERTY(bool showsSave MEMBER showsSave FINAL)
    Q_PROPERTY(QString panelTitle MEMBER panelTitle FINAL)
    Q_PROPERTY(QString projectPlaceholder MEMBER projectPlaceholder FINAL)
    Q_PROPERTY(QString projectMenu MEMBER projectMenu FINAL)
    Q_PROPERTY(QString effectLabel MEMBER effectLabel FINAL)
    Q_PROPERTY(QString purposePlaceholder MEMBER purposePlaceholder FINAL)
    Q_PROPERTY(QString thresholdLabel MEMBER thresholdLabel FINAL)
    Q_PROPERTY(QString thresholdPlaceholder MEMBER thresholdPlaceholder FINAL)
    Q_PROPERTY(QString thresholdNote MEMBER thresholdNote FINAL)
    Q_PROPERTY(QString usageNote MEMBER usageNote FINAL)
    Q_PROPERTY(QString pasteTitle MEMBER pasteTitle FINAL)
    Q_PROPERTY(QString pasteNote MEMBER pasteNote FINAL)
    Q_PROPERTY(QString pastePlaceholder MEMBER pastePlaceholder FINAL)
    Q_PROPERTY(QString pasteButton MEMBER pasteButton FINAL)
    Q_PROPERTY(QString fileLabel MEMBER fileLabel FINAL)
    Q_PROPERTY(QString removePathTitle MEMBER removePathTitle FINAL)
    Q_PROPERTY(QString deadlineLabel MEMBER deadlineLabel FINAL)
    Q_PROPERTY(QString hourName MEMBER hourName FINAL)
    Q_PROPERTY(QString minuteName MEMBER minuteName FINAL)
    Q_PROPERTY(QString localTime MEMBER localTime FINAL)
    Q_PROPERTY(QString fileNote MEMBER fileNote FINAL)
    Q_PROPERTY(QString removeTitle MEMBER removeTitle FINAL)
    Q_PROPERTY(QString cancelTitle MEMBER cancelTitle FINAL)
    Q_PROPERTY(QString saveTitle MEMBER saveTitle FINAL)

public:
    // Q_GADGET leaves the access level private, so the label above is needed for the code that
    // fills these members. A new item needs both a member here and its property line; without the
    // property it compiles but cannot be read by name.
    QString title;
    // The defaults describe a closed editor: each flag is off until it is set.
    bool showsForm = false;
    QStringList projects;
    bool showsProjectMenu = false;
    // -1 stands for no choice, since 0 is the first entry of a list.
    int effectIndex = -1;
    bool showsThreshold = false;
    bool showsUsageNote = false;
    bool canPaste = false;
    QString fileButton;
    bool showsPath = false;
    QString path;
    // Both picker positions start at -1 because 0 is a real choice, "00 时" or "00 分". A deadline
    // of 1500 has hour 25, which no entry of a 24-hour list can show.
    int hourIndex = -1;
    int minuteIndex = -1;
    bool showsFormError = false;
    QString formError;
    bool showsRemove = false;
    bool showsSave = false;
    QString panelTitle;
    QString projectPlaceholder;
    QString projectMenu;
    QString effectLabel;
    QString purposePlaceholder;
    QString thresholdLabel;
    QString thresholdPlaceholder;
    QString thresholdNote;
    QString usageNote;
    QString pasteTitle;
    QString pasteNote;
    QString pastePlaceholder;
    QString pasteButton;
    QString fileLabel;
    QString removePathTitle;
    QString deadlineLabel;
    QString hourName;
    QString minuteName;
    QString localTime;
    QString fileNote;
    QString removeTitle;
    QString cancelTitle;
    QString saveTitle;

    // Compares member by member, so a member added above takes part without a change here, as long
    // as its type has ==.
    bool operator==(const EditorFace&) const = default;
};

/// The model's editor state the face is made from.
struct EditorInputs {
    // Empty when no entry is being edited, so test it before reading; the entry is held by value.
    std::optional<Entry> forEdit; ///< the entry being edited
    bool canSave = false;         ///< the form is offered: there is something to register
    QStringList projects;         ///< the known projects
    QString effect;               ///< the draft's effect
    QString path;                 ///< the draft's daily file
    // Not confined to one day by its type. 510 is 08:30, and a day's last minute is 1439.
    qint64 minute = 0;            ///< the draft's deadline, minutes after midnight
    QString raw;                  ///< the paste box
    QString formError;
    bool showUsage = false;
    bool alerts = false; ///< the application checks and alerts without its window
};

// The inputs are only read and the face comes back as a new value, so the caller has to store it
// for a change to show.
[[nodiscard]] EditorFace editorFace(const EditorInputs& in);

} // namespace lanthorn
