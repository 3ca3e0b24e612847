// lanthorn-man-page TEMPLATE PAGE: writes the man page of lanthorn-scan from its template, with
// the members of an entry taken from the table of fields that the report is written from.
#include "presentation/entry_fields.h"

#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lanthorn-man-page TEMPLATE PAGE\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "lanthorn-man-page: cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray marker =
        ".\\\" The members of an entry are written here from the table of fields.";
    QByteArray page = in.readAll();
    const qsizetype at = page.indexOf(QByteArray(marker + '\n'));
    if (at < 0 || page.indexOf(marker, at + 1) >= 0) {
        std::fprintf(stderr, "lanthorn-man-page: %s has not one line for the members\n", argv[1]);
        return 1;
    }
    page.replace(at, marker.size(), lanthorn::entry_fields::manual().toUtf8());
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(page) != page.size() ||
        !out.flush()) {
        std::fprintf(stderr, "lanthorn-man-page: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
