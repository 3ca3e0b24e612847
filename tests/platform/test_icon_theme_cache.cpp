// Icon themes laid out in a temporary folder, their name caches written by the real
// gtk-update-icon-cache, and what they say about icon names.
#include "platform/icon_theme_cache.h"
#include "support/temp_home.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace lanthorn;
using namespace lanthorn::platform;
using namespace Qt::StringLiterals;

namespace {

#ifdef Q_OS_MACOS
constexpr bool kThemeFolders = false;
#else
constexpr bool kThemeFolders = true;
#endif

QByteArray index(const char* name, const char* inherits, const char* folder) {
    QByteArray out = "[Icon Theme]\nName=" + QByteArray(name) + "\n";
    if (*inherits)
        out += "Inherits=" + QByteArray(inherits) + "\n";
    out += "Directories=" + QByteArray(folder) + "\n\n[" + folder + "]\nSize=16\nType=Scalable\n";
    return out;
}

const QByteArray kSvg = "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'/>";

// Base inherits Deep; hicolor stands apart, as on a desktop. Many names, so the hash's
// buckets hold chains.
struct Themes {
    test::TempHome home;
    QString icons;
    QString tool = QStandardPaths::findExecutable(u"gtk-update-icon-cache"_s);

    bool cache(const QString& theme) const {
        return QProcess::execute(tool, {u"-f"_s, u"-q"_s, icons + u'/' + theme}) == 0;
    }

    bool make() {
        icons = home.mkdir(u"icons"_s);
        home.write(u"icons/Base/index.theme"_s, index("Base", "Deep", "16x16/apps"));
        home.write(u"icons/Deep/index.theme"_s, index("Deep", "", "scalable/apps"));
        home.write(u"icons/hicolor/index.theme"_s, index("Hicolor", "", "48x48/apps"));
        home.write(u"icons/Base/16x16/apps/base-only-symbolic.svg"_s, kSvg);
        home.write(u"icons/Deep/scalable/apps/deep-only.svg"_s, kSvg);
        home.write(u"icons/hicolor/48x48/apps/hicolor-only.svg"_s, kSvg);
        for (int i = 0; i < 300; ++i)
            home.write(u"icons/Base/16x16/apps/filler-%1.svg"_s.arg(i), kSvg);
        return cache(u"Base"_s) && cache(u"Deep"_s) && cache(u"hicolor"_s);
    }

    IconThemeCaches::Where where() const { return {u"Base"_s, {icons}, QString(), {}}; }
    QString cacheOf(const QString& theme) const {
        return icons + u'/' + theme + u"/icon-theme.cache";
    }
};

} // namespace

