#pragma once

#include <QObject>
#include <functional>
#include <utility>

namespace lanthorn::ui {

/// Receives a QML panel's accepted and rejected signals, which are known only by name.
class PanelAnswer : public QObject {
    Q_OBJECT
public:
    explicit PanelAnswer(std::function<void(bool)> done)
        : m_done(std::move(done)) {}

public Q_SLOTS:
    void accept() { m_done(true); }
    void reject() { m_done(false); }

private:
    std::function<void(bool)> m_done;
};

} // namespace lanthorn::ui
