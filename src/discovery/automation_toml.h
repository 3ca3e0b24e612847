#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

namespace lanthorn {

/// Key text to value text of the keys an automation file is read for.
using FieldMap = QHash<QString, QString>;

/// The strict, single-pass reader of the TOML subset that automation files are written in.
/// Only the known keys are turned into text; every other value is checked and skipped.
class AutomationToml {
public:
    static constexpr qsizetype kLongestKey = 64;
    static constexpr qsizetype kMostKeys = 255;
    static constexpr qsizetype kLongestValue = 4096;
    static constexpr int kDeepestNesting = 16;

    /// The eight keys the application uses.
    [[nodiscard]] static const QSet<QString>& keys();

    /// The field map of one file's bytes, or nothing when the file is refused: readPlain where
    /// it answers, else readFully.
    [[nodiscard]] static std::optional<FieldMap> parse(QByteArrayView bytes);

    /// The reading of every form the reader accepts.
    [[nodiscard]] static std::optional<FieldMap> readFully(QByteArrayView bytes);

    /// A quicker reading of the forms files are written in (one-line strings, plain bare
    /// values, a one-path list): the field map readFully gives, or nothing where the bytes hold
    /// anything else or would be refused, which readFully then decides.
    [[nodiscard]] static std::optional<FieldMap> readPlain(QByteArrayView bytes);

    /// The text of one value's bytes as written (single- or double-quoted string), or nothing.
    [[nodiscard]] static std::optional<QString> scalar(QByteArrayView value);

    explicit AutomationToml(QByteArrayView bytes, qsizetype position = 0)
        : m_bytes(bytes)
        , m_position(position) {}

    /// With the position on an opening quote, moves it just past the matching closing
    /// quote; false (the position then means nothing) when the string is malformed or unterminated.
    [[nodiscard]] bool skipString();

    [[nodiscard]] qsizetype position() const { return m_position; }

private:
    [[nodiscard]] std::optional<FieldMap> run();
    [[nodiscard]] bool skipBracketed();
    [[nodiscard]] bool skipBare();
    void skipBlanks();
    void skipComment();
    [[nodiscard]] bool atEnd() const { return m_position >= m_bytes.size(); }
    [[nodiscard]] char peek() const { return m_bytes[m_position]; }

    QByteArrayView m_bytes;
    qsizetype m_position = 0;
};

} // namespace lanthorn
