#include "platform/nofollow_open.h"
#include "support/temp_home.h"

#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace lanthorn;
using namespace lanthorn::platform;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(lanthorn::platform::OpenPurpose)

class TestNofollowOpen : public QObject {
    Q_OBJECT

private:
    test::TempHome home;

    using Open = OpenResult (*)(const QString&, OpenPurpose);
    static Open openFor(bool walk) { return walk ? &openByWalk : &openWithoutLinks; }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(home.isValid());
        home.write(u"real/folder/file.txt"_s, "contents");
        home.mkdir(u"real/empty"_s);
        home.symlink(home.file(u"real"_s), u"linked"_s);
        home.symlink(home.file(u"real/folder/file.txt"_s), u"real/folder/link-to-file"_s);
        home.symlink(home.file(u"real/folder"_s), u"real/link-to-folder"_s);
        home.symlink(u"folder"_s, u"real/relative-link"_s);
        home.fifo(u"real/folder/pipe"_s);
    }

    void opens_data() {
        QTest::addColumn<bool>("walk");
        QTest::addColumn<QString>("relative");
        QTest::addColumn<OpenPurpose>("purpose");
        QTest::addColumn<int>("error");

        for (const bool walk : {false, true}) {
            const char* how = walk ? "walk: " : "kernel: ";
            const auto row = [&](const char* name) {
                return &QTest::newRow(QByteArray(QByteArray(how) + name).constData());
            };
            *row("plain file") << walk << u"real/folder/file.txt"_s << OpenPurpose::readFile << 0;
            *row("link as the file")
                << walk << u"real/folder/link-to-file"_s << OpenPurpose::readFile << ELOOP;
            *row("link as a middle component")
                << walk << u"linked/folder/file.txt"_s << OpenPurpose::readFile << ELOOP;
            *row("link as the folder itself")
                << walk << u"real/link-to-folder"_s << OpenPurpose::readDirectory << ELOOP;
            *row("relative link as the folder")
                << walk << u"real/relative-link"_s << OpenPurpose::readDirectory << ELOOP;
            *row("link as the watched folder")
                << walk << u"real/link-to-folder"_s << OpenPurpose::watchDirectory << ELOOP;
            *row("link before a watched folder")
                << walk << u"linked/folder"_s << OpenPurpose::watchDirectory << ELOOP;
            *row("missing file") << walk << u"real/folder/none"_s << OpenPurpose::readFile
                                 << ENOENT;
            *row("missing folder")
                << walk << u"real/none/x"_s << OpenPurpose::readDirectory << ENOENT;
            *row("file as a folder")
                << walk << u"real/folder/file.txt"_s << OpenPurpose::readDirectory << ENOTDIR;
            *row("file as a middle component")
                << walk << u"real/folder/file.txt/x"_s << OpenPurpose::readFile << ENOTDIR;
            *row("file as a watched folder")
                << walk << u"real/folder/file.txt"_s << OpenPurpose::watchDirectory << ENOTDIR;
            *row("folder for listing")
                << walk << u"real/empty"_s << OpenPurpose::readDirectory << 0;
            *row("folder for watching")
                << walk << u"real/empty/"_s << OpenPurpose::watchDirectory << 0;
            *row("dot-dot without links")
                << walk << u"real/empty/../folder/file.txt"_s << OpenPurpose::readFile << 0;
            *row("pipe opens without blocking")
                << walk << u"real/folder/pipe"_s << OpenPurpose::readFile << 0;
        }
    }

    void opens() {
        QFETCH(bool, walk);
        QFETCH(QString, relative);
        QFETCH(OpenPurpose, purpose);
        QFETCH(int, error);

        const OpenResult r = openFor(walk)(home.file(relative), purpose);
        QCOMPARE(r.error, error);
        QCOMPARE(r.fd.valid(), error == 0);
        if (r.fd) {
            QVERIFY(::fcntl(r.fd.get(), F_GETFD) & FD_CLOEXEC);
            const int flags = ::fcntl(r.fd.get(), F_GETFL);
#if defined(O_PATH)
            QCOMPARE((flags & O_PATH) != 0, purpose == OpenPurpose::watchDirectory);
#endif
            if (purpose != OpenPurpose::watchDirectory) {
                QVERIFY(flags & O_NONBLOCK);
                QCOMPARE(flags & O_ACCMODE, O_RDONLY);
            }
        }
    }

    // Beneath an open folder: the same refusals, and only plain relative names.
    void beneathAFolder_data() {
        QTest::addColumn<bool>("walk");
        QTest::addColumn<QString>("relative");
        QTest::addColumn<OpenPurpose>("purpose");
        QTest::addColumn<int>("error");
        for (const bool walk : {false, true}) {
            const char* how = walk ? "walk: " : "kernel: ";
            const auto row = [&](const char* name) {
                return &QTest::newRow(QByteArray(QByteArray(how) + name).constData());
            };
            *row("file") << walk << u"folder/file.txt"_s << OpenPurpose::readFile << 0;
            *row("pipe") << walk << u"folder/pipe"_s << OpenPurpose::readFile << 0;
            *row("folder") << walk << u"empty"_s << OpenPurpose::readDirectory << 0;
            *row("link as the file")
                << walk << u"folder/link-to-file"_s << OpenPurpose::readFile << ELOOP;
            *row("link as a middle component")
                << walk << u"link-to-folder/file.txt"_s << OpenPurpose::readFile << ELOOP;
            *row("relative link as the folder")
                << walk << u"relative-link"_s << OpenPurpose::readDirectory << ELOOP;
            *row("missing") << walk << u"folder/none"_s << OpenPurpose::readFile << ENOENT;
            *row("file as a middle component")
                << walk << u"folder/file.txt/x"_s << OpenPurpose::readFile << ENOTDIR;
            *row("dot-dot") << walk << u"../real/folder/file.txt"_s << OpenPurpose::readFile
                            << EINVAL;
            *row("dot") << walk << u"./folder/file.txt"_s << OpenPurpose::readFile << EINVAL;
            *row("absolute") << walk << home.file(u"real/folder/file.txt"_s)
                             << OpenPurpose::readFile << EINVAL;
            *row("double slash") << walk << u"folder//file.txt"_s << OpenPurpose::readFile
                                 << EINVAL;
            *row("empty") << walk << QString() << OpenPurpose::readFile << EINVAL;
        }
    }
    void beneathAFolder() {
        QFETCH(bool, walk);
        QFETCH(QString, relative);
        QFETCH(OpenPurpose, purpose);
        QFETCH(int, error);
        const OpenResult folder =
            openWithoutLinks(home.file(u"real"_s), OpenPurpose::readDirectory);
        QVERIFY(folder.fd);
        const OpenResult r = walk ? openBeneathByWalk(folder.fd, relative, purpose)
                                  : openBeneath(folder.fd, relative, purpose);
        QCOMPARE(r.error, error);
        QCOMPARE(r.fd.valid(), error == 0);
        if (r.fd)
            QVERIFY(::fcntl(r.fd.get(), F_GETFD) & FD_CLOEXEC);
        QCOMPARE(openBeneath(Descriptor(), u"folder/file.txt"_s, purpose).error, EINVAL);
    }

    void refusesRelativeAndRoot() {
        for (const bool walk : {false, true}) {
            QCOMPARE(openFor(walk)(u"real/folder/file.txt"_s, OpenPurpose::readFile).error, EINVAL);
            QCOMPARE(openFor(walk)(QString(), OpenPurpose::readFile).error, EINVAL);
            QVERIFY(openFor(walk)(u"/"_s, OpenPurpose::readDirectory).fd.valid());
        }
    }

    void descriptorClosesOnDestruction() {
        int fd = -1;
        {
            const OpenResult r =
                openWithoutLinks(home.file(u"real/folder/file.txt"_s), OpenPurpose::readFile);
            fd = r.fd.get();
            QVERIFY(fd >= 0);
        }
        errno = 0;
        QCOMPARE(::fcntl(fd, F_GETFD), -1);
        QCOMPARE(errno, EBADF);
    }
};

QTEST_GUILESS_MAIN(TestNofollowOpen)
#include "test_nofollow_open.moc"
