#pragma once

#include "codexdb/table_copy.h"
#include "records/records.h"

#include <QHash>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace lanthorn {
class ReadOnly;
}

namespace lanthorn::receipts {

/// The runs of one automation, newest first: creation time, conversation id, the
/// automation's recorded last run, how many runs name that conversation, and how many runs
/// of the automation share the creation time.
inline constexpr char kRunStatement[] =
    "SELECT r.created_at, r.thread_id, a.last_run_at,\n"
    "(SELECT count(*) FROM automation_runs s WHERE s.thread_id=r.thread_id),\n"
    "(SELECT count(*) FROM automation_runs s WHERE s.automation_id=r.automation_id AND "
    "s.created_at=r.created_at)\n"
    "FROM automation_runs r JOIN automations a ON a.id=r.automation_id\n"
    "WHERE a.id=?1 AND a.kind='cron' AND a.remote_host IS NULL\n"
    "ORDER BY r.created_at DESC LIMIT 5";

/// The runs as the run statement reads them: copied into memory for each fetch and indexed
/// by conversation and by automation and time, which the Codex application's file need not
/// be. A run takes about 200 bytes and a few microseconds, so 50,000 of them stay well within
/// the connection's lifetime and SQLite's heap ceiling; a larger table is read where it is.
inline const TableCopy kRunCopy{"automation_runs",
                                {"automation_id", "created_at", "thread_id"},
                                {{"thread_id"}, {"automation_id", "created_at"}},
                                50000};

/// One unattended conversation; two rows reveal a duplicate id.
inline constexpr char kThreadStatement[] =
    "SELECT created_at_ms,updated_at_ms,tokens_used\n"
    "FROM threads WHERE id=?1 AND has_user_event=0 AND attached_thread_parent_id IS NULL\n"
    "LIMIT 2";

/// One row of the run statement: when the run was created, the automation's recorded last
/// run, and the run's conversation when no other run could be taken for it.
struct Run {
    qint64 time = 0;
    std::optional<qint64> last;
    std::optional<QString> thread;
};

/// The runs of one automation as the run statement gives them, newest first; nothing when
/// the statement fails or any row is rejected.
[[nodiscard]] std::optional<QList<Run>> runsOf(const ReadOnly& runs, const QString& automation);

/// Up to five receipts per Codex task id, newest first, read from the Codex databases under
/// root (the ".codex" folder). Ids without runs are absent. Never fails.
[[nodiscard]] QHash<QString, QList<Receipt>> fetch(const QStringList& ids, const QString& root);

/// fetch's answer for ids given in any order, so it can be asked before the tasks are
/// ordered. Nothing, and no file touched, when two ids are canonically equal: fetch looks up
/// the first of them, which only the final order tells.
[[nodiscard]] std::optional<QHash<QString, QList<Receipt>>> fetchInAnyOrder(const QStringList& ids,
                                                                            const QString& root);

/// Whether fetch would look id up: a Codex task id short enough, without NUL.
[[nodiscard]] bool isCandidate(const QString& id);

/// fetchInAnyOrder begun before the ids are all known. Once told that some id will be a
/// candidate, it opens and prepares both databases on a thread of its own while the ids are
/// gathered; it never touches them before. Each connection stays on the thread that opened
/// it.
class Prefetch {
public:
    explicit Prefetch(QString root);
    /// As answer(), when it was not called.
    ~Prefetch();
    Prefetch(const Prefetch&) = delete;
    Prefetch& operator=(const Prefetch&) = delete;

    /// Some id to be asked is a candidate. From any thread, any number of times.
    void expect();
    /// The ids, in any order; once. From any thread.
    void ask(QStringList ids);
    /// fetchInAnyOrder's answer for the ids asked, once they are looked up; nothing when the
    /// ids need their final order or none were asked (what was opened is then closed). Once,
    /// from the thread that made this, after every call of the other two.
    [[nodiscard]] std::optional<QHash<QString, QList<Receipt>>> answer();

private:
    void work();

    const QString m_root;
    std::atomic<bool> m_expected{false};
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_expecting = false; // under m_lock, as are the two below
    bool m_leaving = false;
    std::optional<QStringList> m_ids;
    std::optional<QHash<QString, QList<Receipt>>> m_answer; // the worker's until joined
    std::thread m_thread; // last: started once everything above exists
};

} // namespace lanthorn::receipts
