#include "discovery/file_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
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
    if (workers <= 1 || n < kSmallestShared) {
        for (qsizetype i = 0; i < n; ++i) {
            const auto opened = open(i);
            const bool accepted = opened && files.charge(opened->size, reason(i));
            work(i, accepted ? ConfigFiles::contents(*opened) : std::nullopt, warnings);
        }
        return;
    }

    std::atomic<qsizetype> next{0};
    std::mutex lock;
    std::condition_variable turn;
    qsizetype charged = 0; // files before this position have been charged (under lock)

    const auto run = [&](Warnings& own) {
        for (;;) {
            const qsizetype i = next.fetch_add(1);
            if (i >= n)
                return;
            const auto opened = open(i);
            bool accepted = false;
            {
                // Positions are taken in increasing order and each is charged before its
                // worker takes another, so the one awaited is always on its way.
                std::unique_lock<std::mutex> held(lock);
                turn.wait(held, [&] { return charged == i; });
                accepted = opened && files.charge(opened->size, reason(i));
                ++charged;
            }
            turn.notify_all();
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
