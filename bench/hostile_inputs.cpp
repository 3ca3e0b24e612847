// What the hostile files that once froze a window or stalled a scan cost now: an icon cache
// naming one folder 250,000 times, a binary list whose 131,000 keys share one 262,000-byte
// string, an XML tag with some 70,000 attributes, and a corrupt write-ahead log beside a writer's
// shared memory.
#include "codexdb/read_only.h"
#include "codexdb/writable_database.h"
#include "discovery/property_list.h"
#include "platform/icon_theme_cache.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace lanthorn;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
}

void put32(QByteArray& b, quint32 v) {
    for (int i = 3; i >= 0; --i)
        b.append(char((v >> (8 * i)) & 0xff));
}

// A name cache of version 1.0 with an empty hash and folders all naming "x".
QByteArray crowdedCache(quint32 folders) {
    QByteArray b("\0\1\0\0", 4);
    put32(b, 12);
    put32(b, 20);
    put32(b, 1);
    put32(b, 0xffffffffu);
    put32(b, folders);
    const quint32 name = 24 + 4 * folders;
    for (quint32 i = 0; i < folders; ++i)
        put32(b, name);
    b.append("x\0\0\0", 4);
    return b;
}

// One user icon folder holding a theme with the given cache, before the system's themes.
void iconTheme(benchmark::State& state, const QByteArray& cache) {
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("Adwaita/index.theme")),
              "[Icon Theme]\nName=Adwaita\nDirectories=x\n\n[x]\nSize=16\n");
    writeFile(dir.filePath(QStringLiteral("Adwaita/icon-theme.cache")), cache);
    const platform::IconThemeCaches::Where where{
        QStringLiteral("Adwaita"), {dir.path(), QStringLiteral("/usr/share/icons")}, {}, {}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::IconThemeCaches::safeSearchPaths(where));
        const platform::IconThemeCaches caches(where);
        benchmark::DoNotOptimize(caches.certainlyAbsent(QStringLiteral("cpu-symbolic")));
    }
    state.counters["bytes"] = double(cache.size());
}

void BM_IconCacheOneFolder250kTimes(benchmark::State& state) {
    iconTheme(state, crowdedCache(250000));
}

// Larger than any theme's cache: refused by its size, unread.
void BM_IconCache32MiB(benchmark::State& state) {
    QByteArray cache = crowdedCache(250000);
    cache.resize(32 << 20, '\0');
    iconTheme(state, cache);
}

QByteArray marker(int kind, quint32 n) {
    QByteArray b;
    if (n < 15) {
        b.append(char(kind << 4 | int(n)));
    } else {
        b.append(char(kind << 4 | 0xF));
        b.append(char(0x12));
        put32(b, n);
    }
    return b;
}

// {k: 1, k: 1, ...}: 131,000 keys that all name one 262,000-byte string, 512 KiB in all.
QByteArray sharedKeyList() {
    constexpr quint32 kKeys = 131000;
    QByteArray b("bplist00");
    const quint32 dict = quint32(b.size());
    b += marker(0xD, kKeys);
    b += QByteArray(int(kKeys), '\x01');
    b += QByteArray(int(kKeys), '\x02');
    const quint32 text = quint32(b.size());
    b += marker(0x5, 262000) + QByteArray(262000, 'k');
    const quint32 one = quint32(b.size());
    b += QByteArray("\x10\x01", 2);
    const quint32 table = quint32(b.size());
    for (const quint32 at : {dict, text, one})
        put32(b, at);
    b += QByteArray(6, '\0');
    b += char(4);
    b += char(1);
    for (const quint64 v : {quint64(3), quint64(0), quint64(table)}) {
        put32(b, quint32(v >> 32));
        put32(b, quint32(v));
    }
    return b;
}

void BM_BinaryKeysShareOneString(benchmark::State& state) {
    const QByteArray bytes = sharedKeyList();
    for (auto _ : state)
        benchmark::DoNotOptimize(PropertyList::parse(bytes).root());
    state.counters["bytes"] = double(bytes.size());
}

// <dict a0="" a1="" ...>: as many attributes as a 512 KiB file holds (about 70,000).
void BM_XmlCrowdedTag(benchmark::State& state) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict";
    int attributes = 0;
    for (; xml.size() < 512 * 1024 - 32; ++attributes)
        xml += " a" + QByteArray::number(attributes, 36) + "=\"\"";
    xml += "/></plist>\n";
    state.counters["attributes"] = attributes;
    for (auto _ : state)
        benchmark::DoNotOptimize(PropertyList::parse(xml).root());
    state.counters["bytes"] = double(xml.size());
}

// A WAL database copied with the shared memory its writer left, its log then overwritten with
// random bytes; one connection opened and one statement read, as a fetch of run records does.
void BM_CorruptWriteAheadLog(benchmark::State& state) {
    QTemporaryDir dir;
    const QString live = dir.filePath(QStringLiteral("live.db"));
    const QString path = dir.filePath(QStringLiteral("copy.db"));
    {
        test::WritableDatabase writer(live);
        if (!writer.exec(QStringLiteral("PRAGMA journal_mode=WAL; CREATE TABLE t(v INTEGER);"
                                        "INSERT INTO t VALUES(1),(2),(3);")))
            std::abort();
        for (const char* suffix : {"", "-shm"})
            QFile::copy(live + QLatin1String(suffix), path + QLatin1String(suffix));
    }
    QByteArray noise(64 * 1024, '\0');
    quint32 x = 2463534242u;
    for (char& c : noise) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x & 0xff);
    }
    writeFile(path + QStringLiteral("-wal"), noise);
    const ReadOnly::Row<qint64> first = [](const Statement& row) { return row.integer(0); };
    for (auto _ : state) {
        const auto db = ReadOnly::open(path);
        benchmark::DoNotOptimize(
            db ? db->read("SELECT count(*) FROM t WHERE ?1 IS NOT NULL", QStringLiteral("x"), first)
               : std::nullopt);
    }
}

} // namespace

BENCHMARK(BM_IconCacheOneFolder250kTimes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconCache32MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryKeysShareOneString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlCrowdedTag)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorruptWriteAheadLog)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
