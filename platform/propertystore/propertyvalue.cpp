/*
 * Reads and writes single property values in their stored little-endian form: a 2-byte type, 2
 * bytes of padding, then the value. storedSize walks a value's layout through valueSize and
 * vectorElements without decoding it, and gives Overrun or Unknown instead of a length when the
 * bytes run out or the layout is not handled here. toText turns a value into the text forms of
 * propertystore.h. fromText and fromTextAs build values back, and fromTextAs takes only text that
 * its own formatter prints again. Dates pass through FILETIME ticks and a proleptic Gregorian day
 * count computed here.
 */
#include "propertyvalue.h"

#include "codepage.h"

#include <QLocale>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// FILETIME counts 100-nanosecond ticks, so one second is ten million of them.
constexpr quint64 kTicksPerSecond = 10000000ULL;
constexpr qint64 kSecondsFrom1601To1970 = 11644473600LL;
constexpr quint64 kMaxTextFileTime = 0x7FFFFFFFFFFFFFFFULL; // keeps arithmetic in range

// Unaligned little-endian reads; each caller first checks that the bytes are there.
quint16 u16(const char *p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char *p) { return qFromLittleEndian<quint32>(p); }
quint64 u64(const char *p) { return qFromLittleEndian<quint64>(p); }

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
void put64(QByteArray &out, quint64 v)
{
    char b[8];
    qToLittleEndian(v, b);
    out.append(b, 8);
}
// Pads to a multiple of 4 counted from the start of out, which in every caller here is the start
// of the value itself.
void pad4(QByteArray &out)
{
    while (out.size() % 4)
        out.append('\0');
}
// The 4-byte head of every stored value: the type, then two zero bytes of padding.
QByteArray header(quint16 type)
{
    QByteArray out;
    put16(out, type);
    put16(out, 0);
    return out;
}

// Days since 1970 to a civil date (proleptic Gregorian).
void civilFromDays(qint64 z, qint64 &y, unsigned &m, unsigned &d)
{
    // Counts in 400-year eras of 146097 days, with years that start in March so that the leap day
    // ends a year; era is floored so negative day counts fall in the earlier era. Example: 0 gives
    // era 4, doe 135080, yoe 369, doy 306 and mp 10, so day 1 of month 1 in year 1969, moved to
    // 1970 by the January step below.
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<qint64>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2)
        ++y;
}
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // The inverse of civilFromDays: January and February count in the previous March-based year.
    // Example: 1970-01-01 gives y 1969, doy 306 and doe 135080, so 4 * 146097 + 135080 - 719468 =
    // 0.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

// VT_DATE: days since 1899-12-30, the fraction being the time of day, as a FILETIME.
std::optional<quint64> oleDateToFileTime(double days)
{
    if (!std::isfinite(days))
        return std::nullopt;
    // Example: -1.25 splits into whole -1 and fraction 0.25, which is one day before the epoch
    // plus six hours.
    double whole = std::trunc(days);
    double frac = std::fabs(days - whole); // negative dates count the time forward
    // Adding 109205 days moves the count from 1899-12-30 to the FILETIME start, so 1.0 gives
    // 109206 * 86400 * 10^7 ticks.
    const double ticks = ((whole + 109205.0) * 86400.0 + frac * 86400.0) * double(kTicksPerSecond);
    // Refusing negative results and anything near 2^63 keeps llround within long long and the
    // scaled product within quint64.
    if (ticks < 0 || ticks >= 9.2e18)
        return std::nullopt;
    // Rounded to the millisecond: the double holds no more.
    const quint64 t = static_cast<quint64>(std::llround(ticks / 10000.0)) * 10000ULL;
    return t;
}
std::optional<double> fileTimeToOleDate(quint64 ft)
{
    if (ft % 10000ULL) // VT_DATE keeps milliseconds at best
        return std::nullopt;
    // The inverse of oleDateToFileTime. A FILETIME of exactly 109205 days of ticks gives 0.0.
    const double days = double(ft) / double(kTicksPerSecond) / 86400.0 - 109205.0;
    if (days < 0)
        return std::nullopt; // negative OLE dates are odd; keep them out
    return days;
}

