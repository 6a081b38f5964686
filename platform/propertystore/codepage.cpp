/*
 * Converts between QString and the bytes of a code page. Windows-1252, UTF-16LE and UTF-8 are
 * converted here directly. Other code page numbers are mapped to a converter name and handed to
 * Qt's QStringDecoder and QStringEncoder. decode never fails: unknown code pages decode as
 * Latin-1, and so does ASCII-only input of a single-byte code page. encode returns nothing
 * whenever its bytes would not decode back to exactly the same text.
 */
#include "codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>

namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five unassigned bytes (decoded as the C1 controls).
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Each byte becomes one character. Bytes outside 0x80..0x9F keep their value. Within that range a
// byte takes its table entry, for example byte 0x85 takes kCp1252High[5], and a byte whose entry
// is 0 keeps its own value.
QString decode1252(const char *data, qsizetype size)
{
    QString out(size, Qt::Uninitialized);
    QChar *dst = out.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        char16_t c = b;
        if (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0)
            c = kCp1252High[b - 0x80];
        dst[i] = QChar(c);
    }
    return out;
}

// This is the inverse of decode1252. Characters that decode1252 yields unchanged, including the
// five whose entry is 0, go out as their own byte. Others are searched for in the table, and the
// byte is 0x80 plus the index found. Any character in neither set, surrogates included, gives
// nullopt.
std::optional<QByteArray> encode1252(const QString &text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF) || (c >= 0x80 && c <= 0x9F && kCp1252High[c - 0x80] == 0)) {
            out[i] = static_cast<char>(c);
            continue;
        }
        int found = -1;
        for (int k = 0; k < 32; ++k) {
            if (kCp1252High[k] == c) {
                found = k;
                break;
            }
        }
        if (found < 0)
            return std::nullopt;
        out[i] = static_cast<char>(0x80 + found);
    }
    return out;
}

QByteArray icuName(int codePage)
{
    switch (codePage) {
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 10000: return "macintosh";
    case 20127: return "US-ASCII";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 1201: return "UTF-16BE";
    default: break;
    }
    if (codePage == 874 || (codePage >= 1250 && codePage <= 1258))
        return "windows-" + QByteArray::number(codePage);
    if (codePage >= 28591 && codePage <= 28605)
        return "ISO-8859-" + QByteArray::number(codePage - 28590);
    return "cp" + QByteArray::number(codePage);
}

} // namespace

QString CodePage::decodeUtf16(const char *data, qsizetype size)
{
    // An odd last byte is dropped, so 5 bytes give 2 characters. The low byte comes first: 0x41
    // 0x00 gives U+0041.
    const qsizetype n = size / 2;
    QString out(n, Qt::Uninitialized);
    QChar *dst = out.data();
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    for (qsizetype i = 0; i < n; ++i)
        dst[i] = QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8)));
    return out;
}

QByteArray CodePage::encodeUtf16(const QString &text)
{
    // Two bytes per UTF-16 unit, low byte first. A surrogate pair goes out as two units.
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        out[2 * i] = static_cast<char>(c & 0xFF);
        out[2 * i + 1] = static_cast<char>(c >> 8);
    }
    return out;
}

bool CodePage::isKnown(int codePage)
{
    if (codePage == Western || codePage == Unicode || codePage == Utf8)
        return true;
    // A code page other than the three direct ones is known only when Qt can build a decoder for
    // its name.
    return QStringDecoder(icuName(codePage).constData()).isValid();
}

QString CodePage::decode(const char *data, qsizetype size, int codePage)
{
    bool ascii = true;
    for (qsizetype i = 0; i < size && ascii; ++i)
        ascii = static_cast<unsigned char>(data[i]) < 0x80;
    // UTF-16 bytes come in pairs, so they must never take the Latin-1 shortcut below; 1201 is kept
    // out of it for the same reason.
    if (codePage == Unicode)
        return decodeUtf16(data, size);
    // Bytes below 0x80 read as Latin-1 give the same characters as ASCII.
    if (ascii && codePage != 1201)
        return QString::fromLatin1(data, size);
    if (codePage == Western)
        return decode1252(data, size);
    if (codePage == Utf8)
        return QString::fromUtf8(data, size);
    QStringDecoder decoder(icuName(codePage).constData());
    // An unknown code page decodes as Latin-1, one character per byte, rather than failing.
    if (!decoder.isValid())
        return QString::fromLatin1(data, size);
    return decoder.decode(QByteArrayView(data, size));
}

std::optional<QByteArray> CodePage::encode(const QString &text, int codePage)
{
    if (codePage == Unicode)
        return encodeUtf16(text);
    if (codePage == Western)
        return encode1252(text);
    if (codePage == Utf8) {
        QByteArray out = text.toUtf8();
        // toUtf8 replaces an unpaired surrogate, so a round trip that differs shows that a
        // character would be lost.
        if (QString::fromUtf8(out) != text) // lone surrogates
            return std::nullopt;
        return out;
    }
    QStringEncoder encoder(icuName(codePage).constData());
    if (!encoder.isValid())
        return std::nullopt;
    QByteArray out = encoder.encode(text);
    // Besides the converter's error flag, the bytes must decode back to the same text through
    // decode, so any substituted character is rejected.
    if (encoder.hasError() || decode(out.constData(), out.size(), codePage) != text)
        return std::nullopt;
    return out;
}
