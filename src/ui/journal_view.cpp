/*
 * Shows an entry's journal lines as one block, or no block when the entry has no unit. The base
 * class asks for the pending and late blocks and the reader on the view's thread, then runs the
 * reader on a pool thread. Each view copies the command and program when it is made, so a later
 * useCommand leaves existing views as they are.
 */
#include "journal_view.h"

#include "discovery/journal_tail.h"
#include "presentation/journal_texts.h"
#include "sampling/command_runner.h"

#include <QMutex>
#include <QMutexLocker>

namespace lanthorn {

namespace {

// The flag given is separate because an empty program is itself a valid setting: it means the
// system has no journalctl.
struct Asking {
    QMutex mutex;
    bool given = false;
    CommandRunner command;
    std::optional<QString> program;
};

Asking& asking() {
    static Asking a;
    return a;
}

QList<LineBlock> as(const Entry& entry, output_texts::Reading reading) {
    const QString unit = journal_texts::unit(entry.job);
    if (unit.isEmpty())
        return {};
    return {journal_texts::block(unit, reading, {})};
}

// Refused leaves the switch and shares the final return, so an outcome outside the listed ones
// also reads as refused.
output_texts::Reading readingOf(journal::Tail::Outcome outcome) {
    switch (outcome) {
    case journal::Tail::Outcome::lines:
        return output_texts::Reading::lines;
    case journal::Tail::Outcome::empty:
        return output_texts::Reading::empty;
    case journal::Tail::Outcome::refused:
        break;
    }
    return output_texts::Reading::refused;
}

} // namespace

JournalView::JournalView(QObject* parent)
    : LineBlocksView(parent) {
    Asking& a = asking();
    const QMutexLocker lock(&a.mutex);
    if (a.given) {
        m_command = a.command;
        m_program = a.program;
    } else {
        m_command = &readSnapshot;
        m_program = journal::program();
    }
    // The command runner gives up after two seconds; the view waits a little longer, so that
    // its answer, whatever it is, is the one shown.
    setDeadline(std::chrono::milliseconds(2500));
}

void JournalView::useCommand(CommandRunner command, std::optional<QString> program) {
    Asking& a = asking();
    const QMutexLocker lock(&a.mutex);
    a.given = true;
    a.command = std::move(command);
    a.program = std::move(program);
}

QList<LineBlock> JournalView::pending(const Entry& entry) const {
    return as(entry, output_texts::Reading::pending);
}

QList<LineBlock> JournalView::late(const Entry& entry) const {
    return as(entry, output_texts::Reading::refused);
}

LineBlocksView::Reader JournalView::reader(const Entry& entry) const {
    // Captures values and not this, so the reading can finish on its thread after the view or the
    // entry is gone.
    return [unit = journal_texts::unit(entry.job), command = m_command, program = m_program] {
        if (unit.isEmpty())
            return QList<LineBlock>{};
        const journal::Tail tail = journal::read(command, program, unit);
        return QList<LineBlock>{journal_texts::block(unit, readingOf(tail.outcome), tail.lines)};
    };
}

} // namespace lanthorn
