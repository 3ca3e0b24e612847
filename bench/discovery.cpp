// Folder scans of 1,024 definitions against a floor that only lists the folder and opens,
// stats and reads the same files.
#include "discovery/binary_plist.h"
#include "discovery/codex_automations.h"
#include "discovery/launch_agents.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace lanthorn;

namespace {

constexpr int kFiles = 1024;

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
}

QByteArray agentXml(int i, const QString& home) {
    const QByteArray n = QByteArray::number(i);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n"
           "\t<key>Label</key>\n\t<string>com.example.bench.agent" +
           n +
           "</string>\n"
           "\t<key>ProgramArguments</key>\n\t<array>\n"
           "\t\t<string>/usr/local/bin/bench-tool</string>\n"
           "\t\t<string>--config</string>\n"
           "\t\t<string>/usr/local/etc/bench-tool/agent" +
           n +
           ".conf</string>\n"
           "\t\t<string>--verbose</string>\n\t</array>\n"
           "\t<key>EnvironmentVariables</key>\n\t<dict>\n"
           "\t\t<key>PATH</key>\n\t\t<string>/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin</"
           "string>\n"
           "\t\t<key>LANG</key>\n\t\t<string>zh_CN.UTF-8</string>\n"
           "\t\t<key>BENCH_TOOL_CACHE</key>\n\t\t<string>/Users/someone/Library/Caches/bench-tool</"
           "string>\n"
           "\t\t<key>BENCH_TOOL_STATE</key>\n\t\t<string>/Users/someone/Library/Application "
           "Support/bench-tool/state.json</string>\n\t</dict>\n"
           "\t<key>AssociatedBundleIdentifiers</key>\n\t<array>\n"
           "\t\t<string>com.example.bench.tool</string>\n"
           "\t\t<string>com.example.bench.helper</string>\n\t</array>\n"
           "\t<key>ThrottleInterval</key>\n\t<integer>30</integer>\n"
           "\t<key>LowPriorityIO</key>\n\t<true/>\n"
           "\t<key>Nice</key>\n\t<integer>10</integer>\n"
           "\t<key>WorkingDirectory</key>\n\t<string>" +
           QFile::encodeName(home) +
           "/projects/site</string>\n"
           "\t<key>StartCalendarInterval</key>\n\t<dict>\n"
           "\t\t<key>Hour</key>\n\t\t<integer>8</integer>\n"
           "\t\t<key>Minute</key>\n\t\t<integer>30</integer>\n\t</dict>\n"
           "\t<key>RunAtLoad</key>\n\t<true/>\n"
           "\t<key>StandardOutPath</key>\n\t<string>/tmp/bench-agent" +
           n +
           ".out.log</string>\n"
           "\t<key>StandardErrorPath</key>\n\t<string>/tmp/bench-agent" +
           n +
           ".err.log</string>\n"
           "\t<key>ProcessType</key>\n\t<string>Background</string>\n"
           "</dict>\n</plist>\n";
}

QByteArray toBinary(const QByteArray& xml) {
    plist_t root = nullptr;
    plist_from_xml(xml.constData(), static_cast<uint32_t>(xml.size()), &root);
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    QByteArray out(bin, static_cast<qsizetype>(length));
    free(bin);
    plist_free(root);
    return out;
}

QByteArray automationToml(const QString& id, const QString& home) {
    return "version = 1\nid = \"" + id.toUtf8() +
           "\"\nkind = \"cron\"\nname = \"Bench automation " + id.toUtf8() +
           "\"\nprompt = \"Every morning, read the new issues in the tracker, summarise what "
           "changed since yesterday, list the ones that need an answer today, and write the "
           "summary to notes/daily.md. Keep it short: one line per issue, newest first.\\n\\n"
           "Rules:\\n- never close an issue\\n- never push\\n- ask before running anything "
           "that writes outside the project folder\\n- mention blocked work first\\n\\n"
           "When nothing changed, write a single line saying so and stop. When something is "
           "unclear, "
           "say what you would need to know instead of guessing, and leave the question at the "
           "top of the summary so that it is seen first. Group the issues by label when there "
           "are more than ten of them, and give each group one heading. Link every issue by its "
           "number. Do not repeat issues that were already in yesterday's summary unless they "
           "changed since then.\"\n"
           "status = \"ACTIVE\"\nrrule = \"RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;BYHOUR=9;"
           "BYMINUTE=0\"\nmodel = \"gpt-5\"\nreasoning_effort = \"medium\"\n"
           "execution_environment = \"local\"\ncwds = [\"" +
           QFile::encodeName(home) +
           "/projects/site\"]\ncreated_at = 1778061852805\nupdated_at = 1778931000000\n";
}