class TestIconThemeCache : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        if (!kThemeFolders)
            QSKIP("the system's symbols come from its icon engine here");
        if (m_themes.tool.isEmpty())
            QSKIP("gtk-update-icon-cache is not installed");
    }

    void initTestCase() { QVERIFY(m_themes.tool.isEmpty() || m_themes.make()); }

    void namesInTheChain_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("absent");
        QTest::newRow("in the theme") << u"base-only-symbolic"_s << false;
        QTest::newRow("among many") << u"filler-217"_s << false;
        QTest::newRow("inherited") << u"deep-only"_s << false;
        QTest::newRow("in hicolor") << u"hicolor-only"_s << false;
        QTest::newRow("nowhere") << u"cpu-symbolic"_s << true;
        QTest::newRow("a longer name of one there") << u"base-only-symbolic-rtl"_s << true;
        QTest::newRow("a folder's name") << u"apps"_s << true;
    }

    void namesInTheChain() {
        QFETCH(QString, name);
        QFETCH(bool, absent);
        const IconThemeCaches caches(m_themes.where());
        QVERIFY(caches.decides());
        QCOMPARE(caches.certainlyAbsent(name), absent);
    }

    // Wherever a name could still be found without the caches telling, it is not ruled out.
    // A theme folder without a cache, as a user's own icon folder often is, is listed whole.
    void aSmallFolderWithoutACacheIsListed() {
        test::TempHome other;
        other.write(u"Deep/index.theme"_s, index("Deep", "", "16x16/apps"));
        other.write(u"Deep/16x16/apps/someone-else.svg"_s, kSvg);
        IconThemeCaches::Where where = m_themes.where();
        where.searchPaths << other.path();
        const IconThemeCaches caches(where);
        QVERIFY(caches.decides());
        QVERIFY(caches.certainlyAbsent(u"cpu-symbolic"_s));
        QVERIFY(!caches.certainlyAbsent(u"someone-else"_s));
        QVERIFY(!caches.certainlyAbsent(u"deep-only"_s));
    }

    // Wherever a name could still be found without the caches or a listing telling, it is not
    // ruled out.
    void undecided_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("an unthemed image in a search path") << u"loose"_s;
        QTest::newRow("an unthemed image in a fallback path") << u"fallback"_s;
        QTest::newRow("an image added after the cache") << u"stale"_s;
        QTest::newRow("a folder without a cache holding it") << u"uncached"_s;
        QTest::newRow("a folder without a cache holding it by another ending") << u"ending"_s;
        QTest::newRow("a linked folder in a folder without a cache") << u"linked"_s;
        QTest::newRow("a folder without a cache too big to list") << u"big"_s;
        QTest::newRow("a cache cut short") << u"truncated"_s;
        QTest::newRow("a cache of another version") << u"version"_s;
        QTest::newRow("no theme") << u"unnamed"_s;
        QTest::newRow("a theme found in no folder") << u"unknown"_s;
    }

    void undecided() {
        QFETCH(QString, change);
        test::TempHome other;
        IconThemeCaches::Where where = m_themes.where();
        const QString name = u"cpu-symbolic"_s;
        const QString added = u"icons/Deep/scalable/apps/"_s + name + u".svg";
        const QDateTime written = QFileInfo(m_themes.cacheOf(u"Deep"_s)).lastModified();
        const auto restore = qScopeGuard([&] {
            QFile::remove(m_themes.home.file(added));
            m_themes.home.touch(u"icons/Deep/scalable/apps"_s, 1e9);
            QVERIFY(m_themes.cache(u"Deep"_s));
        });
        const auto uncachedDeep = [&] {
            other.write(u"Deep/index.theme"_s, index("Deep", "", "16x16/apps"));
            where.searchPaths << other.path();
        };
        if (change == u"loose") {
            where.searchPaths << other.path();
            other.write(name + u".png", "x");
        } else if (change == u"fallback") {
            where.fallbackPaths << other.path();
            other.write(name + u".svg", kSvg);
        } else if (change == u"stale") {
            m_themes.home.write(added, kSvg);
            m_themes.home.touch(u"icons/Deep/scalable/apps"_s, written.toSecsSinceEpoch() + 10);
        } else if (change == u"uncached") {
            uncachedDeep();
            other.write(u"Deep/16x16/apps/"_s + name + u".svg", kSvg);
        } else if (change == u"ending") {
            uncachedDeep();
            other.write(u"Deep/16x16/apps/"_s + name + u".symbolic.png", "x");
        } else if (change == u"linked") {
            uncachedDeep();
            other.mkdir(u"elsewhere"_s);
            other.symlink(other.file(u"elsewhere"_s), u"Deep/16x16/linked"_s);
        } else if (change == u"big") {
            uncachedDeep();
            for (int i = 0; i < 2100; ++i)
                other.write(u"Deep/16x16/apps/many-%1.png"_s.arg(i), "x");
        } else if (change == u"truncated" || change == u"version") {
            // Read as it stands, the cache would say the name is not there.
            m_themes.home.write(added, kSvg);
            QFile f(m_themes.cacheOf(u"Deep"_s));
            QVERIFY(f.open(QIODevice::ReadWrite));
            const QByteArray kept = f.readAll();
            QVERIFY(f.resize(0) && f.seek(0));
            f.write(change == u"truncated" ? kept.first(20)
                                           : QByteArray("\x00\x02", 2) + kept.sliced(2));
        } else if (change == u"unnamed") {
            where.theme.clear();
        } else if (change == u"unknown") {
            where.theme = u"Nowhere"_s;
            where.searchPaths = {other.path()};
        }
        QVERIFY(!IconThemeCaches(where).certainlyAbsent(name));
    }

    void cacheBytes() {
        QFile f(m_themes.cacheOf(u"Base"_s));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const std::optional<IconNameCache> cache = IconNameCache::read(bytes);
        QVERIFY(cache);
        QCOMPARE(cache->folders(), QList<QByteArray>{"16x16/apps"});
        QVERIFY(cache->contains("filler-0"));
        QVERIFY(!cache->contains("filler-300"));
        QVERIFY(!IconNameCache::read(QByteArray()));
        QVERIFY(!IconNameCache::read(bytes.first(11)));
        // A hash table past the end of the file.
        QByteArray far = bytes;
        far.replace(4, 4, QByteArray("\x7f\xff\xff\xf0", 4));
        QVERIFY(!IconNameCache::read(far));
        // Every bucket pointing at one link that points at itself: a loop, not an answer.
        QByteArray loop = bytes;
        const auto at32 = [&](quint32 at) {
            return quint32(uchar(loop[at])) << 24 | quint32(uchar(loop[at + 1])) << 16 |
                   quint32(uchar(loop[at + 2])) << 8 | quint32(uchar(loop[at + 3]));
        };
        const auto put32 = [&](quint32 at, quint32 v) {
            for (int i = 0; i < 4; ++i)
                loop[at + i] = char(v >> (24 - 8 * i));
        };
        const quint32 hash = at32(4);
        const quint32 buckets = at32(hash);
        quint32 first = 0xffffffffu;
        for (quint32 i = 0; i < buckets && first == 0xffffffffu; ++i)
            first = at32(hash + 4 + 4 * i);
        QVERIFY(first != 0xffffffffu);
        for (quint32 i = 0; i < buckets; ++i)
            put32(hash + 4 + 4 * i, first);
        put32(first, first);
        QVERIFY(!IconNameCache::read(loop));
        // Every cache the system's themes carry holds together.
        QDirIterator system(u"/usr/share/icons"_s, {u"icon-theme.cache"_s}, QDir::Files,
                            QDirIterator::Subdirectories);
        while (system.hasNext()) {
            QFile real(system.next());
            QVERIFY(real.open(QIODevice::ReadOnly));
            const QByteArray b = real.readAll();
            if (b.startsWith(QByteArrayView("\0\1\0\0", 4)))
                QVERIFY2(IconNameCache::read(b), qPrintable(real.fileName()));
        }
    }

    // A theme folder of the user's whose index or cache would stall the lookup, or keep it
    // busy, is read at once and its search path is not handed to the toolkit.
    void hostileThemeFiles_data() {
        QTest::addColumn<QString>("file"); // in the theme folder
        QTest::addColumn<QString>("form");
        QTest::newRow("index a FIFO") << u"index.theme"_s << u"fifo"_s;
        QTest::newRow("cache a FIFO") << u"icon-theme.cache"_s << u"fifo"_s;
        QTest::newRow("index a folder") << u"index.theme"_s << u"folder"_s;
        QTest::newRow("index larger than any theme's") << u"index.theme"_s << u"large"_s;
        QTest::newRow("cache naming one folder 250,000 times")
            << u"icon-theme.cache"_s << u"folders"_s;
        QTest::newRow("cache whose chain loops") << u"icon-theme.cache"_s << u"loop"_s;
    }

    void hostileThemeFiles() {
        QFETCH(QString, file);
        QFETCH(QString, form);
        test::TempHome other;
        other.write(u"Base/index.theme"_s, index("Base", "", "16x16/apps"));
        other.write(u"Base/16x16/apps/mine.svg"_s, kSvg);
        const QString path = u"Base/"_s + file;
        QFile::remove(other.file(path));
        if (form == u"fifo") {
            other.fifo(path);
        } else if (form == u"folder") {
            other.mkdir(path);
        } else if (form == u"large") {
            QFile f(other.write(path, index("Base", "", "16x16/apps")));
            QVERIFY(f.open(QIODevice::ReadWrite) && f.resize(64 << 20));
        } else {
            QFile real(m_themes.cacheOf(u"Base"_s));
            QVERIFY(real.open(QIODevice::ReadOnly));
            QByteArray bytes = real.readAll();
            const auto get32 = [&](qsizetype at) {
                return qsizetype(
                    quint32(uchar(bytes[at])) << 24 | quint32(uchar(bytes[at + 1])) << 16 |
                    quint32(uchar(bytes[at + 2])) << 8 | quint32(uchar(bytes[at + 3])));
            };
            const auto put32 = [&](qsizetype at, qsizetype v) {
                for (int i = 0; i < 4; ++i)
                    bytes[at + i] = char(quint32(v) >> (24 - 8 * i));
            };
            if (form == u"folders") {
                // The folder list moved to the end: 250,000 entries, all naming the first.
                const qsizetype list = bytes.size();
                const qsizetype first = get32(get32(8) + 4);
                bytes += QByteArray(4 + 4 * 250000, '\0');
                put32(8, list);
                put32(list, 250000);
                for (qsizetype i = 0; i < 250000; ++i)
                    put32(list + 4 + 4 * i, first);
            } else {
                // The first bucket's first link points at itself.
                qsizetype bucket = get32(4) + 4;
                while (get32(bucket) == 0xffffffff)
                    bucket += 4;
                put32(get32(bucket), get32(bucket));
            }
            other.write(path, bytes);
        }
        IconThemeCaches::Where where = m_themes.where();
        where.searchPaths << other.path();
        QStringList safe;
        bool decided = true;
        std::unique_ptr<QThread> reader(QThread::create([&] {
            safe = IconThemeCaches::safeSearchPaths(where);
            decided = IconThemeCaches(where).certainlyAbsent(u"mine"_s);
        }));
        reader->start();
        const bool done = reader->wait(5000);
        if (!done) {
            // Let a reader stuck on the FIFO go before failing.
            const int writer = ::open(QFile::encodeName(other.file(path)).constData(),
                                      O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
            reader->wait();
        }
        QVERIFY2(done, "reading the theme folder stalled");
        QCOMPARE(safe, QStringList{m_themes.icons});
        QVERIFY(!decided);
    }

private:
    Themes m_themes;
};

QTEST_GUILESS_MAIN(TestIconThemeCache)
#include "test_icon_theme_cache.moc"
