#include "text/locale_text.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <charconv>
#include <memory>

namespace lanthorn::text {

namespace {

QMutex g_localeMutex;
QByteArray g_localeOverride;
std::atomic<int> g_localeGeneration{0};

icu::UnicodeString toIcu(const QString& s) {
    return icu::UnicodeString(false, reinterpret_cast<const UChar*>(s.utf16()),
                              static_cast<int32_t>(s.size()));
}

QString fromIcu(const icu::UnicodeString& u) {
    return QString(reinterpret_cast<const QChar*>(u.getBuffer()), u.length());
}

QByteArray environmentLocale() {
    // POSIX precedence for collation and numbers: LC_ALL, then the category, then LANG.
    for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        QByteArray v = qgetenv(name);
        if (v.isEmpty())
            continue;
        const auto dot = v.indexOf('.');
        if (dot >= 0)
            v.truncate(dot);
        const auto at = v.indexOf('@');
        if (at >= 0)
            v.truncate(at);
        // ICU's en_US_POSIX has no digit grouping; a C locale still wants readable numbers.
        if (v == "C" || v == "POSIX")
            return QByteArrayLiteral("en_US");
        return v;
    }
    return QByteArrayLiteral("en_US");
}

struct Collators {
    int generation = -1;
    std::unique_ptr<icu::Collator> compare;
    std::unique_ptr<icu::NumberFormat> integer;
};

Collators& local() {
    thread_local Collators c;
    const int gen = g_localeGeneration.load();
    if (c.generation != gen) {
        const icu::Locale loc(userLocale().constData());
        UErrorCode status = U_ZERO_ERROR;
        c.compare.reset(icu::Collator::createInstance(loc, status));
        if (U_FAILURE(status) || !c.compare) {
            status = U_ZERO_ERROR;
            c.compare.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        }
        if (c.compare) {
            status = U_ZERO_ERROR;
            // Case differences are ignored; accents still order; digit runs by value.
            c.compare->setStrength(icu::Collator::SECONDARY);
            c.compare->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        }
        status = U_ZERO_ERROR;
        c.integer.reset(icu::NumberFormat::createInstance(loc, status));
        if (U_FAILURE(status))
            c.integer.reset();
        if (c.integer) {
            c.integer->setMaximumFractionDigits(0);
            c.integer->setGroupingUsed(true);
        }
        c.generation = gen;
    }
    return c;
}

} // namespace

QByteArray userLocale() {
    QMutexLocker lock(&g_localeMutex);
    if (!g_localeOverride.isEmpty())
        return g_localeOverride;
    static const QByteArray fromEnv = environmentLocale();
    return fromEnv;
}

void setUserLocale(const QByteArray& icuLocaleId) {
    {
        QMutexLocker lock(&g_localeMutex);
        g_localeOverride = icuLocaleId;
    }
    ++g_localeGeneration;
}

int localizedStandardCompare(const QString& a, const QString& b) {
    auto& c = local();
    if (!c.compare)
        return QString::compare(a, b, Qt::CaseInsensitive);
    UErrorCode status = U_ZERO_ERROR;
    const auto r = c.compare->compare(toIcu(a), toIcu(b), status);
    if (U_FAILURE(status))
        return QString::compare(a, b, Qt::CaseInsensitive);
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

QByteArray standardSortKey(const QString& s) {
    auto& c = local();
    if (!c.compare)
        return s.toCaseFolded().toUtf8();
    const icu::UnicodeString u = toIcu(s);
    QByteArray key(64, Qt::Uninitialized);
    int32_t n = c.compare->getSortKey(u, reinterpret_cast<uint8_t*>(key.data()),
                                      static_cast<int32_t>(key.size()));
    if (n > key.size()) {
        key.resize(n);
        n = c.compare->getSortKey(u, reinterpret_cast<uint8_t*>(key.data()), n);
    }
    // The key ends in a zero byte, which plain byte comparison does not need.
    key.resize(n > 0 ? n - 1 : 0);
    return key;
}

QString searchFold(const QString& s) {
    bool ascii = true;
    for (QChar c : s) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return s.toLower();
    // Decompose, drop combining marks, fold case: diacritic- and case-insensitive.
    const QString d = s.normalized(QString::NormalizationForm_KD);
    QList<uint> ucs = d.toUcs4();
    qsizetype n = 0;
    for (uint c : ucs) {
        if (u_charType(static_cast<UChar32>(c)) == U_NON_SPACING_MARK)
            continue;
        ucs[n++] = static_cast<uint>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(ucs.constData()), n);
}

bool localizedStandardContains(const QString& haystack, const QString& needle) {
    if (needle.isEmpty())
        return false;
    return searchFold(haystack).contains(searchFold(needle));
}

QString fixedDecimal(double v, int decimals) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return {};
    return QString::fromLatin1(buf, r.ptr - buf);
}

QString groupedInteger(qint64 value) {
    auto& c = local();
    if (!c.integer)
        return QString::number(value);
    icu::UnicodeString out;
    c.integer->format(static_cast<int64_t>(value), out);
    return fromIcu(out);
}

} // namespace lanthorn::text
