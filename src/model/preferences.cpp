#include "model/preferences.h"

#include <algorithm>

namespace lanthorn::preferences {

bool isOn(const QVariant& stored) {
    switch (stored.typeId()) {
    case QMetaType::Bool:
        return stored.toBool();
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = stored.toString();
        return text == QStringLiteral("true") || text == QStringLiteral("1");
    }
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return stored.toLongLong() == 1;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return stored.toULongLong() == 1;
    case QMetaType::Double:
    case QMetaType::Float:
        return stored.toDouble() == 1.0;
    default:
        return false;
    }
}

QString storeFile(const QSettings& store) {
    return store.fileName();
}

namespace {

// The status of a store object keeps its first error for good, so each batch is written
// through an object of its own over the same file; in one process both share Qt's cache
// of that file. The platform's own preferences domain is only ever written through the
// object the application was given.
bool ownWriter(const QSettings& store) {
#if defined(Q_OS_MACOS)
    return store.format() != QSettings::NativeFormat && !store.fileName().isEmpty();
#else
    return !store.fileName().isEmpty();
#endif
}

} // namespace

Change::Change(QSettings& store)
    : m_store(&store) {
    if (ownWriter(store)) {
        m_own = std::make_unique<QSettings>(store.fileName(), store.format());
        m_store = m_own.get();
    } else {
        m_store->sync();
    }
    m_unparsed = m_store->status() == QSettings::FormatError;
}

Change::~Change() = default;

QVariant Change::value(const QString& key) const {
    return m_store->value(key);
}

void Change::remember(const QString& key) {
    const bool known = std::any_of(m_before.cbegin(), m_before.cend(),
                                   [&](const auto& b) { return b.first == key; });
    if (!known)
        m_before.append({key, m_store->contains(key) ? std::optional<QVariant>(m_store->value(key))
                                                     : std::nullopt});
}

void Change::set(const QString& key, const QVariant& value) {
    remember(key);
    m_store->setValue(key, value);
}

void Change::remove(const QString& key) {
    remember(key);
    m_store->remove(key);
}

bool Change::commit() {
    m_store->sync();
    bool ok = m_store->status() == QSettings::NoError;
    if (!ok && m_unparsed && m_store->status() == QSettings::FormatError && m_own) {
        // The file could not be parsed when this batch began; whether the batch replaced it
        // shows in a fresh reading of it.
        const QSettings check(m_own->fileName(), m_own->format());
        ok = check.status() == QSettings::NoError;
    }
    if (!ok) {
        for (const auto& [key, value] : m_before) {
            if (value)
                m_store->setValue(key, *value);
            else
                m_store->remove(key);
        }
    }
    m_before.clear();
    return ok;
}

} // namespace lanthorn::preferences
