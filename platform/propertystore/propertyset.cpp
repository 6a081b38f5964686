/*
 * Parses, builds and writes a property-set stream: a 24-byte header, a section count, 20-byte rows
 * of format id and offset, then the sections. parse() reads sections with the three format ids
 * below fully and keeps any other section opaque. loadNeeded works out, on a partly loaded image,
 * which byte ranges parse needs and which can stay unread. serializeInto returns the original
 * bytes unless something changed; otherwise it writes the table from each section's
 * serializedSize, then appends the sections in order.
 */
#include "propertyset.h"

#include "codepage.h"
#include "propertystore.h"
#include "propertyvalue.h"

#include <QtEndian>
#include <algorithm>

namespace {

constexpr int kHeaderSize = 24; // byte order, version, system id, class id

// Builds a 16-byte GUID as stored: the first three fields little-endian, then the last eight bytes
// as given.
QByteArray guid(quint32 a, quint16 b, quint16 c, std::initializer_list<quint8> d)
{
    QByteArray out(16, '\0');
    qToLittleEndian(a, out.data());
    qToLittleEndian(b, out.data() + 4);
    qToLittleEndian(c, out.data() + 6);
    int i = 8;
    for (quint8 x : d)
        out[i++] = static_cast<char>(x);
    return out;
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

[[noreturn]] void damaged(const char *what)
{
    throw PropertyError(QStringLiteral("The document's property set is damaged (%1).").arg(QLatin1String(what)));
}

} // namespace

const QByteArray &PropertySet::summaryFmtid()
{
    static const QByteArray id = guid(0xF29F85E0, 0x4FF9, 0x1068, {0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9});
    return id;
}
const QByteArray &PropertySet::documentSummaryFmtid()
{
    static const QByteArray id = guid(0xD5CDD502, 0x2E9C, 0x101B, {0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE});
    return id;
}
const QByteArray &PropertySet::userDefinedFmtid()
{
    static const QByteArray id = guid(0xD5CDD505, 0x2E9C, 0x101B, {0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE});
    return id;
}

PropertySet PropertySet::parse(const QByteArray &stream)
{
    const char *p = stream.constData();
    const qsizetype size = stream.size();
    // The stream needs the header plus the 4-byte section count.
    if (size < kHeaderSize + 4)
        damaged("too short");
    if (qFromLittleEndian<quint16>(p) != 0xFFFE)
        damaged("byte order");
    const quint32 count = qFromLittleEndian<quint32>(p + kHeaderSize);
    // Each 20-byte row must fit after the count, and the 64-bit product cannot wrap. A set with no
    // sections is rejected.
    if (count == 0 || quint64(count) * 20 > quint64(size - kHeaderSize - 4))
        damaged("section count");
    PropertySet set;
    // The header is kept so that a rewrite reproduces it exactly as stored.
    set.m_header = stream.left(kHeaderSize);
    set.m_original = stream;
    for (quint32 i = 0; i < count; ++i) {
        const char *entry = p + kHeaderSize + 4 + 20 * i;
        const QByteArray fmtid(entry, 16);
        const quint32 offset = qFromLittleEndian<quint32>(entry + 16);
        // A section may not start inside the header or the table; its size is checked by the
        // section parser.
        if (offset < quint32(kHeaderSize + 4 + 20 * count) || offset >= size)
            damaged("section offset");
        // The sections we read are read by their format ids; any other is kept as it is.
        const bool known = fmtid == summaryFmtid() || fmtid == documentSummaryFmtid() || fmtid == userDefinedFmtid();
        if (!known) {
            set.m_sections.push_back(PropertySection::opaque(fmtid, stream, offset));
            continue;
        }
        // Duplicate known ids are rejected because section() returns the first match; duplicate
        // unknown ids are kept.
        if (set.section(fmtid))
            damaged("duplicate section");
        set.m_sections.push_back(PropertySection::parse(fmtid, stream, offset));
    }
    return set;
}

// Loads in rounds through load, each round chosen from bytes read earlier: header and count,
// section table, section heads, property tables, then values. Ranges are offset and length pairs
// in the size-byte image that load fills. When the layout does not check out, whole() loads
// everything and no unread range is returned. Otherwise it returns the bytes never requested, such
// as large unknown sections and large clipboard or blob values.
std::vector<PropertySet::Range> PropertySet::loadNeeded(const char *image, quint32 size, quint32 large,
                                                       const std::function<void(const std::vector<Range> &)> &load)
{
    std::vector<Range> loaded;
    const auto get = [&](const std::vector<Range> &ranges) {
        load(ranges);
        loaded.insert(loaded.end(), ranges.begin(), ranges.end());
    };
    constexpr quint32 kTable = kHeaderSize + 4;
    const auto u32 = [&](quint32 at) { return qFromLittleEndian<quint32>(image + at); };
    // Whatever does not lay out as parse() wants is read whole, for parse() to judge.
    const auto whole = [&] {
        load({{0, size}});
        return std::vector<Range>();
    };
    // A stream no bigger than large is read in one go; one shorter than the table is also read
    // whole, for parse() to reject.
    if (size <= large || size < kTable)
        return whole();
    get({{0, kTable}});
    const quint32 count = u32(kHeaderSize);
    // These are the same byte-order and count checks parse() makes; failing either leaves the
    // judgement to parse().
    if (qFromLittleEndian<quint16>(image) != 0xFFFE || count == 0 || quint64(count) * 20 > size - kTable)
        return whole();
    get({{kTable, 20 * count}});
    struct Section {
        quint32 offset;
        bool known;
        quint32 size = 0;
    };
    std::vector<Section> sections;
    std::vector<Range> heads;
    for (quint32 i = 0; i < count; ++i) {
        const char *entry = image + kTable + 20 * i;
        const quint32 offset = u32(kTable + 20 * i + 16);
        // The offset must also leave 8 bytes for the section header read in the next round.
        if (offset < kTable + 20 * count || offset >= size || size - offset < 8)
            return whole();
        const QByteArray fmtid = QByteArray::fromRawData(entry, 16);
        sections.push_back({offset, fmtid == summaryFmtid() || fmtid == documentSummaryFmtid() || fmtid == userDefinedFmtid()});
        heads.emplace_back(offset, 8);
    }
    get(heads);
    std::vector<Range> tables;
    for (Section &s : sections) {
        s.size = u32(s.offset);
        // Unknown sections no bigger than large are read whole; a larger one has only its 8-byte
        // head read.
        if (s.size < 8 || s.size > size - s.offset)
            return whole();
        if (!s.known) {
            if (s.size <= large)
                tables.emplace_back(s.offset, s.size);
            continue;
        }
        const quint32 properties = u32(s.offset + 4);
        // This is the same bound PropertySection::parse applies, so the table ranges stay inside
        // the section.
        if (properties > (s.size - 8) / 8)
            return whole();
        tables.emplace_back(s.offset + 8, 8 * properties);
    }
    get(tables);
    // A value runs to the next one's start or the section's end, as parse() takes it.
    std::vector<Range> values, bulky;
    for (const Section &s : sections) {
        if (!s.known)
            continue;
        const quint32 properties = u32(s.offset + 4);
        const quint32 tableEnd = 8 + 8 * properties;
        std::vector<quint32> offsets;
        for (quint32 i = 0; i < properties; ++i) {
            const quint32 at = u32(s.offset + 12 + 8 * i);
            if (at < tableEnd || at >= s.size || s.size - at < 4)
                return whole();
            offsets.push_back(at);
        }
        std::vector<quint32> sorted = offsets;
        std::sort(sorted.begin(), sorted.end());
        for (quint32 i = 0; i < properties; ++i) {
            const auto next = std::upper_bound(sorted.begin(), sorted.end(), offsets[i]);
            const quint32 end = next == sorted.end() ? s.size : *next;
            const quint32 id = u32(s.offset + 8 + 8 * i);
            // Example: with large 4096, a 10000-byte value of id 17 goes to bulky, while a
            // 10000-byte dictionary goes to values.
            const Range value(s.offset + offsets[i], end - offsets[i]);
            // The dictionary and the code page are always read.
            (id > PropertySection::CodePageId && value.second > large ? bulky : values).push_back(value);
        }
    }
    std::vector<Range> types;
    for (const Range &r : bulky)
        types.emplace_back(r.first, 8); // type and size
    get(types);
    // Clipboard data and blobs stay unread. Any other large value is loaded, since parse() checks
    // each value's stored size against its extent.
    for (const Range &r : bulky) {
        const quint16 type = qFromLittleEndian<quint16>(image + r.first);
        if (type != PropertyValue::ClipboardData && type != PropertyValue::Blob)
            values.push_back(r);
    }
    get(values);
    // What is left out: the stream less every range read.
    std::sort(loaded.begin(), loaded.end());
    // Sorting lets one pass merge overlapping ranges, with at tracking the furthest byte covered.
    // Example: loaded (0,28), (28,40), (100,8) with size 120 gives unread (68,32) and (108,12).
    std::vector<Range> unread;
    quint32 at = 0;
    for (const auto &[offset, length] : loaded) {
        if (offset > at)
            unread.emplace_back(at, offset - at);
        at = std::max(at, offset + length);
    }
    if (at < size)
        unread.emplace_back(at, size - at);
    return unread;
}

// A new set has no sections and counts as changed, so this header is what serializeInto writes;
// sections come from addSection.
PropertySet PropertySet::create()
{
    PropertySet set;
    set.m_header = QByteArray(kHeaderSize, '\0');
    qToLittleEndian<quint16>(0xFFFE, set.m_header.data());
    // OS version 5.1 on Win32, as Office writes it.
    qToLittleEndian<quint32>(0x00020105, set.m_header.data() + 4);
    set.m_structureModified = true;
    return set;
}

PropertySection *PropertySet::section(const QByteArray &fmtid)
{
    for (PropertySection &s : m_sections) {
        if (s.fmtid() == fmtid)
            return &s;
    }
    return nullptr;
}

const PropertySection *PropertySet::section(const QByteArray &fmtid) const
{
    // Shares the lookup with the non-const overload, which changes nothing.
    return const_cast<PropertySet *>(this)->section(fmtid);
}

PropertySection &PropertySet::addSection(const QByteArray &fmtid, int codePage)
{
    m_structureModified = true;
    // The user-defined section is the second of its stream; other sections follow it.
    const size_t at = fmtid == userDefinedFmtid() ? std::min<size_t>(1, m_sections.size()) : m_sections.size();
    return *m_sections.insert(m_sections.begin() + qsizetype(at), PropertySection::create(fmtid, codePage));
}

// True after create() or addSection, or when any section reports a change.
bool PropertySet::isModified() const
{
    if (m_structureModified)
        return true;
    for (const PropertySection &s : m_sections) {
        if (s.isModified())
            return true;
    }
    return false;
}

QByteArray PropertySet::serialize() const
{
    QByteArray out;
    serializeInto(out);
    return out;
}

// An unchanged set is copied out whole, byte for byte as parsed.
void PropertySet::serializeInto(QByteArray &out) const
{
    if (!isModified()) {
        out = m_original;
        return;
    }
    // Sections are laid out one after the other; offsets follow from their sizes. Each is
    // written once, straight into the stream (a thumbnail can be most of it).
    const quint32 count = static_cast<quint32>(m_sections.size());
    std::vector<qsizetype> sizes;
    sizes.reserve(count);
    // total is the exact final length, so one reserve is enough. Example: two sections of 100 and
    // 52 bytes start at 24 + 4 + 40 = 68 and at 168.
    qsizetype total = kHeaderSize + 4 + 20 * qsizetype(count);
    for (const PropertySection &s : m_sections) {
        sizes.push_back(s.serializedSize());
        total += sizes.back();
    }
    out.resize(0); // keeps the capacity of a buffer used before
    out.reserve(total);
    out.append(m_header);
    put32(out, count);
    quint32 offset = kHeaderSize + 4 + 20 * count;
    // Offsets come from serializedSize, so appendTo must write exactly that many bytes for each
    // section.
    for (size_t i = 0; i < m_sections.size(); ++i) {
        out.append(m_sections[i].fmtid());
        put32(out, offset);
        offset += static_cast<quint32>(sizes[i]);
    }
    for (const PropertySection &s : m_sections)
        s.appendTo(out);
}
