#pragma once
// One stored property value (a typed value as laid out in a property section: type, padding,
// value, padding to 4 bytes) and its text form. The text forms are those of propertystore.h.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

class PropertyValue {
public:
    enum Type : quint16 {
        Empty = 0, Null = 1, I2 = 2, I4 = 3, R4 = 4, R8 = 5, Currency = 6, Date = 7, BStr = 8,
        Error = 10, Bool = 11, Variant = 12, Decimal = 14, I1 = 16, UI1 = 17, UI2 = 18, UI4 = 19,
        I8 = 20, UI8 = 21, Int = 22, UInt = 23, LpStr = 30, LpWStr = 31, FileTime = 64,
        Blob = 65, ClipboardData = 71, ClassId = 72, Vector = 0x1000,
    };

    // The type field of a stored value; 0xFFFF when too short to hold one.
    static quint16 type(const QByteArray &stored);
    // The text of a stored value; nothing for a value with no text form or a damaged one.
    // A vector of texts reads as its elements joined by vectorSeparator().
    static std::optional<QString> toText(const QByteArray &stored, int codePage);
    static QLatin1StringView vectorSeparator() { return QLatin1StringView("; "); }
    // The bytes a stored value takes, type field included, from `data` (`available` bytes);
    // Overrun when it runs past them, Unknown for a type whose layout is not known here.
    static constexpr qsizetype Overrun = -1;
    static constexpr qsizetype Unknown = -2;
    static qsizetype storedSize(const char *data, qsizetype available, int codePage);

    // A text value: a string of the section's code page when every character fits, otherwise
    // a UTF-16 string (VT_LPWSTR), so that no character is ever lost.
    static QByteArray fromText(const QString &text, int codePage, bool preferWide = false);
    // A value of the given type whose text form is exactly `text`; nothing when the text
    // is not that type's text form.
    static std::optional<QByteArray> fromTextAs(quint16 type, const QString &text);
    // A code-page string (VT_LPSTR or VT_BSTR, scalar or vector) re-encoded for code page 1200;
    // other values are returned unchanged; nothing when the value cannot be re-encoded.
    static std::optional<QByteArray> toUnicodeCodePage(const QByteArray &stored, int oldCodePage);
    static QByteArray codePageValue(int codePage); // the VT_I2 code-page property

    // Text forms shared with the callers.
    static QString fileTimeText(quint64 fileTime);
    static std::optional<quint64> parseFileTime(const QString &text);
    static QString realText(double value);
    static QString currencyText(qint64 tenThousandths);
};