// A code-page string is a 4-byte byte count followed by the bytes, and its text ends at the first
// NUL inside that count. For code page 1200 the count is rounded down to whole UTF-16 units and
// the end is the first aligned 00 00 pair. Example: count 6 over 'a',0,'b',0,0,0 gives "ab".
std::optional<QString> codePageString(const char *p, qsizetype avail, int codePage)
{
    if (avail < 4)
        return std::nullopt;
    const quint32 size = u32(p);
    // Done in 64 bits, and avail is at least 4 here, so a huge count cannot wrap past the check.
    if (size > static_cast<quint64>(avail - 4))
        return std::nullopt;
    const char *s = p + 4;
    qsizetype n = size;
    if (codePage == CodePage::Unicode) {
        n &= ~qsizetype(1);
        for (qsizetype i = 0; i + 1 < n; i += 2) {
            if (s[i] == 0 && s[i + 1] == 0) {
                n = i;
                break;
            }
        }
        return CodePage::decodeUtf16(s, n);
    }
    const void *nul = std::memchr(s, 0, n);
    if (nul)
        n = static_cast<const char *>(nul) - s;
    return CodePage::decode(s, n, codePage);
}

// VT_LPWSTR counts UTF-16 units, not bytes, so the bound is half the bytes left: a count of 3
// needs 6 bytes after the length.
std::optional<QString> unicodeString(const char *p, qsizetype avail)
{
    if (avail < 4)
        return std::nullopt;
    const quint32 length = u32(p);
    if (length > static_cast<quint64>(avail - 4) / 2)
        return std::nullopt;
    qsizetype n = length;
    const char *s = p + 4;
    for (qsizetype i = 0; i < n; ++i) {
        if (s[2 * i] == 0 && s[2 * i + 1] == 0) {
            n = i;
            break;
        }
    }
    return CodePage::decodeUtf16(s, n * 2);
}

// The stored count includes the terminator. "abc" in a single-byte page stores 4, then "abc" and
// one NUL: 8 bytes, which needs no padding.
QByteArray codePageStringBytes(const QByteArray &encoded, int codePage)
{
    QByteArray out;
    const int terminator = codePage == CodePage::Unicode ? 2 : 1;
    put32(out, static_cast<quint32>(encoded.size() + terminator));
    out.append(encoded);
    out.append(terminator, '\0');
    pad4(out);
    return out;
}

// The count is text.size(), the QString's UTF-16 units, plus one for the terminator. "ab" stores
// 3, four text bytes and two zero bytes, then padding to 12.
QByteArray unicodeStringBytes(const QString &text)
{
    QByteArray out;
    put32(out, static_cast<quint32>(text.size() + 1));
    out.append(CodePage::encodeUtf16(text));
    out.append(2, '\0');
    pad4(out);
    return out;
}

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8.
qsizetype padded4(qsizetype n) { return (n + 3) & ~qsizetype(3); }

