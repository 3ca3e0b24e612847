#pragma once

#include "model/library.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace lanthorn {

/// The registration editor's view of the Library: which parts of the form are shown or
/// enabled, the choices of its menus and pickers, the deadline pickers' arithmetic, and the
/// draft's text fields, which edit the Library's working copy at once.
class EditorView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(lanthorn::Library* library READ library WRITE setLibrary NOTIFY libraryChanged
                   REQUIRED FINAL)
    Q_PROPERTY(QString title READ title NOTIFY changed FINAL)
    Q_PROPERTY(QString project READ project WRITE setProject NOTIFY changed FINAL)
    Q_PROPERTY(QString purpose READ purpose WRITE setPurpose NOTIFY changed FINAL)
    Q_PROPERTY(QString limit READ limit WRITE setLimit NOTIFY changed FINAL)
    Q_PROPERTY(QString raw READ raw WRITE setRaw NOTIFY changed FINAL)
    Q_PROPERTY(QString formError READ formError NOTIFY changed FINAL)
    Q_PROPERTY(bool showsForm READ showsForm NOTIFY changed FINAL)
    Q_PROPERTY(QStringList projects READ projects NOTIFY changed FINAL)
    Q_PROPERTY(bool showsProjectMenu READ showsProjectMenu NOTIFY changed FINAL)
    Q_PROPERTY(QStringList effects READ effects CONSTANT FINAL)
    Q_PROPERTY(int effectIndex READ effectIndex NOTIFY changed FINAL)
    Q_PROPERTY(bool showsThreshold READ showsThreshold NOTIFY changed FINAL)
    Q_PROPERTY(bool showsUsageNote READ showsUsageNote NOTIFY changed FINAL)
    Q_PROPERTY(bool canPaste READ canPaste NOTIFY changed FINAL)
    Q_PROPERTY(QString fileButton READ fileButton NOTIFY changed FINAL)
    Q_PROPERTY(bool showsPath READ showsPath NOTIFY changed FINAL)
    Q_PROPERTY(QString path READ path NOTIFY changed FINAL)
    Q_PROPERTY(QStringList hourChoices READ hourChoices CONSTANT FINAL)
    Q_PROPERTY(QStringList minuteChoices READ minuteChoices CONSTANT FINAL)
    /// The hour choice shown, or -1 when the deadline's hour is not one of them.
    Q_PROPERTY(int hourIndex READ hourIndex NOTIFY changed FINAL)
    /// The minute choice shown, or -1.
    Q_PROPERTY(int minuteIndex READ minuteIndex NOTIFY changed FINAL)
    Q_PROPERTY(bool showsFormError READ showsFormError NOTIFY changed FINAL)
    Q_PROPERTY(bool showsRemove READ showsRemove NOTIFY changed FINAL)
    Q_PROPERTY(bool showsSave READ showsSave NOTIFY changed FINAL)

public:
    /// A view without a model until one is set.
    explicit EditorView(QObject* parent = nullptr);
    /// A view over the given Library (not owned).
    explicit EditorView(Library* library, QObject* parent = nullptr);

    [[nodiscard]] Library* library() const { return m_library; }
    void setLibrary(Library* library);

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString project() const;
    void setProject(const QString& v);
    [[nodiscard]] QString purpose() const;
    void setPurpose(const QString& v);
    [[nodiscard]] QString limit() const;
    void setLimit(const QString& v);
    [[nodiscard]] QString raw() const;
    void setRaw(const QString& v);
    [[nodiscard]] QString formError() const;
    [[nodiscard]] bool showsForm() const;
    [[nodiscard]] QStringList projects() const;
    [[nodiscard]] bool showsProjectMenu() const;
    [[nodiscard]] static QStringList effects();
    [[nodiscard]] int effectIndex() const;
    [[nodiscard]] bool showsThreshold() const;
    [[nodiscard]] bool showsUsageNote() const;
    [[nodiscard]] bool canPaste() const;
    [[nodiscard]] QString fileButton() const;
    [[nodiscard]] bool showsPath() const;
    [[nodiscard]] QString path() const;
    [[nodiscard]] static QStringList hourChoices();
    [[nodiscard]] static QStringList minuteChoices();
    [[nodiscard]] int hourIndex() const;
    [[nodiscard]] int minuteIndex() const;
    [[nodiscard]] bool showsFormError() const;
    [[nodiscard]] bool showsRemove() const;
    [[nodiscard]] bool showsSave() const;

    /// Sets the draft's effect to choice i of effects.
    Q_INVOKABLE void chooseEffect(int i);
    Q_INVOKABLE void chooseProject(const QString& name);
    /// Sets the deadline's hour to choice i, keeping its minutes.
    Q_INVOKABLE void chooseHour(int i);
    /// Sets the deadline's minute to choice i, keeping its hour.
    Q_INVOKABLE void chooseMinute(int i);
    /// "移除": forgets the chosen file; the deadline stays.
    Q_INVOKABLE void removePath();
    /// "填入": fills project, purpose and effect from the pasted text.
    Q_INVOKABLE void paste();
    /// "选择本机文件…" / "重新选择…".
    Q_INVOKABLE void pickFile();
    /// "确认并保存".
    Q_INVOKABLE void save();
    /// "移除登记".
    Q_INVOKABLE void remove();

Q_SIGNALS:
    void libraryChanged();
    void changed();

private:
    [[nodiscard]] const Job* job() const;

    QPointer<Library> m_library;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace lanthorn
