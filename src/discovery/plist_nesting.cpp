#include "discovery/plist_nesting.h"

#include <QList>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace lanthorn {

namespace {

using Index = qsizetype;

// Big-endian unsigned integer of 1 to 8 bytes.
quint64 bigEndian(QByteArrayView b, Index at, int size) {
    quint64 v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | static_cast<uchar>(b[at + i]);
    return v;
}

class BinaryWalk {
public:
    explicit BinaryWalk(QByteArrayView b)
        : m_b(b) {}

    // False when the nesting exceeds limit or the table cannot be walked safely.
    bool within(int limit) {
        constexpr Index kTrailer = 32;
        if (m_b.size() < 8 + kTrailer)
            return true; // too short to hold a container; the library refuses it
        const Index t = m_b.size() - kTrailer;
        m_offsetSize = static_cast<uchar>(m_b[t + 6]);
        m_refSize = static_cast<uchar>(m_b[t + 7]);
        const quint64 count = bigEndian(m_b, t + 8, 8);
        const quint64 top = bigEndian(m_b, t + 16, 8);
        const quint64 table = bigEndian(m_b, t + 24, 8);
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8 || count == 0 ||
            top >= count || table < 8 || table > static_cast<quint64>(t) ||
            count > (static_cast<quint64>(t) - table) / static_cast<quint64>(m_offsetSize))
            return false;
        m_table = static_cast<Index>(table);
        m_end = t;
        m_count = static_cast<Index>(count);

        // Post-order walk with an explicit stack; each object is finished once, so shared
        // children cannot make the walk exponential, and a reference back up the stack is a cycle.
        std::vector<uchar> state(static_cast<size_t>(m_count), 0); // 0 new, 1 open, 2 done
        std::vector<int> height(static_cast<size_t>(m_count), 0);
        struct Frame {
            Index object;
            Index refs;       // position of the first child reference
            quint64 children; // number of child references
            quint64 next;
            int tallest;
        };
        QList<Frame> stack;
        // Opens a container on the stack, or finishes a scalar at once with height 0.
        const auto open = [&](Index object) -> bool {
            Frame f{object, 0, 0, 0, 0};
            bool container = false;
            if (!inspect(object, container, f.refs, f.children))
                return false;
            if (!container) {
                state[static_cast<size_t>(object)] = 2;
                return true;
            }
            state[static_cast<size_t>(object)] = 1;
            stack.append(f);
            return stack.size() <= limit;
        };
        if (!open(static_cast<Index>(top)))
            return false;
        while (!stack.isEmpty()) {
            Frame& f = stack.last();
            if (f.next == f.children) {
                const int h = f.tallest + 1;
                state[static_cast<size_t>(f.object)] = 2;
                height[static_cast<size_t>(f.object)] = h;
                stack.removeLast();
                if (!stack.isEmpty())
                    stack.last().tallest = std::max(stack.last().tallest, h);
                continue;
            }
            const quint64 child =
                bigEndian(m_b, f.refs + static_cast<Index>(f.next) * m_refSize, m_refSize);
            ++f.next;
            if (child >= static_cast<quint64>(m_count))
                return false;
            const auto c = static_cast<size_t>(child);
            if (state[c] == 1)
                return false;
            if (state[c] == 2) {
                f.tallest = std::max(f.tallest, height[c]);
                if (f.tallest >= limit)
                    return false;
                continue;
            }
            if (!open(static_cast<Index>(child)))
                return false;
        }
        return height[static_cast<size_t>(top)] <= limit;
    }

private:
    bool objectOffset(Index object, Index& at) const {
        const quint64 off = bigEndian(m_b, m_table + object * m_offsetSize, m_offsetSize);
        if (off < 8 || off >= static_cast<quint64>(m_table))
            return false;
        at = static_cast<Index>(off);
        return true;
    }