// The bytes one value of type `t` (no type field) takes at `p`; in a vector, elements that are
// strings or blobs are padded to 4 bytes as the format lays them out.
qsizetype valueSize(quint16 t, const char *p, qsizetype avail, int codePage, bool inVector)
{
    auto fixed = [&](qsizetype n) { return n <= avail ? n : PropertyValue::Overrun; };
    switch (t) {
    case PropertyValue::Empty:
    // Empty and Null take no bytes on their own; inside a vector they are reported Unknown, and so
    // is Decimal.
    case PropertyValue::Null: return inVector ? PropertyValue::Unknown : 0;
    case PropertyValue::I1:
    case PropertyValue::UI1: return fixed(1);
    case PropertyValue::I2:
    case PropertyValue::UI2:
    case PropertyValue::Bool: return fixed(2);
    case PropertyValue::I4:
    case PropertyValue::UI4:
    case PropertyValue::Int:
    case PropertyValue::UInt:
    case PropertyValue::R4:
    case PropertyValue::Error: return fixed(4);
    case PropertyValue::I8:
    case PropertyValue::UI8:
    case PropertyValue::R8:
    case PropertyValue::Currency:
    case PropertyValue::Date:
    case PropertyValue::FileTime: return fixed(8);
    case PropertyValue::Decimal: return inVector ? PropertyValue::Unknown : fixed(12);
    case PropertyValue::ClassId: return fixed(16);
    case PropertyValue::LpStr:
    case PropertyValue::BStr:
    case PropertyValue::Blob:
    case PropertyValue::ClipboardData:
    // Each of these types starts with a 4-byte byte count.
    case 66: case 67: case 68: case 69: case 70: { // stream and storage names
        if (avail < 4)
            return PropertyValue::Overrun;
        const quint64 n = 4 + quint64(u32(p));
        if (n > quint64(avail))
            return PropertyValue::Overrun;
        // Inside a vector, code-page strings of a single-byte page are packed back to back, while
        // the other counted types and strings in code page 1200 are padded. The padding is cut at
        // avail, so a last element that lacks its padding is not an Overrun. Example: count 5
        // gives 9, or 12 when padded.
        const bool pad = inVector && (t != PropertyValue::LpStr || codePage == CodePage::Unicode);
        return pad ? std::min(padded4(qsizetype(n)), avail) : qsizetype(n);
    }
    case PropertyValue::LpWStr: {
        if (avail < 4)
            return PropertyValue::Overrun;
        // The count is in UTF-16 units: 3 gives 4 + 6 = 10 bytes, or 12 inside a vector.
        const quint64 n = 4 + 2 * quint64(u32(p));
        if (n > quint64(avail))
            return PropertyValue::Overrun;
        return inVector ? std::min(padded4(qsizetype(n)), avail) : qsizetype(n);
    }
    default: return PropertyValue::Unknown;
    }
}

// The elements of a vector: each element's bytes (a variant's with its type field) and type.
struct Element {
    quint16 type;
    const char *data;
    qsizetype size;
};
// Splits a vector that follows its type field: a 4-byte element count, then the elements. consumed
// receives the byte total, or the Overrun or Unknown code that stopped the walk. Variant elements
// carry their own 4-byte type head.
std::optional<std::vector<Element>> vectorElements(quint16 t, const char *p, qsizetype avail, int codePage,
                                                   qsizetype *consumed)
{
    if (avail < 4) {
        *consumed = PropertyValue::Overrun;
        return std::nullopt;
    }
    const quint32 count = u32(p);
    const quint16 element = t & 0x0FFF;
    qsizetype at = 4;
    std::vector<Element> out;
    // Every element takes a byte at least: a count beyond the bytes left cannot fit.
    if (count > quint64(avail - at)) {
        *consumed = PropertyValue::Overrun;
        return std::nullopt;
    }
    // The check above bounds count by the bytes left, so a damaged count cannot make this reserve
    // huge.
    out.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        quint16 type = element;
        qsizetype head = 0;
        if (element == PropertyValue::Variant) {
            if (avail - at < 4) {
                *consumed = PropertyValue::Overrun;
                return std::nullopt;
            }
            type = u16(p + at);
            head = 4;
            // A variant element whose type has flag bits set, such as a nested vector, is Unknown.
            if (type & 0xF000) {
                *consumed = PropertyValue::Unknown;
                return std::nullopt;
            }
        }
        // Fixed-size elements are not padded: a vector of three VT_I2 takes 4 + 6 bytes.
        qsizetype n = valueSize(type, p + at + head, avail - at - head, codePage, true);
        if (n < 0) {
            *consumed = n;
            return std::nullopt;
        }
        if (element == PropertyValue::Variant)
            n = std::min(padded4(n), avail - at - head); // a variant's value is padded to 4 bytes
        out.push_back({type, p + at + head, n});
        at += head + n;
    }
    *consumed = at;
    return out;
}

} // namespace

