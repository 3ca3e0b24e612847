#pragma once

#include "library_follow.h"
#include "model/library.h"
#include "presentation/forms_face.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace lanthorn {

/// The sheets' shared frame and the reading-settings, guide, erase and refused-files panels:
/// which panel is shown, its spacing, the panels' texts, and the buttons' actions. No panel
/// changes anything itself: each action is one call on the Library.
class FormsView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(lanthorn::Library* library READ library WRITE setLibrary NOTIFY libraryChanged
                   REQUIRED FINAL)
    Q_PROPERTY(lanthorn::Library::Panel panel READ panel NOTIFY changed FINAL)
    /// The spacing between the panel's parts, in points.
    Q_PROPERTY(int spacing READ spacing NOTIFY changed FINAL)
    Q_PROPERTY(lanthorn::FormsFace face READ face NOTIFY changed FINAL)
    Q_PROPERTY(bool showUsage READ showUsage WRITE setShowUsage NOTIFY changed FINAL)
    /// Whether the panel has a default button that Return presses.
    Q_PROPERTY(bool hasDefault READ hasDefault NOTIFY changed FINAL)
    /// Whether Escape does anything: every panel's "取消", and closing the guide.
    Q_PROPERTY(bool hasCancel READ hasCancel NOTIFY changed FINAL)

public:
    static constexpr int kWidth = 510;
    static constexpr int kPadding = 24;

    /// A view without a model until one is set.
    explicit FormsView(QObject* parent = nullptr);
    /// A view over the given Library (not owned).
    explicit FormsView(Library* library, QObject* parent = nullptr);

    [[nodiscard]] Library* library() const { return m_library; }
    void setLibrary(Library* library);
    /// The panel shown, none without a sheet.
    [[nodiscard]] Library::Panel panel() const;
    [[nodiscard]] int spacing() const;
    [[nodiscard]] static int spacing(Library::Panel panel);
    [[nodiscard]] FormsFace face() const;
    [[nodiscard]] bool showUsage() const;
    void setShowUsage(bool on);
    [[nodiscard]] bool hasDefault() const;
    [[nodiscard]] bool hasCancel() const;

    /// Return: the default button of the panel ("读取本机任务"/"应用", "完成", "确认并保存");
    /// the erase confirmation has none.
    Q_INVOKABLE void pressDefault();
    /// Escape: the panel's "取消"; the guide, which has none, just closes.
    Q_INVOKABLE void pressCancel();

    /// "取消" of the editor and the erase confirmation: closes without doing anything else.
    Q_INVOKABLE void cancel();
    /// "取消" of the reading settings: forgets the toggle and closes.
    Q_INVOKABLE void cancelAccess();
    /// "读取本机任务" / "应用".
    Q_INVOKABLE void turnReadingOn();
    /// "停止读取，回到演示".
    Q_INVOKABLE void tryDemo();
    /// The guide's "读取设置…".
    Q_INVOKABLE void configure();
    /// The guide's "清除本地登记…": the erase confirmation replaces the guide.
    Q_INVOKABLE void askErase();
    /// "清除登记".
    Q_INVOKABLE void erase();
    /// "完成".
    Q_INVOKABLE void done();

Q_SIGNALS:
    void libraryChanged();
    void changed();

private:
    QPointer<Library> m_library;
    LibraryFollow m_follow;
};

} // namespace lanthorn
