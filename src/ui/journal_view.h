#pragma once

#include "line_blocks_view.h"
#include "records/records.h"

#include <optional>

namespace lanthorn {

/// A systemd task's "最近日志": the last lines the user's journal holds for its unit, asked of
/// journalctl through the command runner only while the disclosure is open.
class JournalView : public lanthorn::LineBlocksView {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit JournalView(QObject* parent = nullptr);

    /// What every journal view made from now on asks through, and the journalctl it names
    /// (nothing: the system has none); by default the system's own command runner and
    /// journalctl. A test gives its own before the views are made.
    static void useCommand(CommandRunner command, std::optional<QString> program);

protected:
    [[nodiscard]] QList<LineBlock> pending(const Entry& entry) const override;
    [[nodiscard]] QList<LineBlock> late(const Entry& entry) const override;
    [[nodiscard]] Reader reader(const Entry& entry) const override;

private:
    CommandRunner m_command;
    std::optional<QString> m_program;
};

} // namespace lanthorn