// Types with bits above the vector flag are Unknown. The size adds the 4-byte head back but not a
// scalar's trailing padding: a VT_I2 gives 6, and a code-page string of count 5 gives 13.
qsizetype PropertyValue::storedSize(const char *data, qsizetype available, int codePage)
{
    if (available < 4)
        return Overrun;
    const quint16 t = u16(data);
    qsizetype n;
    if (t & Vector) {
        if (t & 0xE000)
            return Unknown;
        // Only consumed is wanted here; the element list is dropped.
        vectorElements(t, data + 4, available - 4, codePage, &n);
    } else {
        if (t & 0xF000)
            return Unknown;
        n = valueSize(t, data + 4, available - 4, codePage, false);
    }
    return n < 0 ? n : 4 + n;
}

// Splits the ticks into whole seconds and a 7-digit fraction, then moves to Unix seconds and
// floors to days, so that times before 1970 still get a time of day from 0 to 86399. Example: 0
// ticks gives -11644473600 seconds, which is exactly -134774 days, so 1601-01-01T00:00:00Z.
QString PropertyValue::fileTimeText(quint64 fileTime)
{
    fileTime = std::min(fileTime, kMaxTextFileTime);
    const quint64 secs = fileTime / kTicksPerSecond;
    const quint64 frac = fileTime % kTicksPerSecond;
    const qint64 unixSecs = static_cast<qint64>(secs) - kSecondsFrom1601To1970;
    qint64 days = unixSecs / 86400;
    qint64 rem = unixSecs % 86400;
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    qint64 y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02d", static_cast<long long>(y), m, d,
                          int(rem / 3600), int(rem / 60 % 60), int(rem % 60));
    // Prints the fraction as seven digits and drops trailing zeros: 2500000 ticks gives ".25". A
    // nonzero fraction has a nonzero digit, so the loop stops before the dot.
    if (frac) {
        char f[16];
        std::snprintf(f, sizeof f, ".%07llu", static_cast<unsigned long long>(frac));
        int len = 8;
        while (f[len - 1] == '0')
            --len;
        f[len] = 0;
        n += std::snprintf(buf + n, sizeof buf - n, "%s", f);
    }
    buf[n++] = 'Z';
    return QString::fromLatin1(buf, n);
}

std::optional<quint64> PropertyValue::parseFileTime(const QString &text)
{
    // yyyy-MM-ddTHH:mm:ss[.fffffff]Z, nothing else.
    const QByteArray s = text.toLatin1();
    // 20 characters is the form with no fraction; 28 is the form with all seven fraction digits.
    if (s.size() < 20 || s.size() > 28 || !s.endsWith('Z'))
        return std::nullopt;
    auto num = [&](int from, int len, int &out) {
        out = 0;
        for (int i = from; i < from + len; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return false;
            out = out * 10 + (s[i] - '0');
        }
        return true;
    };
    int y, mo, d, h, mi, se;
    if (!num(0, 4, y) || s[4] != '-' || !num(5, 2, mo) || s[7] != '-' || !num(8, 2, d) || s[10] != 'T'
        || !num(11, 2, h) || s[13] != ':' || !num(14, 2, mi) || s[16] != ':' || !num(17, 2, se))
        return std::nullopt;
    quint64 frac = 0;
    // A fraction needs the dot and at least one digit. Fewer than seven digits are scaled up, so
    // ".25" gives 2500000 ticks.
    if (s.size() > 20) {
        if (s[19] != '.' || s.size() < 22)
            return std::nullopt;
        int digits = int(s.size()) - 21;
        int f;
        if (!num(20, digits, f))
            return std::nullopt;
        frac = static_cast<quint64>(f);
        for (int i = digits; i < 7; ++i)
            frac *= 10;
    }
    // Days up to 31 are let through in every month and caught by the round trip below; years
    // before 1601 are refused.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 59 || y < 1601)
        return std::nullopt;
    const qint64 days = daysFromCivil(y, unsigned(mo), unsigned(d));
    const qint64 secs = days * 86400 + h * 3600 + mi * 60 + se + kSecondsFrom1601To1970;
    const quint64 ft = static_cast<quint64>(secs) * kTicksPerSecond + frac;
    // Example: "...:00.50Z" prints back as "...:00.5Z" and is refused.
    if (fileTimeText(ft) != text) // rejects 31 February and non-canonical forms
        return std::nullopt;
    return ft;
}

