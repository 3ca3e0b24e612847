#pragma once

#include "library_follow.h"
#include "model/library.h"
#include "presentation/editor_face.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace lanthorn {

/// The registration editor's view of the Library: its face, the choices of its menus and
/// pickers, the deadline pickers' arithmetic, and the draft's text fields, which edit the
/// Library's working copy at once.
class EditorView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(lanthorn::Library* library READ library WRITE setLibrary NOTIFY libraryChanged
                   REQUIRED FINAL)
    Q_PROPERTY(lanthorn::EditorFace face READ face NOTIFY changed FINAL)
    Q_PROPERTY(QString project READ project WRITE setProject NOTIFY changed FINAL)
    Q_PROPERTY(QString purpose READ purpose WRITE setPurpose NOTIFY changed FINAL)
    Q_PROPERTY(QString limit READ limit WRITE setLimit NOTIFY changed FINAL)
    Q_PROPERTY(QString raw READ raw WRITE setRaw NOTIFY changed FINAL)
    Q_PROPERTY(QStringList effects READ effects CONSTANT FINAL)
    Q_PROPERTY(QStringList hourChoices READ hourChoices CONSTANT FINAL)
    Q_PROPERTY(QStringList minuteChoices READ minuteChoices CONSTANT FINAL)

public:
    /// A view without a model until one is set.
    explicit EditorView(QObject* parent = nullptr);
    /// A view over the given Library (not owned).
    explicit EditorView(Library* library, QObject* parent = nullptr);

    [[nodiscard]] Library* library() const { return m_library; }
    void setLibrary(Library* library);
    /// Made afresh on every read, so a handler of the model's signals never sees it behind.
    [[nodiscard]] EditorFace face() const;

    [[nodiscard]] QString project() const;
    void setProject(const QString& v);
    [[nodiscard]] QString purpose() const;
    void setPurpose(const QString& v);
    [[nodiscard]] QString limit() const;
    void setLimit(const QString& v);
    [[nodiscard]] QString raw() const;
    void setRaw(const QString& v);
    [[nodiscard]] static QStringList effects();
    [[nodiscard]] static QStringList hourChoices();
    [[nodiscard]] static QStringList minuteChoices();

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
    QPointer<Library> m_library;
    LibraryFollow m_follow;
};

} // namespace lanthorn
