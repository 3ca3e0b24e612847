#include "discovery/binary_plist.h"

#include "discovery/binary_plist_trailer.h"

#include "text/unicode.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace lanthorn {

namespace {

using Kind = PlistValue::Kind;
using Index = qsizetype;

using bplist::bigEndian;

bool isLead(quint16 u) {
    return u >= 0xD800 && u <= 0xDBFF;
}

bool isTrail(quint16 u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// A string object's reading: declined, or its text (nothing when not well-formed UTF-8).
struct Text {
    bool read = false;
    std::optional<QString> text;
    quint64 bytes = 0; // of contents, charged at every use
};

class PlainReader {
public:
    PlainReader(QByteArrayView bytes, PropertyList::Values& values, int depth, qint64 nodes,
                qint64 text)
        : m_d(reinterpret_cast<const uchar*>(bytes.data()))
        , m_size(bytes.size())
        , m_values(values)
        , m_depth(depth)
        , m_nodes(nodes)
        , m_textLimit(text) {}

    std::optional<const PlistValue*> read() {
        if (m_size < bplist::kShortest ||
            static_cast<quint64>(m_size) > std::numeric_limits<uint32_t>::max() ||
            std::memcmp(m_d, "bplist00", 8) != 0)
            return std::nullopt;
        const auto trailer =
            bplist::trailer(QByteArrayView(reinterpret_cast<const char*>(m_d), m_size));
        if (!trailer)
            return std::nullopt;
        m_offsetSize = trailer->offsetSize;
        m_refSize = trailer->refSize;
        m_table = trailer->table;
        m_count = trailer->count;
        const PlistValue* root = tree(trailer->top);
        if (!root)
            return std::nullopt;
        return root;
    }

private:
    // Where the marker of object index stands; false when it is outside the objects.
    bool locate(quint64 index, Index& pos) const {
        if (index >= m_count)
            return false;
        const quint64 offset =
            bigEndian(m_d + m_table + static_cast<Index>(index) * m_offsetSize, m_offsetSize);
        if (offset < 8 || offset >= static_cast<quint64>(m_table))
            return false;
        pos = static_cast<Index>(offset);
        return true;
    }

    // The count in the marker at pos, or in the integer object after it; pos is left on the
    // contents, which must hold n units of unit bytes before the offset table.
    bool length(Index& pos, quint64& n, quint64 unit) const {
        return bplist::length(m_d, m_table, pos, n) &&
               n <= static_cast<quint64>(m_table - pos) / unit;
    }

    bool fits(Index pos, Index size) const { return size <= m_table - pos; }

    bool counted() { return ++m_seen <= m_nodes; }

    // Contents are counted at every use, as the library copies them at every use.
    bool spent(quint64 bytes) {
        m_text += static_cast<qint64>(bytes);
        return m_text <= m_textLimit;
    }

    // The string object at pos (an ASCII or UTF-16 marker), decoded once however often it is
    // used, and charged at every use.
    Text string(Index pos) {
        if (const auto known = m_strings.constFind(pos); known != m_strings.cend())
            return spent(known->bytes) ? *known : Text{};
        Text t = decode(pos);
        m_strings.insert(pos, t);
        return spent(t.bytes) ? t : Text{};
    }

    Text decode(Index pos) const {
        const bool wide = (m_d[pos] >> 4) == 0x6;
        quint64 n = 0;
        if (!length(pos, n, wide ? 2 : 1))
            return {};
        const auto units = static_cast<Index>(n);
        const char* chars = reinterpret_cast<const char*>(m_d + pos);
        Text t;
        t.bytes = wide ? 2 * n : n;
        bool ok = false;
        if (!wide) {
            // The library ends a string at its first zero byte; such strings are left to it.
            bool ascii = true;
            for (Index i = 0; i < units; ++i) {
                if (m_d[pos + i] == 0)
                    return {};
                ascii = ascii && m_d[pos + i] < 0x80;
            }
            t.read = true;
            if (ascii && units > 0) {
                t.text = QString::fromLatin1(chars, units);
            } else {
                QString s = text::decodeUtf8(chars, units, &ok);
                if (ok)
                    t.text = std::move(s);
            }
            return t;
        }
        // The library turns UTF-16 into UTF-8 and reads none of length zero; a zero or a lone
        // surrogate is left to it too. What remains is well-formed, so its text is the units.
        if (units == 0)
            return t;
        const auto unit = [&](Index i) {
            return static_cast<char16_t>(bigEndian(m_d + pos + 2 * i, 2));
        };
        QString s(units, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(s.data());
        for (Index i = 0; i < units; ++i) {
            const char16_t u = unit(i);
            if (u == 0 || isTrail(u))
                return {};
            out[i] = u;
            if (isLead(u)) {
                if (i + 1 == units || !isTrail(unit(i + 1)))
                    return {};
                ++i;
                out[i] = unit(i);
            }
        }
        t.read = true;
        t.text = std::move(s);
        return t;
    }

    // A dictionary key: a string object with well-formed text.
    std::optional<QString> key(quint64 index) {
        Index pos = 0;
        if (!locate(index, pos) || !counted())
            return std::nullopt;
        const int kind = m_d[pos] >> 4;
        if (kind != 0x5 && kind != 0x6)
            return std::nullopt;
        return string(pos).text;
    }

    // A container being filled: its value, where its references stand and the next to read.
    struct Open {
        PlistValue* value;
        Index refs;
        quint64 count; // elements, or members of a dictionary
        quint64 next = 0;
    };

    // The whole tree under index, depth first with a stack of its own: a file nested as deep as
    // it may be costs the thread's stack nothing.
    const PlistValue* tree(quint64 index) {
        std::vector<Open> open;
        const PlistValue* root = object(index, open);
        while (root && !open.empty()) {
            Open& top = open.back();
            if (top.next == top.count) {
                open.pop_back();
                continue;
            }
            PlistValue* parent = top.value;
            const quint64 i = top.next++;
            if (parent->kind == Kind::array) {
                const PlistValue* child = object(ref(top.refs, i), open);
                if (!child)
                    return nullptr;
                parent->elements.push_back(child);
                continue;
            }
            auto name = key(ref(top.refs, i));
            if (!name)
                return nullptr;
            const PlistValue* child = object(ref(top.refs, top.count + i), open);
            if (!child)
                return nullptr;
            // A key written twice keeps its last value, as the library's copy does.
            parent->members.insert(std::move(*name), child);
        }
        return root;
    }

    // The value of the object at index; a container is returned empty and left on open to be
    // filled, as deep as open already is.
    const PlistValue* object(quint64 index, std::vector<Open>& open) {
        Index pos = 0;
        if (!locate(index, pos) || !counted())
            return nullptr;
        const int kind = m_d[pos] >> 4;
        const int nibble = m_d[pos] & 0x0F;
        switch (kind) {
        case 0x0: {
            if (nibble != 0x8 && nibble != 0x9)
                return nullptr;
            PlistValue& v = m_values.emplace_back();
            v.kind = Kind::boolean;
            v.truth = nibble == 0x9;
            return &v;
        }
        case 0x1: {
            // Sixteen-byte integers are left to the library, whose versions read them apart.
            const int size = 1 << nibble;
            if (nibble > 3 || !fits(pos + 1, size))
                return nullptr;
            PlistValue& v = m_values.emplace_back();
            v.kind = Kind::integer;
            v.integer = static_cast<qint64>(bigEndian(m_d + pos + 1, size));
            return &v;
        }
        case 0x2: {
            if ((nibble != 2 && nibble != 3) || !fits(pos + 1, 1 << nibble))
                return nullptr;
            PlistValue& v = m_values.emplace_back();
            v.kind = Kind::real;
            if (nibble == 2) {
                const auto bits = static_cast<quint32>(bigEndian(m_d + pos + 1, 4));
                float f = 0;
                std::memcpy(&f, &bits, sizeof f);
                v.real = f;
            } else {
                const quint64 bits = bigEndian(m_d + pos + 1, 8);
                std::memcpy(&v.real, &bits, sizeof v.real);
            }
            return &v;
        }
        case 0x3: {
            if (nibble != 3 || !fits(pos + 1, 8))
                return nullptr;
            PlistValue& v = m_values.emplace_back();
            v.kind = Kind::date;
            return &v;
        }
        case 0x4: {
            quint64 n = 0;
            if (!length(pos, n, 1) || !spent(n))
                return nullptr;
            PlistValue& v = m_values.emplace_back();
            v.kind = Kind::data;
            return &v;
        }
        case 0x5:
        case 0x6: {
            Text t = string(pos);
            if (!t.read)
                return nullptr;
            PlistValue& v = m_values.emplace_back();
            v.kind = Kind::string;
            v.text = std::move(t.text);
            return &v;
        }
        case 0xA:
        case 0xD: {
            const bool dictionary = kind == 0xD;
            quint64 n = 0;
            if (open.size() >= static_cast<size_t>(m_depth) ||
                !length(pos, n, (dictionary ? 2 : 1) * static_cast<quint64>(m_refSize)))
                return nullptr;
            PlistValue& v = m_values.emplace_back();
            const auto room = static_cast<qsizetype>(std::min<quint64>(n, m_nodes));
            if (dictionary) {
                v.kind = Kind::dictionary;
                v.members.reserve(room);
            } else {
                v.kind = Kind::array;
                v.elements.reserve(static_cast<size_t>(room));
            }
            open.push_back({&v, pos, n});
            return &v;
        }
        default:
            // Sets, null, fill, UIDs and unknown markers are the library's to read or refuse.
            return nullptr;
        }
    }

    quint64 ref(Index pos, quint64 i) const {
        return bigEndian(m_d + pos + static_cast<Index>(i) * m_refSize, m_refSize);
    }

    const uchar* m_d;
    Index m_size;
    PropertyList::Values& m_values;
    int m_depth;
    qint64 m_nodes;
    qint64 m_textLimit;
    int m_offsetSize = 0;
    int m_refSize = 0;
    Index m_table = 0;
    quint64 m_count = 0;
    qint64 m_seen = 0;
    qint64 m_text = 0;
    QHash<Index, Text> m_strings;
};

} // namespace

std::optional<const PlistValue*> readBinaryPlistPlain(QByteArrayView bytes,
                                                      PropertyList::Values& values, int depth,
                                                      qint64 nodes, qint64 text) {
    return PlainReader(bytes, values, depth, nodes, text).read();
}

const PlistValue* readBinaryPlist(QByteArrayView bytes, PropertyList::Values& values) {
    if (const auto plain = readBinaryPlistPlain(bytes, values))
        return *plain;
    values.clear();
    return readBinaryPlistLibrary(bytes, values);
}

} // namespace lanthorn