// The shortest text that reads back as the same float.
static QString floatText(float value)
{
    // Tries precisions 1 to 9 in turn and keeps the first text that reads back as the same float:
    // 0.1f gives "0.1" at precision 1.
    for (int precision = 1; precision < 10; ++precision) {
        const QString text = QString::number(value, 'g', precision);
        if (text.toFloat() == value)
            return text;
    }
    return QString::number(value, 'g', 9);
}

QString PropertyValue::realText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString PropertyValue::currencyText(qint64 v)
{
    const bool negative = v < 0;
    // The magnitude is taken in unsigned arithmetic, so the most negative qint64 does not
    // overflow. Example: -125000 gives whole part 12 and fraction "5000", trimmed to "5", so
    // "-12.5".
    const quint64 a = negative ? 0 - static_cast<quint64>(v) : static_cast<quint64>(v);
    QString text = QString::number(a / 10000);
    if (const quint64 frac = a % 10000) {
        QString f = QString::number(frac).rightJustified(4, u'0');
        while (f.endsWith(u'0'))
            f.chop(1);
        text += u'.' + f;
    }
    return negative ? u'-' + text : text;
}

quint16 PropertyValue::type(const QByteArray &stored)
{
    // 0xFFFF matches no type in the switches below, so a value too short falls to their default
    // cases.
    return stored.size() < 4 ? 0xFFFF : u16(stored.constData());
}

