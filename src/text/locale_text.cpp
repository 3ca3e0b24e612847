#include "text/locale_text.h"

#include "text/icu_bridge.h"

#include <unicode/coleitr.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/tblcoll.h>
#include <unicode/unistr.h>

#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <atomic>
#include <charconv>
#include <memory>

namespace lanthorn::text {

namespace {

// Written only by setUserLocale; read under the lock only when a thread's copy is stale.
QMutex g_localeMutex;
QByteArray g_localeOverride;
std::atomic<int> g_localeGeneration{0};

// The user's setting as the platform keeps it: on macOS Qt asks the system preferences (an
// application started from the Finder has no locale variables); elsewhere the platform has
// only LC_ALL, LC_COLLATE and LANG, which Qt reads in that order.
QByteArray platformLocale() {
    const QLocale l = QLocale::system().collation();
    // ICU's en_US_POSIX has no digit grouping; a C locale still wants readable numbers.
    if (l.language() == QLocale::C || l.language() == QLocale::AnyLanguage)
        return QByteArrayLiteral("en_US");
    QString id = QLocale::languageToCode(l.language());
    if (l.script() != QLocale::AnyScript)
        id += u'_' + QLocale::scriptToCode(l.script());
    if (l.territory() != QLocale::AnyTerritory)
        id += u'_' + QLocale::territoryToCode(l.territory());
    return id.toLatin1();
}

struct Collators {
    int generation = -1;
    QByteArray id;
    std::unique_ptr<icu::Collator> compare;
    // Primary strength, digits as plain digits: the search's comparison.
    std::unique_ptr<icu::RuleBasedCollator> search;
    std::unique_ptr<icu::NumberFormat> integer;
};

// Each thread keeps its own ICU objects: a call takes no lock, only an atomic read, and
// rebuilds them after setUserLocale.
Collators& local() {
    thread_local Collators c;
    const int gen = g_localeGeneration.load(std::memory_order_acquire);
    if (c.generation != gen) {
        {
            QMutexLocker lock(&g_localeMutex);
            c.id = g_localeOverride;
        }
        if (c.id.isEmpty()) {
            static const QByteArray platform = platformLocale();
            c.id = platform;
        }
        const icu::Locale loc(c.id.constData());
        UErrorCode status = U_ZERO_ERROR;
        c.compare.reset(icu::Collator::createInstance(loc, status));
        if (U_FAILURE(status) || !c.compare) {
            status = U_ZERO_ERROR;
            c.compare.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        }
        c.search.reset();
        if (c.compare) {
            if (auto* rules = dynamic_cast<icu::RuleBasedCollator*>(c.compare.get())) {
                c.search.reset(rules->clone());
                if (c.search) {
                    status = U_ZERO_ERROR;
                    // Primary strength ignores case and diacritics as the locale defines them
                    // ("ß" is "ss", but Danish keeps "ø" apart from "o").
                    c.search->setStrength(icu::Collator::PRIMARY);
                    // Digits as plain digits, or "1" would not be found in "10".
                    c.search->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_OFF, status);
                    c.search->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
                }
            }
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

constexpr quint32 kFirst = 1; // the weight is the first of its characters
constexpr quint32 kLast = 2;  // the weight is the last of its characters

// The non-ignorable primary weights of s, each tagged with whether it begins or ends the
// characters it comes from (an expansion such as "ß" gives two weights, a contraction one).
QList<quint32> primaryWeights(const QString& s, bool tagged) {
    QList<quint32> out;
    auto& c = local();
    if (!c.search || s.isEmpty())
        return out;
    const icu::UnicodeString u = toIcu(s);
    std::unique_ptr<icu::CollationElementIterator> it(c.search->createCollationElementIterator(u));
    if (!it)
        return out;
    QList<int32_t> ends;
    UErrorCode status = U_ZERO_ERROR;
    for (;;) {
        const int32_t ce = it->next(status);
        if (U_FAILURE(status) || ce == icu::CollationElementIterator::NULLORDER)
            break;
        const quint32 primary = icu::CollationElementIterator::primaryOrder(ce);
        if (primary == 0)
            continue;
        out.append(primary << 2);
        // Every weight of one expansion is handed out at the same text offset.
        ends.append(it->getOffset());
    }
    if (tagged) {
        for (qsizetype i = 0; i < out.size(); ++i) {
            if (i == 0 || ends[i - 1] != ends[i])
                out[i] |= kFirst;
            if (i + 1 == out.size() || ends[i + 1] != ends[i])
                out[i] |= kLast;
        }
    }
    return out;
}

} // namespace

QByteArray userLocale() {
    return local().id;
}

void setUserLocale(const QByteArray& icuLocaleId) {
    {
        QMutexLocker lock(&g_localeMutex);
        g_localeOverride = icuLocaleId;
    }
    g_localeGeneration.fetch_add(1, std::memory_order_release);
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

SearchText searchText(const QString& s) {
    return SearchText{primaryWeights(s, true)};
}

Containment::Containment(const QString& needle)
    : m_weights(primaryWeights(needle, false)) {}

bool Containment::in(const SearchText& haystack) const {
    const QList<quint32>& h = haystack.weights;
    const qsizetype m = m_weights.size();
    if (m == 0)
        return false;
    // A match begins and ends with whole characters: "a" is not found in "Æ" (a, e).
    for (qsizetype i = 0; i + m <= h.size(); ++i) {
        if (!(h[i] & kFirst) || !(h[i + m - 1] & kLast))
            continue;
        qsizetype k = 0;
        while (k < m && (h[i + k] & ~(kFirst | kLast)) == m_weights[k])
            ++k;
        if (k == m)
            return true;
    }
    return false;
}

bool Containment::in(const QString& haystack) const {
    return !m_weights.isEmpty() && in(searchText(haystack));
}

bool localizedStandardContains(const QString& haystack, const QString& needle) {
    return Containment(needle).in(haystack);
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
