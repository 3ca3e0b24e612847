#include "discovery/binary_plist_walk.h"

#include "discovery/binary_plist_trailer.h"

#include <QList>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace lanthorn {

namespace {

using Index = qsizetype;

// Big-endian unsigned integer of 1 to 8 bytes.
quint64 bigEndian(QByteArrayView b, Index at, int size) {
    return bplist::bigEndian(reinterpret_cast<const uchar*>(b.data()) + at, size);
}

class BinaryWalk {
public:
    explicit BinaryWalk(QByteArrayView b)
        : m_b(b) {}

    // False when the nesting exceeds limit, the expanded tree exceeds nodes values or text bytes
    // of contents, or the table cannot be walked safely.
    bool within(int limit, qint64 nodes, qint64 text) {
        if (m_b.size() < bplist::kShortest)
            return true; // too short to hold a container; the library refuses it
        const auto trailer = bplist::trailer(m_b);
        if (!trailer)
            return false;
        m_offsetSize = trailer->offsetSize;
        m_refSize = trailer->refSize;
        m_table = trailer->table;
        m_end = trailer->end;
        m_count = static_cast<Index>(trailer->count);
        const quint64 top = trailer->top;

        // Post-order walk with an explicit stack; each object is finished once and its height and
        // expanded size are kept, so shared children cannot make the walk exponential, and a
        // reference back up the stack is a cycle.
        std::vector<uchar> state(static_cast<size_t>(m_count), 0); // 0 new, 1 open, 2 done
        std::vector<int> height(static_cast<size_t>(m_count), 0);
        std::vector<qint64> size(static_cast<size_t>(m_count), 1);
        std::vector<qint64> contents(static_cast<size_t>(m_count), 0);
        struct Frame {
            Index object;
            Index refs;       // position of the first child reference
            quint64 children; // number of child references
            quint64 next;
            int tallest;
            qint64 total; // values below and including this one, so far
            qint64 text;  // bytes of contents below this one, so far
        };
        QList<Frame> stack;
        // Opens a container on the stack, or finishes a scalar at once with height 0.
        const auto open = [&](Index object) -> bool {
            Frame f{object, 0, 0, 0, 0, 1, 0};
            bool container = false;
            qint64 bytes = 0;
            if (!inspect(object, container, f.refs, f.children, bytes))
                return false;
            if (!container) {
                state[static_cast<size_t>(object)] = 2;
                contents[static_cast<size_t>(object)] = bytes;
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
                const qint64 total = f.total;
                const qint64 bytes = f.text;
                state[static_cast<size_t>(f.object)] = 2;
                height[static_cast<size_t>(f.object)] = h;
                size[static_cast<size_t>(f.object)] = total;
                contents[static_cast<size_t>(f.object)] = bytes;
                stack.removeLast();
                if (!stack.isEmpty()) {
                    Frame& parent = stack.last();
                    parent.tallest = std::max(parent.tallest, h);
                    parent.total += total;
                    parent.text += bytes;
                    if (parent.total > nodes || parent.text > text)
                        return false;
                }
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
                f.total += size[c];
                f.text += contents[c];
                if (f.tallest >= limit || f.total > nodes || f.text > text)
                    return false;
                continue;
            }
            if (!open(static_cast<Index>(child)))
                return false;
            // A scalar is finished at once and leaves its parent on top.
            if (state[c] == 2) {
                Frame& parent = stack.last();
                parent.text += contents[c];
                if (++parent.total > nodes || parent.text > text)
                    return false;
            }
        }
        const auto root = static_cast<size_t>(top);
        return height[root] <= limit && size[root] <= nodes && contents[root] <= text;
    }

private:
    bool objectOffset(Index object, Index& at) const {
        const quint64 off = bigEndian(m_b, m_table + object * m_offsetSize, m_offsetSize);
        if (off < 8 || off >= static_cast<quint64>(m_table))
            return false;
        at = static_cast<Index>(off);
        return true;
    }

    // The length nibble of the marker at at, or the integer object after it for 15; pos is
    // left on the first byte of the contents.
    bool length(Index at, quint64& n, Index& pos) const {
        pos = at;
        return bplist::length(reinterpret_cast<const uchar*>(m_b.data()), m_table, pos, n);
    }

    // The bytes of data or string contents at at: as counted where the count is one this walk
    // reads and they fit before the table; otherwise all that the library could copy.
    qint64 contents(Index at, int kind) const {
        if (kind != 0x4 && kind != 0x5 && kind != 0x6)
            return 0;
        quint64 n = 0;
        Index pos = 0;
        const quint64 unit = kind == 0x6 ? 2 : 1;
        if (length(at, n, pos) && n <= static_cast<quint64>(m_table - pos) / unit)
            return static_cast<qint64>(n * unit);
        return m_table - at - 1;
    }

    // Whether the library's reading of a string object is exactly its text: it ends an ASCII
    // string at a zero byte (and stops the process on such a key), drops a lone surrogate and
    // ends a UTF-16 string at a zero unit. Other objects pass.
    bool exact(Index at, int kind) const {
        if (kind != 0x5 && kind != 0x6)
            return true;
        quint64 n = 0;
        Index pos = 0;
        const int unit = kind == 0x5 ? 1 : 2;
        if (!length(at, n, pos) || n > static_cast<quint64>(m_table - pos) / unit)
            return false;
        const auto units = static_cast<Index>(n);
        for (Index i = 0; i < units; ++i) {
            const quint64 u = bigEndian(m_b, pos + i * unit, unit);
            if (u == 0)
                return false;
            if (unit == 1 || u < 0xD800 || u > 0xDFFF)
                continue;
            // A lead surrogate takes the trail after it; anything else is lone.
            if (u > 0xDBFF || i + 1 == units)
                return false;
            const quint64 trail = bigEndian(m_b, pos + (i + 1) * unit, unit);
            if (trail < 0xDC00 || trail > 0xDFFF)
                return false;
            ++i;
        }
        return true;
    }

    // Whether the object is an array, set or dictionary, and where its child references are;
    // for any other object, the bytes of its contents the library copies at most.
    bool inspect(Index object, bool& container, Index& refs, quint64& children,
                 qint64& bytes) const {
        Index at = 0;
        if (!objectOffset(object, at))
            return false;
        const int kind = static_cast<uchar>(m_b[at]) >> 4;
        container = kind == 0xA || kind == 0xC || kind == 0xD;
        if (!container) {
            bytes = contents(at, kind);
            return exact(at, kind);
        }
        quint64 n = 0;
        Index pos = 0;
        if (!length(at, n, pos))
            return false;
        // A dictionary's keys are walked as its children, each use charged like a value's.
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

} // namespace

bool binaryPlistWithin(QByteArrayView bytes, int depth, qint64 nodes, qint64 text) {
    return BinaryWalk(bytes).within(depth, nodes, text);
}

} // namespace lanthorn
