/*
 * Reads one property-set section into a list of id/bytes entries and a name dictionary, and writes
 * it back. parse() checks the header, the offset table and each value's extent, keeps each value
 * as a view into the shared stream bytes, takes the code page from id 1 and decodes the dictionary
 * from id 0. set, remove, setName and removeName mark the section modified; until then
 * serializedSize and appendTo hand back the original bytes. Once modified, layout() brings the
 * dictionary entry up to date and appendTo writes a fresh offset table followed by the values,
 * each padded to four bytes.
 */
#include "propertysection.h"

#include "codepage.h"
#include "propertystore.h"
#include "propertyvalue.h"

#include <QtEndian>
#include <algorithm>

namespace {

// Reads four little-endian bytes at p; every caller checks the bounds before it reads.
quint32 u32(const char *p) { return qFromLittleEndian<quint32>(p); }
void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
// Pads from the start of the buffer, so it aligns to the dictionary's own start when used by
// dictionaryBytes.
void pad4(QByteArray &out)
{
    while (out.size() % 4)
        out.append('\0');
}
// Every parse failure throws this one message, with a short tag naming the check that failed.
[[noreturn]] void damaged(const char *what)
{
    throw PropertyError(QStringLiteral("The document's property set is damaged (%1).").arg(QLatin1String(what)));
}

} // namespace

PropertySection PropertySection::parse(const QByteArray &fmtid, const QByteArray &stream, quint32 offset)
{
    // An offset equal to the stream size passes here, then fails the header check because 0 bytes
    // are available.
    if (offset > stream.size())
        damaged("section offset");
    const char *data = stream.constData() + offset;
    const quint32 available = quint32(stream.size() - offset);
    if (available < 8)
        damaged("section header");
    const quint32 size = u32(data);
    const quint32 count = u32(data + 4);
    // size counts from the section's start and includes the 8-byte header, so an 8-byte section
    // with count 0 is the smallest one accepted.
    if (size < 8 || size > available)
        damaged("section size");
    // Each table row is 8 bytes of id and offset. Dividing avoids overflowing count * 8; for
    // example, size 40 allows at most 4 entries.
    if (count > (size - 8) / 8)
        damaged("property count");
    PropertySection section;
    section.m_fmtid = fmtid;
    // The copy shares the stream's buffer and keeps it alive, which the raw-data views below rely
    // on.
    section.m_stream = stream;
    section.m_original = QByteArray::fromRawData(data, size);
    // This cannot overflow, because count is already bounded by (size - 8) / 8.
    const quint32 tableEnd = 8 + count * 8;
    std::vector<quint32> offsets;
    offsets.reserve(count);
    section.m_entries.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        const quint32 id = u32(data + 8 + 8 * i);
        const quint32 offset = u32(data + 12 + 8 * i);
        // Offsets are relative to the section start. A value must begin after the table and leave
        // room for its 4-byte type word.
        if (offset < tableEnd || offset >= size || size - offset < 4)
            damaged("property offset");
        // Duplicates are rejected because find, set and remove all act on the first matching id
        // only.
        for (const Entry &e : section.m_entries) {
            if (e.id == id)
                damaged("duplicate property");
        }
        section.m_entries.push_back({id, {}});
        offsets.push_back(offset);
    }
    // A property runs to the next property's start (or the section's end): this keeps
    // every byte of types we do not know.
    std::vector<quint32> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    for (quint32 i = 0; i < count; ++i) {
        // upper_bound finds the first start strictly greater than this one. Example: with offsets
        // 16, 40, 24 and size 60, the value at 16 gets 8 bytes, the one at 24 gets 16, and the one
        // at 40 runs to the end with 20.
        const auto next = std::upper_bound(sorted.begin(), sorted.end(), offsets[i]);
        const quint32 end = next == sorted.end() ? size : *next;
        section.m_entries[i].data = QByteArray::fromRawData(data + offsets[i], end - offsets[i]);
    }
    // The code page is taken only when the entry is typed I2 or UI2; otherwise m_codePage keeps
    // its default of 1252. The value follows the 4-byte type word.
    if (const Entry *cp = section.find(CodePageId)) {
        if (PropertyValue::type(cp->data) == PropertyValue::I2 || PropertyValue::type(cp->data) == PropertyValue::UI2)
            section.m_codePage = qFromLittleEndian<quint16>(cp->data.constData() + 4);
    }
    // A value that runs past its place would be cut on the next write: the set is damaged.
    for (const Entry &e : section.m_entries) {
        // The dictionary has no type word, so parseDictionary checks it instead. This check needs
        // the code page read above, since storedSize takes it as a parameter.
        if (e.id != DictionaryId
            && PropertyValue::storedSize(e.data.constData(), e.data.size(), section.m_codePage) == PropertyValue::Overrun)
            damaged("property value");
    }
    // The dictionary is parsed after the code page is known, because that choice decides between
    // UTF-16 names and code-page names.
    if (const Entry *dict = section.find(DictionaryId))
        section.parseDictionary(dict->data);
    return section;
}

