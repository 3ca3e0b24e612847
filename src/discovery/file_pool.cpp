#include "discovery/file_pool.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

namespace lanthorn {

namespace {

// Below this many files a thread costs more than it saves.
constexpr qsizetype kSmallestShared = 8;

} // namespace

void FilePool::each(ConfigFiles& files, const platform::Descriptor& folder, const QString& base,
                    const QStringList& names, Warnings& warnings, const Work& work, int workers,
                    std::vector<Refusal>* why) {
    // Beneath the listed folder's descriptor when there is one: no walk down its path again.
    const Open open = [&](qsizetype i, Refusal* reason) {
        return folder ? ConfigFiles::open(folder, names[i], reason)
                      : ConfigFiles::open(base + u'/' + names[i], reason);
    };
    each(files, names.size(), open, warnings, work, workers, why);
}

void FilePool::each(ConfigFiles& files, qsizetype count, const Open& openAt, Warnings& warnings,
                    const Work& work, int workers, std::vector<Refusal>* why) {
    const qsizetype n = count;
    if (why)
        why->assign(static_cast<size_t>(n), Refusal::unreadable);
    // Each position is written by the one worker that took it.
    const auto reason = [why](qsizetype i) {
        return why ? &(*why)[static_cast<size_t>(i)] : nullptr;
    };
    const auto open = [&](qsizetype i) { return openAt(i, reason(i)); };
    // The position charged is an int, which a folder's listing never outgrows.
    if (workers <= 1 || n < kSmallestShared || n > std::numeric_limits<int>::max()) {
        for (qsizetype i = 0; i < n; ++i) {
            const auto opened = open(i);
            const bool accepted = opened && files.charge(opened->size, reason(i));
            work(i, accepted ? ConfigFiles::contents(*opened) : std::nullopt, warnings);
        }
        return;
    }

    std::atomic<qsizetype> next{0};
    // Files before this position have been charged. Its own atomic wait: the worker whose turn
    // it is seldom waits more than a moment, so it spins first, and a charge wakes a worker
    // only when one sleeps (a condition variable woke every worker at every file).
    std::atomic<int> charged{0};

    const auto run = [&](Warnings& own) {
        for (;;) {
            const qsizetype i = next.fetch_add(1);
            if (i >= n)
                return;
            const auto opened = open(i);
            // Positions are taken in increasing order and each is charged before its worker
            // takes another, so the one awaited is always on its way.
            for (int now = charged.load(std::memory_order_acquire); now != int(i);
                 now = charged.load(std::memory_order_acquire))
                charged.wait(now, std::memory_order_acquire);
            const bool accepted = opened && files.charge(opened->size, reason(i));
            charged.store(int(i) + 1, std::memory_order_release);
            charged.notify_all();
            work(i, accepted ? ConfigFiles::contents(*opened) : std::nullopt, own);
        }
    };

    const auto helpers = static_cast<size_t>(std::min<qsizetype>(workers, n) - 1);
    std::vector<Warnings> found(helpers + 1);
    {
        // Joined on every way out (std::jthread is missing from older libc++).
        struct Threads {
            std::vector<std::thread> all;
            ~Threads() {
                for (std::thread& t : all)
                    t.join();
            }
        } threads;
        threads.all.reserve(helpers);
        try {
            for (size_t t = 0; t < helpers; ++t)
                threads.all.emplace_back(run, std::ref(found[t + 1]));
        } catch (const std::system_error&) {
            // No thread to be had: the ones started and this one share the files.
        }
        run(found[0]);
    }
    for (const Warnings& w : found)
        warnings.unite(w);
}

} // namespace lanthorn
