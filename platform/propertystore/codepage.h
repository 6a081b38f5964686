#pragma once
// Text in a property section's code page. 1252, 1200 (UTF-16LE) and 65001 have fast paths;
// other code pages go through Qt's ICU converters.
#include <QByteArray>
#include <QString>
#include <optional>

class CodePage {
public:
    static constexpr int Unicode = 1200;
    static constexpr int Utf8 = 65001;
    static constexpr int Western = 1252;

    // Decodes bytes (no terminator) of the given code page; unknown code pages decode as Latin-1.
    static QString decode(const char *data, qsizetype size, int codePage);
    // Encodes text, or nothing when a character would be lost.
    static std::optional<QByteArray> encode(const QString &text, int codePage);
    static QString decodeUtf16(const char *data, qsizetype size);
    static QByteArray encodeUtf16(const QString &text);
    // True when the code page can be decoded and encoded here.
    static bool isKnown(int codePage);
};