std::optional<QString> PropertyValue::toText(const QByteArray &stored, int codePage)
{
    if (stored.size() < 4)
        return std::nullopt;
    const char *p = stored.constData() + 4;
    const qsizetype avail = stored.size() - 4;
    auto need = [&](qsizetype n) { return avail >= n; };
    // Each case checks that the value's bytes are there; a short value gives no text instead of a
    // read past the buffer.
    switch (type(stored)) {
    case Empty:
    // Empty and Null read as empty text.
    case Null: return QString();
    case I1: return need(1) ? std::optional(QString::number(qint8(p[0]))) : std::nullopt;
    case UI1: return need(1) ? std::optional(QString::number(quint8(p[0]))) : std::nullopt;
    case I2: return need(2) ? std::optional(QString::number(qint16(u16(p)))) : std::nullopt;
    case UI2: return need(2) ? std::optional(QString::number(u16(p))) : std::nullopt;
    case I4:
    case Int: return need(4) ? std::optional(QString::number(qint32(u32(p)))) : std::nullopt;
    case UI4:
    case UInt: return need(4) ? std::optional(QString::number(u32(p))) : std::nullopt;
    case I8: return need(8) ? std::optional(QString::number(qint64(u64(p)))) : std::nullopt;
    case UI8: return need(8) ? std::optional(QString::number(u64(p))) : std::nullopt;
    case R4: {
        if (!need(4))
            return std::nullopt;
        float f;
        const quint32 bits = u32(p);
        std::memcpy(&f, &bits, 4);
        return floatText(f);
    }
    case R8: {
        if (!need(8))
            return std::nullopt;
        double d;
        const quint64 bits = u64(p);
        std::memcpy(&d, &bits, 8);
        return realText(d);
    }
    case Currency: return need(8) ? std::optional(currencyText(qint64(u64(p)))) : std::nullopt;
    case Bool:
        // Any nonzero value reads as True.
        return need(2) ? std::optional(QString::fromLatin1(u16(p) ? "True" : "False")) : std::nullopt;
    case FileTime: return need(8) ? std::optional(fileTimeText(u64(p))) : std::nullopt;
    case Date: {
        if (!need(8))
            return std::nullopt;
        double d;
        const quint64 bits = u64(p);
        std::memcpy(&d, &bits, 8);
        const auto ft = oleDateToFileTime(d);
        // VT_DATE goes through FILETIME so that both date types share one text form; a date out of
        // that range has none.
        return ft ? std::optional(fileTimeText(*ft)) : std::nullopt;
    }
    case LpStr:
    case BStr: return codePageString(p, avail, codePage);
    case LpWStr: return unicodeString(p, avail);
    case Vector | LpStr:
    case Vector | BStr:
    case Vector | LpWStr:
    case Vector | Variant: {
        qsizetype consumed = 0;
        const auto elements = vectorElements(type(stored), p, avail, codePage, &consumed);
        if (!elements)
            return std::nullopt;
        QString text;
        for (const Element &e : *elements) {
            // Each element is rebuilt as a stored value of its own, with a type head, so that the
            // scalar cases decode it.
            QByteArray one(4, '\0');
            qToLittleEndian(e.type, one.data());
            one.append(e.data, e.size);
            const quint16 et = e.type;
            // Texts only: a vector of other values has no text form.
            if (et != LpStr && et != BStr && et != LpWStr)
                return std::nullopt;
            const auto part = toText(one, codePage);
            if (!part)
                return std::nullopt;
            // The separator goes before every element but the first: elements "alpha" and "beta"
            // give "alpha; beta".
            if (&e != &elements->front())
                text += vectorSeparator();
            text += *part;
        }
        return text;
    }
    default: return std::nullopt;
    }
}

QByteArray PropertyValue::fromText(const QString &text, int codePage, bool preferWide)
{
    if (!preferWide) {
        // A code-page string is used only when the text encodes in that page and no zero byte
        // appears, because reading stops at the first NUL. Otherwise, or with preferWide, the
        // value becomes a VT_LPWSTR.
        if (const auto encoded = CodePage::encode(text, codePage);
            encoded && !encoded->contains('\0') && (codePage != CodePage::Unicode || !text.contains(QChar(0))))
            return header(LpStr) + codePageStringBytes(*encoded, codePage);
    }
    return header(LpWStr) + unicodeStringBytes(text);
}