struct Fixture {
    QTemporaryDir dir;
    QString home;
    qint64 agentBytes = 0;
    qint64 automationBytes = 0;
    QList<QByteArray> binaries; // the binary definitions, as read

    Fixture() {
        home = QFileInfo(dir.path()).canonicalFilePath();
        QDir().mkpath(home + QStringLiteral("/projects/site"));
        for (int i = 0; i < kFiles; ++i) {
            const QByteArray xml = agentXml(i, home);
            const QByteArray bytes = i % 2 ? toBinary(xml) : xml;
            agentBytes += bytes.size();
            if (i % 2)
                binaries.append(bytes);
            writeFile(home + QStringLiteral("/Library/LaunchAgents/agent%1.plist").arg(i), bytes);
            const QString id = QStringLiteral("automation-%1").arg(i);
            const QByteArray toml = automationToml(id, home);
            automationBytes += toml.size();
            writeFile(home + QStringLiteral("/.codex/automations/%1/automation.toml").arg(id),
                      toml);
        }
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// The floor: list the folder as the scan does (at most 1,024 entries), then open, stat and read
// each visible file in one call, and nothing else.
int floorScan(const QString& folder, const char* inside) {
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(QFile::encodeName(folder).constData()),
                                          ::closedir);
    if (!d)
        std::abort();
    std::vector<char> buffer;
    int read = 0;
    int handled = 0;
    while (const dirent* e = ::readdir(d.get())) {
        if (++handled > 1024)
            break;
        if (e->d_name[0] == '.')
            continue;
        const QByteArray path = QFile::encodeName(folder) + '/' + e->d_name + inside;
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st = {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            buffer.resize(static_cast<size_t>(st.st_size));
            if (::read(fd, buffer.data(), buffer.size()) == static_cast<ssize_t>(st.st_size))
                ++read;
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    return read;
}

void setCounters(benchmark::State& state, int files, qint64 bytes) {
    state.counters["avg_file_bytes"] = static_cast<double>(bytes) / kFiles;
    state.counters["files"] = files;
    state.counters["per_file"] = benchmark::Counter(static_cast<double>(files),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_LaunchAgentsScan(benchmark::State& state) {
    Fixture& f = fixture();
    int labels = 0;
    for (auto _ : state) {
        Warnings warnings;
        const inventory::LaunchAgents found = inventory::launchAgents(f.home, warnings);
        labels = static_cast<int>(found.labels.size());
        benchmark::DoNotOptimize(labels);
    }
    setCounters(state, labels, f.agentBytes);
}

void BM_LaunchAgentsFloor(benchmark::State& state) {
    Fixture& f = fixture();
    int read = 0;
    for (auto _ : state)
        read = floorScan(f.home + QStringLiteral("/Library/LaunchAgents"), "");
    setCounters(state, read, f.agentBytes);
}

void BM_CodexScan(benchmark::State& state) {
    Fixture& f = fixture();
    int jobs = 0;
    for (auto _ : state) {
        Warnings warnings;
        jobs = static_cast<int>(inventory::codexAutomations(f.home, warnings).size());
        benchmark::DoNotOptimize(jobs);
    }
    setCounters(state, jobs, f.automationBytes);
}

void BM_CodexFloor(benchmark::State& state) {
    Fixture& f = fixture();
    int read = 0;
    for (auto _ : state)
        read = floorScan(f.home + QStringLiteral("/.codex/automations"), "/automation.toml");
    setCounters(state, read, f.automationBytes);
}

// The binary definitions already in memory, read into values by one reader.
template <typename Read> void readBinaries(benchmark::State& state, Read read) {
    Fixture& f = fixture();
    qint64 bytes = 0;
    for (const QByteArray& b : f.binaries)
        bytes += b.size();
    for (auto _ : state) {
        for (const QByteArray& b : f.binaries) {
            PropertyList::Values values;
            const PlistValue* top = read(b, values);
            if (!top)
                std::abort();
            benchmark::DoNotOptimize(top);
        }
    }
    state.counters["files"] = static_cast<double>(f.binaries.size());
    state.counters["per_file"] = benchmark::Counter(static_cast<double>(f.binaries.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_BinaryPlistPlain(benchmark::State& state) {
    readBinaries(state, [](const QByteArray& b, PropertyList::Values& values) {
        return readBinaryPlistPlain(b, values).value_or(nullptr);
    });
}

void BM_BinaryPlistLibrary(benchmark::State& state) {
    readBinaries(state, readBinaryPlistLibrary);
}

} // namespace

BENCHMARK(BM_LaunchAgentsScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaunchAgentsFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodexScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodexFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryPlistPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryPlistLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