    // Whether the object is an array, set or dictionary, and where its child references are.
    bool inspect(Index object, bool& container, Index& refs, quint64& children) const {
        Index at = 0;
        if (!objectOffset(object, at))
            return false;
        const auto marker = static_cast<uchar>(m_b[at]);
        const int kind = marker >> 4;
        container = kind == 0xA || kind == 0xC || kind == 0xD;
        if (!container)
            return true;
        quint64 n = marker & 0x0F;
        Index pos = at + 1;
        if (n == 0x0F) {
            if (pos >= m_table || (static_cast<uchar>(m_b[pos]) >> 4) != 0x1)
                return false;
            const int size = 1 << (static_cast<uchar>(m_b[pos]) & 0x0F);
            if (size > 8 || pos + 1 + size > m_table)
                return false;
            n = bigEndian(m_b, pos + 1, size);
            pos += 1 + size;
        }
        if (kind == 0xD) {
            if (n > std::numeric_limits<quint64>::max() / 2)
                return false;
            n *= 2;
        }
        if (n > static_cast<quint64>(m_end - pos) / static_cast<quint64>(m_refSize))
            return false;
        refs = pos;
        children = n;
        return true;
    }

    QByteArrayView m_b;
    int m_offsetSize = 0;
    int m_refSize = 0;
    Index m_table = 0;
    Index m_end = 0;
    Index m_count = 0;
};

Index skipPast(QByteArrayView b, Index from, QByteArrayView end) {
    const Index at = b.sliced(from).indexOf(end);
    return at < 0 ? b.size() : from + at + end.size();
}

// Whether the element named at name is a level of nesting: every element except the <plist>
// wrapper and the scalar elements, which hold only text (unknown elements count, to be safe).
bool isLevel(QByteArrayView b, Index name) {
    Index end = name;
    while (end < b.size() && b[end] != '>' && b[end] != '/' && static_cast<uchar>(b[end]) > 0x20)
        ++end;
    const QByteArrayView tag = b.sliced(name, end - name);
    switch (tag.size()) {
    case 3:
        return tag != "key";
    case 4:
        return tag != "real" && tag != "date" && tag != "data" && tag != "true";
    case 5:
        return tag != "plist" && tag != "false";
    case 6:
        return tag != "string";
    case 7:
        return tag != "integer";
    default:
        return true;
    }
}

bool xmlWithin(QByteArrayView b, int limit) {
    int depth = 0;
    Index i = 0;
    while (i < b.size()) {
        const void* open = std::memchr(b.data() + i, '<', static_cast<size_t>(b.size() - i));
        if (!open)
            break;
        i = static_cast<const char*>(open) - b.data();
        const QByteArrayView rest = b.sliced(i);
        if (rest.startsWith("<!--")) {
            i = skipPast(b, i + 4, "-->");
        } else if (rest.startsWith("<![CDATA[")) {
            i = skipPast(b, i + 9, "]]>");
        } else if (rest.startsWith("<?")) {
            i = skipPast(b, i + 2, "?>");
        } else if (rest.startsWith("<!")) {
            i = skipPast(b, i + 2, ">");
        } else if (rest.startsWith("</")) {
            if (isLevel(b, i + 2))
                --depth;
            i = skipPast(b, i + 2, ">");
        } else {
            // An opening tag: quoted attribute values may hold '>' or "/>".
            Index j = i + 1;
            char quote = 0;
            bool closed = false;
            for (; j < b.size(); ++j) {
                const char c = b[j];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    closed = b[j - 1] == '/';
                    break;
                }
            }
            // Containers are counted, as in the binary form.
            if (!closed && isLevel(b, i + 1) && ++depth > limit)
                return false;
            i = j + 1;
        }
    }
    return true;
}

bool bracketsWithin(QByteArrayView b, int limit) {
    int depth = 0;
    char quote = 0;
    for (Index i = 0; i < b.size(); ++i) {
        const char c = b[i];
        if (quote) {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[' || c == '{' || c == '(') {
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}' || c == ')') {
            --depth;
        }
    }
    return true;
}

} // namespace

bool plistNestingWithin(QByteArrayView bytes, int limit) {
    if (bytes.startsWith("bplist"))
        return BinaryWalk(bytes).within(limit);
    Index first = 0;
    while (first < bytes.size() && static_cast<uchar>(bytes[first]) <= 0x20)
        ++first;
    // Skip a UTF-8 byte order mark before the first tag.
    if (bytes.sliced(first).startsWith("\xEF\xBB\xBF"))
        first += 3;
    if (first < bytes.size() && bytes[first] == '<')
        return xmlWithin(bytes, limit);
    return bracketsWithin(bytes, limit);
}

} // namespace lanthorn