std::optional<QByteArray> PropertyValue::fromTextAs(quint16 t, const QString &text)
{
    // Each case parses the text and prints the value again, and accepts it only when the printed
    // form equals the text: "43" is taken, while "043", "+43" and " 43" are refused.
    QByteArray out = header(t);
    bool ok = false;
    switch (t) {
    case I2: {
        const short v = text.toShort(&ok);
        if (!ok || QString::number(v) != text)
            return std::nullopt;
        put16(out, quint16(v));
        break;
    }
    case UI2: {
        const ushort v = text.toUShort(&ok);
        if (!ok || QString::number(v) != text)
            return std::nullopt;
        put16(out, v);
        break;
    }
    case I4:
    case Int: {
        const int v = text.toInt(&ok);
        if (!ok || QString::number(v) != text)
            return std::nullopt;
        put32(out, quint32(v));
        break;
    }
    case UI4:
    case UInt: {
        const uint v = text.toUInt(&ok);
        if (!ok || QString::number(v) != text)
            return std::nullopt;
        put32(out, v);
        break;
    }
    case I8: {
        const qlonglong v = text.toLongLong(&ok);
        if (!ok || QString::number(v) != text)
            return std::nullopt;
        put64(out, quint64(v));
        break;
    }
    case UI8: {
        const qulonglong v = text.toULongLong(&ok);
        if (!ok || QString::number(v) != text)
            return std::nullopt;
        put64(out, v);
        break;
    }
    case R8: {
        const double v = text.toDouble(&ok);
        if (!ok || realText(v) != text)
            return std::nullopt;
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        put64(out, bits);
        break;
    }
    case R4: {
        const float v = text.toFloat(&ok);
        if (!ok || floatText(v) != text)
            return std::nullopt;
        quint32 bits;
        std::memcpy(&bits, &v, 4);
        put32(out, bits);
        break;
    }
    case Bool:
        if (text != u"True" && text != u"False")
            return std::nullopt;
        // True is stored as 0xFFFF and False as 0.
        put16(out, text == u"True" ? 0xFFFF : 0);
        break;
    case FileTime: {
        const auto ft = parseFileTime(text);
        if (!ft)
            return std::nullopt;
        put64(out, *ft);
        break;
    }
    case Date: {
        const auto ft = parseFileTime(text);
        const auto days = ft ? fileTimeToOleDate(*ft) : std::nullopt;
        if (!days)
            return std::nullopt;
        quint64 bits;
        std::memcpy(&bits, &*days, 8);
        put64(out, bits);
        // The double is read back through toText, where the code page plays no part, and the value
        // is refused unless it gives the same text.
        if (toText(out, CodePage::Western) != text)
            return std::nullopt;
        break;
    }
    case Currency: {
        // Up to four decimals; the canonical text only.
        const qsizetype dot = text.indexOf(u'.');
        const QString whole = dot < 0 ? text : text.left(dot);
        const QString frac = dot < 0 ? QString() : text.mid(dot + 1);
        if (frac.size() > 4)
            return std::nullopt;
        const qlonglong w = whole.toLongLong(&ok);
        // The cap on the whole part keeps w * 10000 plus four decimals within qint64.
        if (!ok || std::llabs(w) > 922337203685477LL)
            return std::nullopt;
        qint64 f = 0;
        if (!frac.isEmpty()) {
            f = frac.leftJustified(4, u'0').toLongLong(&ok);
            if (!ok)
                return std::nullopt;
        }
        // The sign comes from the text, so "-0.5", whose whole part is 0, gives -5000, which
        // prints back as "-0.5".
        const bool negative = text.startsWith(u'-');
        const qint64 v = w * 10000 + (negative ? -f : f);
        // Example: "1.50" prints back as "1.5" and is refused.
        if (currencyText(v) != text)
            return std::nullopt;
        put64(out, quint64(v));
        break;
    }
    default: return std::nullopt;
    }
    // Pads to 4 bytes, so an I2 or Bool value takes 8 bytes.
    pad4(out);
    return out;
}

std::optional<QByteArray> PropertyValue::toUnicodeCodePage(const QByteArray &stored, int oldCodePage)
{
    const quint16 t = type(stored);
    // A scalar code-page string is decoded with the old page, then rewritten as UTF-16 with a
    // two-byte terminator under the same type.
    if (t == LpStr || t == BStr) {
        const auto text = toText(stored, oldCodePage);
        if (!text)
            return std::nullopt;
        return header(t) + codePageStringBytes(CodePage::encodeUtf16(*text), CodePage::Unicode);
    }
    if (t == (Vector | LpStr) || t == (Vector | BStr) || t == (Vector | Variant))
        return std::nullopt; // vectors of code-page strings are not re-encoded; refuse
    // Other values, VT_LPWSTR among them, hold no code-page text and are returned unchanged.
    return stored;
}

QByteArray PropertyValue::codePageValue(int codePage)
{
    // The head, the 16-bit page number and two bytes of padding make 8 bytes.
    QByteArray out = header(I2);
    put16(out, static_cast<quint16>(codePage));
    put16(out, 0);
    return out;
}