// Only the size word is checked. Entries and names stay empty, and m_modified stays false, so the
// section is always written back as m_original.
PropertySection PropertySection::opaque(const QByteArray &fmtid, const QByteArray &stream, quint32 offset)
{
    if (offset > stream.size() || stream.size() - offset < 8)
        damaged("section header");
    const quint32 size = u32(stream.constData() + offset);
    if (size < 8 || size > quint32(stream.size() - offset))
        damaged("section size");
    PropertySection section;
    section.m_fmtid = fmtid;
    section.m_stream = stream;
    section.m_original = QByteArray::fromRawData(stream.constData() + offset, size);
    return section;
}

// A new section starts modified and holds only its code-page property, so its first write is laid
// out from entries.
PropertySection PropertySection::create(const QByteArray &fmtid, int codePage)
{
    PropertySection section;
    section.m_fmtid = fmtid;
    section.m_codePage = codePage;
    section.m_entries.push_back({CodePageId, PropertyValue::codePageValue(codePage)});
    section.m_modified = true;
    return section;
}

// The layout is a count, then for each name an id, a length and the name bytes. In code page 1200
// the length is in 2-byte units and each name is padded to four bytes.
void PropertySection::parseDictionary(const QByteArray &data)
{
    if (data.size() < 4)
        damaged("dictionary");
    const char *p = data.constData();
    const qsizetype size = data.size();
    const quint32 count = u32(p);
    // Every entry needs at least 8 bytes for its id and length, which bounds count; size is at
    // least 4 here.
    if (count > static_cast<quint64>(size - 4) / 8)
        damaged("dictionary count");
    const bool unicode = m_codePage == CodePage::Unicode;
    qsizetype pos = 4;
    m_names.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        if (size - pos < 8)
            damaged("dictionary entry");
        const quint32 id = u32(p + pos);
        const quint32 length = u32(p + pos + 4);
        pos += 8;
        // The length is widened to 64 bits so that length * 2 cannot wrap. Example: in UTF-16,
        // length 5 is 10 bytes, and pos 22 then rounds up to 24.
        const quint64 bytes = unicode ? quint64(length) * 2 : length;
        if (bytes > static_cast<quint64>(size - pos))
            damaged("dictionary name");
        QString name = unicode ? CodePage::decodeUtf16(p + pos, qsizetype(bytes))
                               : CodePage::decode(p + pos, qsizetype(bytes), m_codePage);
        // The stored length includes the terminating null, so the name is cut at its first null.
        const qsizetype nul = name.indexOf(QChar(0));
        if (nul >= 0)
            name.truncate(nul);
        pos += qsizetype(bytes);
        if (unicode)
            pos = std::min<qsizetype>(size, (pos + 3) & ~qsizetype(3));
        m_names.emplace_back(id, name);
    }
}

// Mirrors parseDictionary. Each length includes the null written after the name, UTF-16 names are
// padded to four bytes each, and the whole dictionary is padded to four.
QByteArray PropertySection::dictionaryBytes() const
{
    const bool unicode = m_codePage == CodePage::Unicode;
    QByteArray out;
    put32(out, static_cast<quint32>(m_names.size()));
    for (const auto &[id, name] : m_names) {
        put32(out, id);
        if (unicode) {
            put32(out, static_cast<quint32>(name.size() + 1));
            out.append(CodePage::encodeUtf16(name));
            out.append(2, '\0');
            pad4(out);
        } else {
            // Here the length counts bytes; the UTF-16 branch counts 2-byte units instead.
            const QByteArray bytes = CodePage::encode(name, m_codePage).value_or(QByteArray());
            put32(out, static_cast<quint32>(bytes.size() + 1));
            out.append(bytes);
            out.append('\0');
        }
    }
    pad4(out);
    return out;
}

const PropertySection::Entry *PropertySection::find(quint32 id) const
{
    for (const Entry &e : m_entries) {
        if (e.id == id)
            return &e;
    }
    return nullptr;
}

// Replaces the first entry with this id or appends a new one, so new properties follow all stored
// ones. The section is marked modified even when the bytes are equal.
void PropertySection::set(quint32 id, const QByteArray &data)
{
    m_modified = true;
    for (Entry &e : m_entries) {
        if (e.id == id) {
            e.data = data;
            return;
        }
    }
    m_entries.push_back({id, data});
}

// Returns false and leaves the section unmodified when no entry has the id.
bool PropertySection::remove(quint32 id)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry &e) { return e.id == id; });
    if (it == m_entries.end())
        return false;
    m_entries.erase(it);
    m_modified = true;
    return true;
}

