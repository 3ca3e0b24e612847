#include "codexdb/receipts.h"

#include "codexdb/database_clock.h"
#include "codexdb/read_only.h"
#include "text/unicode.h"

#include <QSet>
#include <QTimeZone>
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace lanthorn::receipts {

namespace {

const QString kPrefix = QStringLiteral("codex:");
constexpr qsizetype kMaxIdBytes = 299;
constexpr qsizetype kMaxAutomations = 200;
constexpr qsizetype kMaxReceipts = 5;
constexpr quint64 kBudgetNanoseconds = 800'000'000;
// 2000-01-01 and 2100-01-01, 00:00 UTC, in milliseconds.
constexpr qint64 kEarliest = 946684800000;
constexpr qint64 kLatest = 4102444800000;
constexpr qint64 kMinute = 60000;
constexpr qint64 kFutureSlack = 300000;
constexpr qsizetype kUuidBytes = 36;
// How long databases opened ahead may wait for the ids before they are opened again.
constexpr quint64 kLongestWait = 100'000'000;

std::optional<qint64> timeAt(const Statement& row, int column) {
    const auto value = row.integer(column);
    if (!value || *value < kEarliest || *value > kLatest)
        return std::nullopt;
    return value;
}

Date dateOf(qint64 milliseconds) {
    // Made once: each QTimeZone::utc() builds a new zone.
    static const QTimeZone utc = QTimeZone::utc();
    return QDateTime::fromMSecsSinceEpoch(milliseconds, utc);
}

bool isUuid(const QByteArray& text) {
    if (text.size() != kUuidBytes)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (dash ? c != '-' : !hex)
            return false;
    }
    return true;
}

std::optional<Run> runRow(const Statement& row) {
    const auto time = timeAt(row, 0);
    if (!time)
        return std::nullopt;
    Run run;
    run.time = *time;
    run.last = timeAt(row, 2);
    // A conversation shared with another run, or a run that cannot be told apart from a
    // sibling by its time, could be attributed wrongly; leave it out.
    const auto text = row.text(1);
    if (row.integer(3) == 1 && row.integer(4) == 1 && text && isUuid(*text))
        run.thread = QString::fromLatin1(*text);
    return run;
}

ReadOnly::Row<Receipt> threadRow(qint64 time) {
    return [time](const Statement& row) -> std::optional<Receipt> {
        const auto created = timeAt(row, 0);
        const auto updated = timeAt(row, 1);
        if (!created || !updated)
            return std::nullopt;
        if (*created < time - kMinute || *created > time + kMinute || *updated < *created)
            return std::nullopt;
        if (*updated > QDateTime::currentMSecsSinceEpoch() + kFutureSlack)
            return std::nullopt;
        const auto tokens = row.integer(2);
        if (!tokens || *tokens <= 0)
            return std::nullopt;
        return Receipt{dateOf(time), dateOf(*updated), *tokens};
    };
}

// threads becomes null once a lookup finds it locked or out of time: the rest of the fetch
// would only spend its budget waiting on it.
QList<Receipt> receiptsOf(const QList<Run>& runs, const ReadOnly*& threads) {
    QList<Receipt> list;
    const Run& newest = runs.first();
    if (newest.last && newest.time + kMinute < *newest.last)
        list.append(Receipt{dateOf(*newest.last), {}, {}});
    for (const Run& run : runs) {
        Receipt receipt{dateOf(run.time), {}, {}};
        const bool linked = threads && run.thread && run.last &&
                            !(*run.last + kMinute < run.time) &&
                            (!list.isEmpty() || std::abs(*run.last - run.time) <= kMinute);
        if (linked) {
            const auto found =
                threads->read<Receipt>(kThreadStatement, *run.thread, threadRow(run.time));
            if (found && found->size() == 1)
                receipt = found->first();
            if (threads->stalled())
                threads = nullptr;
        }
        list.append(receipt);
    }
    if (list.size() > kMaxReceipts)
        list.resize(kMaxReceipts);
    return list;
}

// A candidate id and its canonical text, made once: sorting compares the kept forms.
struct Candidate {
    QString id;
    QString canonical;
};

bool looksUp(const QString& id) {
    // No UTF-16 unit takes more than three bytes: short ids need no encoding.
    return id.startsWith(kPrefix) && !id.contains(QChar(u'\0')) &&
           (id.size() * 3 <= kMaxIdBytes || id.toUtf8().size() <= kMaxIdBytes);
}

// Codex task ids short enough to look up, each canonical text once, in input order.
// merged, when given, is set when an id was left out for a canonically equal one before it.
QList<Candidate> candidates(const QStringList& ids, bool* merged = nullptr) {
    QList<Candidate> kept;
    QSet<QString> seen;
    for (const QString& id : ids) {
        if (!looksUp(id))
            continue;
        QString form = text::canonical(id);
        if (!seen.contains(form)) {
            seen.insert(form);
            kept.append(Candidate{id, std::move(form)});
        } else if (merged) {
            *merged = true;
        }
    }
    return kept;
}

QList<Candidate> firstInOrder(QList<Candidate> found) {
    std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        return text::composedCompare(a.canonical, b.canonical) < 0;
    });
    if (found.size() > kMaxAutomations)
        found.resize(kMaxAutomations);
    return found;
}

