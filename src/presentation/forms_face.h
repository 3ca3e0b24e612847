#pragma once

#include "records/records.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace lanthorn {

/// Every text of the reading-settings, guide, erase and refused-files panels as one value;
/// the few that depend on the mode or the reading are filled from them.
struct FormsFace {
    Q_GADGET
    Q_PROPERTY(bool showsStop MEMBER showsStop FINAL)
    Q_PROPERTY(QString confirmTitle MEMBER confirmTitle FINAL)
    Q_PROPERTY(QString refusedText MEMBER refusedText FINAL)
    Q_PROPERTY(QString cancelTitle MEMBER cancelTitle FINAL)
    Q_PROPERTY(QString doneTitle MEMBER doneTitle FINAL)
    Q_PROPERTY(QString accessTitle MEMBER accessTitle FINAL)
    Q_PROPERTY(QString accessIntro MEMBER accessIntro FINAL)
    Q_PROPERTY(QString accessNames MEMBER accessNames FINAL)
    Q_PROPERTY(QString accessFolders MEMBER accessFolders FINAL)
    Q_PROPERTY(QString accessSampling MEMBER accessSampling FINAL)
    Q_PROPERTY(QString usageTitle MEMBER usageTitle FINAL)
    Q_PROPERTY(QString usageNote MEMBER usageNote FINAL)
    Q_PROPERTY(QString stopTitle MEMBER stopTitle FINAL)
    Q_PROPERTY(QString guideTitle MEMBER guideTitle FINAL)
    Q_PROPERTY(QString guideIntro MEMBER guideIntro FINAL)
    Q_PROPERTY(QString guideScopeTitle MEMBER guideScopeTitle FINAL)
    Q_PROPERTY(QStringList guideNotes MEMBER guideNotes FINAL)
    Q_PROPERTY(QString eraseLink MEMBER eraseLink FINAL)
    Q_PROPERTY(QString settingsLink MEMBER settingsLink FINAL)
    Q_PROPERTY(QString eraseTitle MEMBER eraseTitle FINAL)
    Q_PROPERTY(QString eraseIntro MEMBER eraseIntro FINAL)
    Q_PROPERTY(QString eraseConfirm MEMBER eraseConfirm FINAL)
    Q_PROPERTY(QString refusedTitle MEMBER refusedTitle FINAL)
    Q_PROPERTY(QString refusedIntro MEMBER refusedIntro FINAL)

public:
    bool showsStop = false;
    QString confirmTitle;
    QString refusedText;
    QString cancelTitle;
    QString doneTitle;
    QString accessTitle;
    QString accessIntro;
    QString accessNames;
    QString accessFolders;
    QString accessSampling;
    QString usageTitle;
    QString usageNote;
    QString stopTitle;
    QString guideTitle;
    QString guideIntro;
    QString guideScopeTitle;
    QStringList guideNotes;
    QString eraseLink;
    QString settingsLink;
    QString eraseTitle;
    QString eraseIntro;
    QString eraseConfirm;
    QString refusedTitle;
    QString refusedIntro;

    bool operator==(const FormsFace&) const = default;
};

/// The panels' texts in or out of demonstration mode, with the definition files the reading
/// left out listed one "name：reason" line each, in folder order.
/// With alerts or the login start on, the guide says so (and what that writes).
[[nodiscard]] FormsFace formsFace(bool demo, const QList<RefusedFile>& refused, bool alerts = false,
                                  bool login = false);

} // namespace lanthorn