// Names are written null-terminated and cut at the first null on reading, so a null is refused. If
// switchToUnicode throws, the name is not stored and no flag is set.
void PropertySection::setName(quint32 id, const QString &name)
{
    if (name.contains(QChar(0)))
        throw PropertyError(QStringLiteral("A property name cannot hold a null character."));
    if (m_codePage != CodePage::Unicode && (!CodePage::encode(name, m_codePage) || name.contains(QChar(0))))
        switchToUnicode();
    m_modified = m_namesModified = true;
    for (auto &entry : m_names) {
        if (entry.first == id) {
            entry.second = name;
            return;
        }
    }
    m_names.emplace_back(id, name);
}

// Does nothing, and leaves both flags unchanged, when no name has the id.
void PropertySection::removeName(quint32 id)
{
    const auto it = std::find_if(m_names.begin(), m_names.end(), [id](const auto &e) { return e.first == id; });
    if (it != m_names.end()) {
        m_names.erase(it);
        m_modified = m_namesModified = true;
    }
}

void PropertySection::switchToUnicode()
{
    // A name the code page cannot hold: names and code-page strings move to UTF-16 (code page
    // 1200), the one change of untouched values this makes, and no text is lost.
    std::vector<Entry> converted = m_entries;
    // The conversion works on a copy that is assigned only once every entry has converted, so a
    // throw leaves the entries and code page as they were.
    for (Entry &e : converted) {
        if (e.id == DictionaryId || e.id == CodePageId)
            continue;
        const auto data = PropertyValue::toUnicodeCodePage(e.data, m_codePage);
        if (!data)
            throw PropertyError(QStringLiteral("The property name cannot be stored in this document's code page."));
        e.data = *data;
    }
    m_entries = std::move(converted);
    m_codePage = CodePage::Unicode;
    set(CodePageId, PropertyValue::codePageValue(CodePage::Unicode));
    // set replaces the code-page entry in place, or appends it if there was none. Setting
    // m_namesModified forces the dictionary to be rewritten in UTF-16.
    m_namesModified = true;
}

// Works on a copy, so the const serializedSize and appendTo see the same list. Changed names
// replace the dictionary entry in place, remove it when no names are left, or insert it first;
// with names unchanged the stored bytes are kept.
std::vector<PropertySection::Entry> PropertySection::layout() const
{
    std::vector<Entry> entries = m_entries;
    const auto dict = std::find_if(entries.begin(), entries.end(), [](const Entry &e) { return e.id == DictionaryId; });
    if (m_namesModified) {
        if (m_names.empty()) {
            if (dict != entries.end())
                entries.erase(dict);
        } else if (dict != entries.end()) {
            dict->data = dictionaryBytes();
        } else {
            entries.insert(entries.begin(), Entry{DictionaryId, dictionaryBytes()});
        }
    }
    return entries;
}

namespace {

// The size is the 8-byte header, 8 bytes per table row, and each value rounded up to four.
// Example: values of 6 and 8 bytes give 8 + 16 + 8 + 8 = 40.
quint32 layoutSize(const std::vector<PropertySection::Entry> &entries)
{
    quint32 size = 8 + 8 * static_cast<quint32>(entries.size());
    for (const PropertySection::Entry &e : entries)
        size += (static_cast<quint32>(e.data.size()) + 3) & ~3u;
    return size;
}

} // namespace

qsizetype PropertySection::serializedSize() const
{
    // This must equal the number of bytes appendTo writes, because the set computes section
    // offsets from it before any section is written.
    return m_modified ? qsizetype(layoutSize(layout())) : m_original.size();
}

void PropertySection::appendTo(QByteArray &out) const
{
    if (!m_modified) {
        out.append(m_original);
        return;
    }
    const std::vector<Entry> entries = layout();
    // out may already hold the set header and earlier sections, so alignment is measured from
    // start.
    const qsizetype start = out.size(); // padding counts from the section's start
    const quint32 tableEnd = 8 + 8 * static_cast<quint32>(entries.size());
    put32(out, layoutSize(entries));
    put32(out, static_cast<quint32>(entries.size()));
    quint32 offset = tableEnd;
    for (const Entry &e : entries) {
        put32(out, e.id);
        put32(out, offset);
        // Uses the same rounding as layoutSize, so each table offset matches where its value lands
        // after padding.
        offset += (static_cast<quint32>(e.data.size()) + 3) & ~3u;
    }
    for (const Entry &e : entries) {
        out.append(e.data);
        while ((out.size() - start) % 4)
            out.append('\0');
    }
}

QByteArray PropertySection::serialize() const
{
    QByteArray out;
    out.reserve(serializedSize());
    appendTo(out);
    return out;
}
