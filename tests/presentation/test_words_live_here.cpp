// Every word a person reads is made in presentation/ or in the views; the layers below record
// facts. This reads the sources and names any Chinese text written elsewhere.
#include <QDirIterator>
#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Folders where words belong.
const QStringList kWordsFolders{u"src/presentation/"_s, u"src/ui/"_s};

// Files that still write Chinese text below the views, each for its reason. The list only
// shrinks: a file not named here may not start.
const QHash<QString, QString> kStillWriting{
    {u"src/model/demo_snapshot.cpp"_s, u"the demonstration's own data"_s},
    {u"src/platform/login_item.cpp"_s, u"the autostart entry's own fields"_s},
    {u"src/records/records.h"_s, u"the stored effect values of a registration"_s},
    {u"src/records/records.cpp"_s, u"the stored effect values of a registration"_s},
    {u"src/discovery/schedule_sentence.cpp"_s, u"trigger sentences: Job::schedule is text"_s},
    {u"src/discovery/launch_agent_jobs.cpp"_s, u"the trigger of a label conflict"_s},
    {u"src/model/scan.cpp"_s, u"a placeholder's trigger and title"_s},
    {u"src/model/library.h"_s, u"banner messages"_s},
    {u"src/model/library.cpp"_s, u"page and ordering titles, banner messages"_s},
    {u"src/model/editor_state.cpp"_s, u"the editor's form errors"_s},
    {u"tools/lanthorn_scan.cpp"_s, u"the text report's headings (a view of its own)"_s},
};

bool isChinese(char32_t c) {
    return (c >= 0x3000 && c <= 0x303f) || (c >= 0x3400 && c <= 0x9fff) ||
           (c >= 0xff00 && c <= 0xffef);
}

// The string and character literals of one source line, comments left out. A comment that
// spans lines is followed through `inComment`.
QStringList literals(const QString& line, bool& inComment) {
    QStringList out;
    qsizetype i = 0;
    while (i < line.size()) {
        if (inComment) {
            const qsizetype end = line.indexOf(u"*/"_s, i);
            if (end < 0)
                return out;
            inComment = false;
            i = end + 2;
            continue;
        }
        const QChar c = line.at(i);
        if (c == u'/' && i + 1 < line.size() && line.at(i + 1) == u'/')
            return out;
        if (c == u'/' && i + 1 < line.size() && line.at(i + 1) == u'*') {
            inComment = true;
            i += 2;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            QString literal;
            ++i;
            while (i < line.size() && line.at(i) != c) {
                if (line.at(i) == u'\\')
                    ++i;
                if (i < line.size())
                    literal.append(line.at(i));
                ++i;
            }
            out.append(literal);
        }
        ++i;
    }
    return out;
}

bool writesChinese(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bool inComment = false;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (const QString& line : lines)
        for (const QString& literal : literals(line, inComment))
            for (const char32_t c : literal.toUcs4())
                if (isChinese(c))
                    return true;
    return false;
}

} // namespace

class TestWordsLiveHere : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noChineseBelowTheViews() {
        const QString root = QStringLiteral(LANTHORN_SOURCE_DIR) + u'/';
        QStringList writing;
        for (const QString& top : {u"src"_s, u"tools"_s}) {
            QDirIterator it(root + top, {u"*.cpp"_s, u"*.h"_s, u"*.mm"_s}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString relative = it.next().mid(root.size());
                const bool words =
                    std::any_of(kWordsFolders.cbegin(), kWordsFolders.cend(),
                                [&](const QString& folder) { return relative.startsWith(folder); });
                if (!words && writesChinese(it.filePath()))
                    writing.append(relative);
            }
        }
        writing.sort();
        QStringList unexpected;
        for (const QString& file : writing)
            if (!kStillWriting.contains(file))
                unexpected.append(file);
        QVERIFY2(unexpected.isEmpty(),
                 qPrintable(u"Chinese text outside presentation/: "_s + unexpected.join(u", "_s)));
        // A file that no longer writes any leaves the list too.
        QStringList stale;
        for (auto it = kStillWriting.cbegin(); it != kStillWriting.cend(); ++it)
            if (!writing.contains(it.key()))
                stale.append(it.key());
        stale.sort();
        QVERIFY2(stale.isEmpty(),
                 qPrintable(u"no longer writes Chinese: "_s + stale.join(u", "_s)));
    }

    // The reader itself: literals are found, comments are not.
    void literalsSkipComments() {
        bool inComment = false;
        QCOMPARE(literals(u"a = \"x\\\"y\"; // \"注释\""_s, inComment), QStringList{u"x\"y"_s});
        QCOMPARE(literals(u"/* \"注释\""_s, inComment), QStringList{});
        QVERIFY(inComment);
        QCOMPARE(literals(u"still */ b = u\"字\"_s;"_s, inComment), QStringList{u"字"_s});
        QVERIFY(!inComment);
    }
};

QTEST_APPLESS_MAIN(TestWordsLiveHere)
#include "test_words_live_here.moc"
