#pragma once

#include "line_blocks_view.h"

namespace lanthorn {

/// A launch agent's "最近输出": the last lines of the files its definition sends standard
/// error and standard output to, error first, read only while the disclosure is open.
class AgentOutputView : public lanthorn::LineBlocksView {
    Q_OBJECT
    QML_ELEMENT

public:
    using LineBlocksView::LineBlocksView;

protected:
    [[nodiscard]] QList<LineBlock> pending(const Entry& entry) const override;
    [[nodiscard]] QList<LineBlock> late(const Entry& entry) const override;
    [[nodiscard]] Reader reader(const Entry& entry) const override;
};

} // namespace lanthorn
