#pragma once

#include <QByteArrayView>

#include <optional>

/// The parts of the binary property-list format that every reader of it reads the same way:
/// the trailer at the end of the file and the length of an object's contents.
namespace lanthorn::bplist {

/// Big-endian unsigned integer of 1 to 8 bytes.
[[nodiscard]] inline quint64 bigEndian(const uchar* p, int size) {
    quint64 v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | p[i];
    return v;
}

/// The trailer: the sizes of offsets and references, the objects, the top one and where the
/// offset table starts.
struct Trailer {
    int offsetSize = 0;
    int refSize = 0;
    quint64 count = 0;
    quint64 top = 0;
    qsizetype table = 0; ///< where the offset table starts; objects lie before it
    qsizetype end = 0;   ///< where the trailer starts; the offset table lies before it
};

/// The bytes a file must have at least: the "bplist00" header and the 32-byte trailer.
inline constexpr qsizetype kShortest = 8 + 32;

/// The trailer of bytes (at least kShortest of them), checked: sizes of 1 to 8, a top object
/// among at least one, and an offset table after the header that fits before the trailer.
[[nodiscard]] std::optional<Trailer> trailer(QByteArrayView bytes);

/// The count in the marker at pos (its low nibble, or for 15 the integer object after it),
/// with pos left on the first byte of the contents; false when that integer is not one or
/// does not end before table.
[[nodiscard]] bool length(const uchar* d, qsizetype table, qsizetype& pos, quint64& n);

} // namespace lanthorn::bplist
