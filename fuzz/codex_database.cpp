// Fuzzes the run-record reading with the input as the Codex run database: whatever the file
// holds, the fetch ends, leaves the folder as it was and gives only well-formed receipts.
#include "codexdb/receipts.h"
#include "fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir home;
    // Link-free, as the scan wants it: the temporary folder may sit behind a link.
    static const QString root = QFileInfo(home.path()).canonicalFilePath() + u"/.codex"_qs;
    static const QString folder = root + u"/sqlite"_qs;
    static const bool made = QDir().mkpath(folder);
    require(made);
    static const QStringList ids{u"codex:a"_qs, u"codex:b"_qs, u"codex:daily"_qs};

    QFile file(folder + u"/codex.db"_qs);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();

    const auto answer = lanthorn::receipts::fetch(ids, root);
    for (auto it = answer.cbegin(); it != answer.cend(); ++it) {
        require(ids.contains(it.key()));
        require(!it.value().isEmpty() && it.value().size() <= 5);
        for (const lanthorn::Receipt& r : it.value()) {
            require(r.date.isValid());
            require(!r.tokens || *r.tokens > 0);
        }
    }
    require(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                   QDir::NoDotAndDotDot) == QStringList{u"codex.db"_qs});
    return 0;
}
