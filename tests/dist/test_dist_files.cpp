// The files that make an installed application, as the build writes them: the bundle's
// Info.plist (read with the same reader as a launch agent) and the version every file carries.
#include "discovery/property_list.h"

#include <QtTest>

using namespace lanthorn;
using namespace Qt::StringLiterals;

namespace {

QByteArray built(const QString& name) {
    QFile f(QStringLiteral(LANTHORN_DIST_BINARY_DIR) + u'/' + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString kAppId = QStringLiteral(LANTHORN_APP_ID);
const QString kVersion = QStringLiteral(LANTHORN_VERSION);

} // namespace

class TestDistFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bundleTexts_data();
    void bundleTexts();
    void bundleSwitches();
    void everyFileCarriesTheProjectVersion_data();
    void everyFileCarriesTheProjectVersion();
};

void TestDistFiles::bundleTexts_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("name") << u"CFBundleName"_s << u"Lanthorn"_s;
    QTest::newRow("display name") << u"CFBundleDisplayName"_s << u"晓灯簿"_s;
    QTest::newRow("identifier") << u"CFBundleIdentifier"_s << kAppId;
    QTest::newRow("short version") << u"CFBundleShortVersionString"_s << kVersion;
    QTest::newRow("build version") << u"CFBundleVersion"_s << kVersion;
    QTest::newRow("category") << u"LSApplicationCategoryType"_s
                              << u"public.app-category.utilities"_s;
    QTest::newRow("region") << u"CFBundleDevelopmentRegion"_s << u"zh_CN"_s;
    // The executable and icon names must be the files the build puts in the bundle.
    QTest::newRow("executable") << u"CFBundleExecutable"_s << u"Lanthorn"_s;
    QTest::newRow("icon") << u"CFBundleIconFile"_s << kAppId;
    QTest::newRow("package type") << u"CFBundlePackageType"_s << u"APPL"_s;
}

void TestDistFiles::bundleTexts() {
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const PropertyList plist = PropertyList::parse(built(u"Info.plist"_s));
    QVERIFY2(plist, "Info.plist is not a property list");
    QCOMPARE(PropertyList::text(PropertyList::item(plist.root(), key.toUtf8().constData())),
             std::optional<QString>(expected));
}

void TestDistFiles::bundleSwitches() {
    const PropertyList plist = PropertyList::parse(built(u"Info.plist"_s));
    QVERIFY(plist);
    QVERIFY(
        PropertyList::isBooleanTrue(PropertyList::item(plist.root(), "NSHighResolutionCapable")));
    const auto floor =
        PropertyList::text(PropertyList::item(plist.root(), "LSMinimumSystemVersion"));
    QVERIFY(floor);
    QVERIFY2(QRegularExpression(u"^1[0-9]\\.[0-9]+$"_s).match(*floor).hasMatch(),
             qPrintable(*floor));
}

void TestDistFiles::everyFileCarriesTheProjectVersion_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("metainfo, newest release")
        << kAppId + u".metainfo.xml"_s << u"<releases>\\s*<release version=\"%1\""_s;
    QTest::newRow("man page header") << u"lanthorn-scan.1"_s << u"^\\.TH [^\\n]* \"Lanthorn %1\""_s;
}

void TestDistFiles::everyFileCarriesTheProjectVersion() {
    QFETCH(QString, file);
    QFETCH(QString, pattern);
    const QString text = QString::fromUtf8(built(file));
    QVERIFY2(!text.isEmpty(), qPrintable(file));
    const QRegularExpression re(pattern.arg(QRegularExpression::escape(kVersion)),
                                QRegularExpression::MultilineOption);
    QVERIFY2(re.match(text).hasMatch(), qPrintable(file));
}

QTEST_GUILESS_MAIN(TestDistFiles)
#include "test_dist_files.moc"
