/*
 * Decodes Base64 incrementally using a 256-entry table built at compile time, which maps each byte
 * to its 6-bit value or to a blank, pad or invalid class. feed packs four values into 24 bits and
 * writes three bytes. An unfinished group carries over to the next call in m_bits and m_count, and
 * finish rejects text that stopped inside a group. The first error sticks: later feed and finish
 * calls return false at once, and errorText reports where it happened.
 */
#include "explorer/packages/base64decoder.h"

#include <array>

namespace {

// The classes are negative so that `v >= 0` alone marks an alphabet value.
constexpr signed char Skip = -2;
constexpr signed char Pad = -3;
constexpr signed char Bad = -1;

constexpr std::array<signed char, 256> makeTable()
{
    std::array<signed char, 256> t{};
    for (auto &v : t)
        v = Bad;
    const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    for (unsigned char c : {' ', '\t', '\r', '\n', '\f', '\v'})
        t[c] = Skip;
    t[static_cast<unsigned char>('=')] = Pad;
    return t;
}

constexpr std::array<signed char, 256> table = makeTable();

} // namespace

bool Base64Decoder::fail(Error error)
{
    m_error = error;
    return false;
}

bool Base64Decoder::feed(QByteArrayView chunk, QByteArray &out)
{
    if (m_error != NoError)
        return false;
    const auto *p = reinterpret_cast<const unsigned char *>(chunk.data());
    const qsizetype n = chunk.size();
    const qsizetype start = out.size();
    // Reserves the most this chunk can produce. For example, 10 characters reserve 9 bytes, which
    // covers up to 3 carried characters plus 10 new ones (13 values, 3 full groups). Every return
    // shrinks out to the bytes actually written.
    out.resize(start + (n / 4 + 1) * 3);
    auto *o = reinterpret_cast<unsigned char *>(out.data()) + start;
    for (qsizetype i = 0; i < n; ++i) {
        const signed char v = table[p[i]];
        if (v >= 0) {
            // Data after a completed padded group, or after an "=" in the current group, is
            // refused. m_position becomes the offset of that character.
            if (m_ended || m_padding) {
                m_position += i;
                out.resize(o - reinterpret_cast<unsigned char *>(out.data()));
                return fail(DataAfterPadding);
            }
            m_bits = (m_bits << 6) | quint32(v);
            // For example, the values 1, 2, 3, 4 give the bits 000001 000010 000011 000100, which
            // are written as 0x04, 0x20, 0xC4.
            if (++m_count == 4) {
                *o++ = static_cast<unsigned char>(m_bits >> 16);
                *o++ = static_cast<unsigned char>(m_bits >> 8);
                *o++ = static_cast<unsigned char>(m_bits);
                m_count = 0;
                m_bits = 0;
            }
        } else if (v == Skip) {
            continue;
        } else if (v == Pad) {
            // "=" only closes a group of two or three characters, at most twice.
            if (m_ended || m_count < 2 || m_count + m_padding >= 4) {
                m_position += i;
                out.resize(o - reinterpret_cast<unsigned char *>(out.data()));
                return fail(m_ended ? DataAfterPadding : InvalidCharacter);
            }
            // Two characters hold 12 bits, and the top 8 form one byte (shift 4). Three characters
            // hold 18 bits, giving two bytes (shifts 10 and 2). The leftover low bits are dropped.
            if (m_count + ++m_padding == 4) {
                if (m_count == 2) {
                    *o++ = static_cast<unsigned char>(m_bits >> 4);
                } else {
                    *o++ = static_cast<unsigned char>(m_bits >> 10);
                    *o++ = static_cast<unsigned char>(m_bits >> 2);
                }
                m_count = m_padding = 0;
                m_bits = 0;
                // Any later data character or "=" now fails through the m_ended checks.
                m_ended = true;
            }
        } else {
            m_position += i;
            out.resize(o - reinterpret_cast<unsigned char *>(out.data()));
            return fail(InvalidCharacter);
        }
    }
    // The whole chunk was taken, so the position moves past all of it, blanks included.
    m_position += n;
    out.resize(o - reinterpret_cast<unsigned char *>(out.data()));
    return true;
}

// Appends nothing. m_padding is still set when a single "=" closed a two-character group that
// needed two.
bool Base64Decoder::finish(QByteArray &)
{
    if (m_error != NoError)
        return false;
    if (m_padding)
        return fail(Truncated);
    // The packages' encoder always completes its last group with "=": a group of two or
    // three characters without it is text cut short, not a shorter document.
    if (m_count != 0)
        return fail(Truncated);
    return true;
}

QString Base64Decoder::errorText() const
{
    switch (m_error) {
    case NoError:
        return QString();
    case InvalidCharacter:
        // Positions are reported counting from one.
        return QStringLiteral("Invalid Base64 character at position %1.").arg(m_position + 1);
    case DataAfterPadding:
        return QStringLiteral("Base64 data continues after the padding at position %1.").arg(m_position + 1);
    case Truncated:
        return QStringLiteral("The Base64 data ends inside a group of four characters.");
    }
    return QString();
}