// Turns each automation's runs into its receipts, in the order they are handed over, on a
// thread of its own with its own connection to the conversations, while the runs of the next
// automations are read. Each connection stays on the one thread that opened it. Without a
// thread the receipts are made on the spot, as one loop would.
class Linker {
public:
    /// Opens the conversations before it returns, as the fetch opens them before its start.
    explicit Linker(QString path)
        : m_path(std::move(path)) {
        try {
            m_thread = std::thread([this] { work(); });
        } catch (const std::system_error&) {
            m_ownConnection = ReadOnly::open(m_path);
            m_conversations = m_ownConnection.get();
            return;
        }
        std::unique_lock<std::mutex> held(m_lock);
        m_changed.wait(held, [this] { return m_opened; });
    }
    ~Linker() { finish(); }
    Linker(const Linker&) = delete;
    Linker& operator=(const Linker&) = delete;

    void add(QString id, QList<Run> runs) {
        if (!m_thread.joinable()) {
            m_result.insert(id, receiptsOf(runs, m_conversations));
            return;
        }
        {
            const std::lock_guard<std::mutex> held(m_lock);
            m_queue.emplace_back(std::move(id), std::move(runs));
        }
        m_changed.notify_all();
    }

    /// Every receipt list added, once the last is made.
    QHash<QString, QList<Receipt>> finish() {
        if (m_thread.joinable()) {
            {
                const std::lock_guard<std::mutex> held(m_lock);
                m_done = true;
            }
            m_changed.notify_all();
            m_thread.join();
        }
        return std::move(m_result);
    }

private:
    void work() {
        // Opened, used and closed on this thread only.
        const auto threads = ReadOnly::open(m_path);
        const ReadOnly* conversations = threads.get();
        {
            const std::lock_guard<std::mutex> held(m_lock);
            m_opened = true;
        }
        m_changed.notify_all();
        for (;;) {
            std::pair<QString, QList<Run>> next;
            {
                std::unique_lock<std::mutex> held(m_lock);
                m_changed.wait(held, [this] { return m_done || !m_queue.empty(); });
                if (m_queue.empty())
                    return;
                next = std::move(m_queue.front());
                m_queue.pop_front();
            }
            m_result.insert(next.first, receiptsOf(next.second, conversations));
        }
    }

    const QString m_path;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_opened = false;
    bool m_done = false;
    std::deque<std::pair<QString, QList<Run>>> m_queue;
    QHash<QString, QList<Receipt>> m_result; // the worker's until it is joined
    // Only without a thread:
    std::shared_ptr<ReadOnly> m_ownConnection; // to the conversations (the threads table)
    const ReadOnly* m_conversations = nullptr;
    std::thread m_thread; // last: started once everything above exists
};

} // namespace

std::optional<QList<Run>> runsOf(const ReadOnly& runs, const QString& automation) {
    return runs.read<Run>(kRunStatement, automation, &runRow);
}

