// Every derived list of the model over 2,048 entries: what one redraw of the window asks for.
#include "model/library.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

using namespace lanthorn;

namespace {

Snapshot large() {
    Snapshot s;
    s.sampled = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 2048; ++i) {
        Entry e;
        e.job.id = QStringLiteral("launch:com.example.agent%1").arg(i);
        e.job.title = QStringLiteral("com.example.agent%1").arg(i);
        e.job.source = i % 3 == 0 ? Source::codex : Source::launchAgent;
        e.job.active = i % 7 != 0;
        if (i % 2 == 0) {
            e.job.pid = 1000 + i;
            e.job.cpu = (i % 100) / 10.0;
            e.job.rssBytes = qint64(i) * 4096 * 1024;
        }
        e.job.schedule = QStringLiteral("每 %1 分钟").arg(i % 60 + 1);
        e.registration.project = i % 5 == 0 ? QString() : QStringLiteral("项目 %1").arg(i % 40);
        e.registration.purpose = QStringLiteral("整理第 %1 批数据").arg(i);
        if (i % 4 == 0)
            e.receipts = {Receipt{s.sampled, s.sampled, qint64(i) * 100}};
        e.check = Check::of(i % 11 == 0 ? Check::Case::overdue : Check::Case::none);
        s.entries.append(e);
    }
    return s;
}

struct Model {
    QTemporaryDir dir;
    QSettings prefs{dir.filePath(QStringLiteral("p.ini")), QSettings::IniFormat};
    Library l{&prefs, nullptr, [](const Registrations&, bool) { return large(); }};
    Model() {
        l.turnReadingOn();
        while (l.working()) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
    }
};

void fullRecomputation(benchmark::State& state, bool withQuery) {
    static Model m;
    const QString query = withQuery ? QStringLiteral("数据") : QString();
    for (auto _ : state) {
        for (Library::Ordering o : Library::orderings()) {
            m.l.setSort(o);
            for (Library::Page p : Library::pages()) {
                // choose() clears the search and selects the first row: part of a page switch.
                m.l.choose(p, QString());
                m.l.setQuery(query);
                benchmark::DoNotOptimize(m.l.rowIndices());
            }
            benchmark::DoNotOptimize(m.l.groups());
        }
        m.l.setSort(Library::Ordering::grouped);
        benchmark::DoNotOptimize(m.l.projects());
        for (Library::Page p : Library::pages())
            benchmark::DoNotOptimize(m.l.count(p));
    }
}

// What one redraw of the window asks for: the rows, sections and current entry of the shown
// page, the project list and the seven sidebar counts.
void BM_OneRedraw(benchmark::State& state) {
    static Model m;
    m.l.choose(Library::Page::all, QString());
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.l.rowIndices());
        benchmark::DoNotOptimize(m.l.groups());
        benchmark::DoNotOptimize(m.l.current());
        benchmark::DoNotOptimize(m.l.projects());
        for (Library::Page p : Library::pages())
            benchmark::DoNotOptimize(m.l.count(p));
    }
}

// What one click in the list asks for: the selection moves, then the window's header counts
// the rows and reads the current entry for each of its three texts.
void BM_SelectionRedraw(benchmark::State& state) {
    static Model m;
    m.l.choose(Library::Page::all, QString());
    const QList<Entry> all = m.l.rows();
    qsizetype at = 0;
    for (auto _ : state) {
        at = (at + 1) % all.size();
        m.l.setSelected(all[at].id());
        benchmark::DoNotOptimize(m.l.rows().size());
        for (int i = 0; i < 3; ++i)
            benchmark::DoNotOptimize(m.l.current());
    }
}

void BM_DerivedLists(benchmark::State& state) {
    fullRecomputation(state, false);
}
void BM_DerivedListsWithSearch(benchmark::State& state) {
    fullRecomputation(state, true);
}

} // namespace

BENCHMARK(BM_OneRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DerivedLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DerivedListsWithSearch)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
