/*
 * Decodes the fixed fields at the end of a binary property list and the counts inside its objects,
 * refusing values that would send later reads out of bounds.
 */
#include "discovery/binary_plist_trailer.h"

namespace lanthorn::bplist {

std::optional<Trailer> trailer(QByteArrayView bytes) {
    if (bytes.size() < kShortest)
        return std::nullopt;
    const auto* t = reinterpret_cast<const uchar*>(bytes.data()) + bytes.size() - 32;
    Trailer r;
    r.offsetSize = t[6];
    r.refSize = t[7];
    r.count = bigEndian(t + 8, 8);
    r.top = bigEndian(t + 16, 8);
    const quint64 table = bigEndian(t + 24, 8);
    r.end = bytes.size() - 32;
    const auto end = static_cast<quint64>(r.end);
    // Dividing the space left avoids overflow in count * offsetSize, and table < end is tested
    // first so the subtraction cannot wrap.
    if (r.offsetSize < 1 || r.offsetSize > 8 || r.refSize < 1 || r.refSize > 8 || r.count == 0 ||
        r.top >= r.count || table < 8 || table >= end ||
        r.count > (end - table) / static_cast<quint64>(r.offsetSize))
        return std::nullopt;
    r.table = static_cast<qsizetype>(table);
    return r;
}

bool length(const uchar* d, qsizetype table, qsizetype& pos, quint64& n) {
    n = d[pos] & 0x0F;
    ++pos;
    if (n != 0x0F)
        return true;
    if (pos >= table || (d[pos] >> 4) != 0x1 || (d[pos] & 0x0F) > 3)
        return false;
    // Nibbles 0 to 3 give 1, 2, 4 or 8 bytes: 0x5F 0x11 0x01 0x00 yields n = 256 and moves pos by
    // 4 in all.
    const int size = 1 << (d[pos] & 0x0F);
    if (pos + 1 + size > table)
        return false;
    n = bigEndian(d + pos + 1, size);
    pos += 1 + size;
    return true;
}

} // namespace lanthorn::bplist