namespace {

// Both databases opened and the runs made ready to look up.
struct Opened {
    std::shared_ptr<ReadOnly> runs;
    std::unique_ptr<Linker> linker;
    quint64 start = 0;
};

// Nothing when the run records cannot be opened.
std::optional<Opened> open(const QString& root) {
    Opened opened;
    opened.runs = ReadOnly::open(root + QStringLiteral("/sqlite/codex.db"));
    if (!opened.runs)
        return std::nullopt;
    opened.linker = std::make_unique<Linker>(root + QStringLiteral("/state_5.sqlite"));
    opened.start = database_clock::now();
    // Without indexes in the file each count of the run statement reads every run.
    if (opened.runs->scans(kRunStatement))
        opened.runs->copyToMemory(kRunCopy);
    return opened;
}

QHash<QString, QList<Receipt>> lookUp(const QList<Candidate>& found, Opened& opened) {
    for (const Candidate& candidate : firstInOrder(found)) {
        const QString& id = candidate.id;
        if (database_clock::now() - opened.start > kBudgetNanoseconds)
            break;
        auto rows = runsOf(*opened.runs, id.mid(kPrefix.size()));
        if (!rows || rows->isEmpty())
            continue;
        opened.linker->add(id, std::move(*rows));
    }
    return opened.linker->finish();
}

QHash<QString, QList<Receipt>> fetchCandidates(const QList<Candidate>& found, const QString& root) {
    if (found.isEmpty())
        return {}; // nothing to ask: leave both files untouched
    std::optional<Opened> opened = open(root);
    if (!opened)
        return {};
    return lookUp(found, *opened);
}

} // namespace

QHash<QString, QList<Receipt>> fetch(const QStringList& ids, const QString& root) {
    return fetchCandidates(candidates(ids), root);
}

std::optional<QHash<QString, QList<Receipt>>> fetchInAnyOrder(const QStringList& ids,
                                                              const QString& root) {
    bool merged = false;
    const QList<Candidate> found = candidates(ids, &merged);
    // The order only picks which of two canonically equal ids is looked up.
    if (merged)
        return std::nullopt;
    return fetchCandidates(found, root);
}

bool isCandidate(const QString& id) {
    return looksUp(id);
}

Prefetch::Prefetch(QString root)
    : m_root(std::move(root)) {
    try {
        m_thread = std::thread([this] { work(); });
    } catch (const std::system_error&) {
        // No thread to be had: answer() fetches once the ids are asked.
    }
}

Prefetch::~Prefetch() {
    if (m_thread.joinable())
        (void)answer();
}

void Prefetch::expect() {
    if (m_expected.exchange(true))
        return;
    {
        const std::lock_guard<std::mutex> held(m_lock);
        m_expecting = true;
    }
    m_changed.notify_all();
}

void Prefetch::ask(QStringList ids) {
    {
        const std::lock_guard<std::mutex> held(m_lock);
        m_ids = std::move(ids);
    }
    m_changed.notify_all();
}

std::optional<QHash<QString, QList<Receipt>>> Prefetch::answer() {
    if (!m_thread.joinable())
        return m_ids ? fetchInAnyOrder(*m_ids, m_root) : std::nullopt;
    {
        // Ids asked are still looked up; without them the worker stops.
        const std::lock_guard<std::mutex> held(m_lock);
        m_leaving = true;
    }
    m_changed.notify_all();
    m_thread.join();
    return std::move(m_answer);
}

void Prefetch::work() {
    std::optional<Opened> opened;
    quint64 since = 0;
    std::unique_lock<std::mutex> held(m_lock);
    m_changed.wait(held, [this] { return m_expecting || m_ids || m_leaving; });
    if (!m_ids && !m_leaving) {
        held.unlock();
        // Opened, used and closed on this thread only.
        since = database_clock::now();
        opened = open(m_root);
        // Under a rollback journal the shared lock would keep the Codex application's writer
        // out while the ids are awaited.
        if (opened)
            opened->runs->release();
        held.lock();
    }
    m_changed.wait(held, [this] { return m_ids || m_leaving; });
    if (!m_ids)
        return;
    const QStringList ids = std::move(*m_ids);
    held.unlock();

    bool merged = false;
    const QList<Candidate> found = candidates(ids, &merged);
    if (merged) // only the final order tells which of two canonically equal ids to ask
        return;
    // A connection opened long before the ids came would leave its statements too little of
    // their lifetime: it is opened again. So is one that could not be opened.
    if (!opened || database_clock::now() - since > kLongestWait) {
        opened.reset();
        m_answer = fetchCandidates(found, m_root);
    } else if (found.isEmpty())
        m_answer.emplace();
    else
        m_answer = lookUp(found, *opened);
}

} // namespace lanthorn::receipts
