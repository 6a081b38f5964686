/*
 * Parses an OLE compound file out of a SectorFile and checks it whole, then reads and compares its
 * streams. parse() runs readHeader, readFat, readDirectoryChain, readMiniFat, readDirectory and
 * checkStreams in that order; each step reads what the earlier ones stored in the Parse state
 * (sector size, FAT, directory sectors, the shared ChainWalker), and any fault throws
 * PropertyError through Damage. readStream reads byte ranges of a stream through the SectorFile's
 * fetch and sector calls. pieces() and the comparisons built on it (sameStream, sameStorage,
 * sameContentExcept) point into the whole-file bytes kept in m_bytes, and check a written
 * container against the original.
 */
#include "olecontainer.h"

#include "oleformat.h"

#include "propertystore.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <optional>

namespace {

using OleFormat::EndOfChain;
using OleFormat::EntrySize;
using OleFormat::MiniShift;
using OleFormat::MiniSize;
using OleFormat::NoStream;
// Bounds both the storage walk in readDirectory and the recursion of sameStorage.
constexpr int kMaxDepth = 256; // storages inside storages; real files nest a few levels

// Compared with the first eight bytes of the header in readHeader.
const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Every field of the format is little-endian, so these read the same on any host byte order.
quint16 u16(const char *p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char *p) { return qFromLittleEndian<quint32>(p); }
quint64 u64(const char *p) { return qFromLittleEndian<quint64>(p); }

// Builds the PropertyError message from the label; calling it never returns.
class Damage {
public:
    explicit Damage(const QString &label) : m_label(label) {}
    [[noreturn]] void operator()(const char *what) const
    {
        throw PropertyError(QStringLiteral("%1 is damaged or not an OLE compound document (%2).")
                                .arg(m_label, QLatin1String(what)));
    }

private:
    // A reference: the label handed to the constructor must outlive this object, as parse()'s own
    // argument does for Parse.
    const QString &m_label;
};

// Walks the sector chains of one container, each sector at most once over all chains.
class ChainWalker {
public:
    // Holds `table` by reference, so the table (m_fat, or m_miniFat in checkStreams) must outlive
    // the walker; every sector starts unclaimed.
    ChainWalker(const std::vector<quint32> &table, quint64 sectorCount, const Damage &damage)
        : m_table(table), m_used(sectorCount, false), m_damage(damage)
    {
    }
    void claim(quint32 sector, const char *what)
    {
        if (sector >= m_used.size() || m_used[sector])
            m_damage(what);
        m_used[sector] = true;
    }
    // The chain from `start`; at least `needed` sectors and ending at the end-of-chain mark.
    std::vector<quint32> walk(quint32 start, quint64 needed, const char *what)
    {
        std::vector<quint32> chain;
        // No chain can hold more sectors than exist when each is claimed once, so a count from a
        // damaged size fails here, before the reserve below can ask for a huge buffer.
        if (needed > m_used.size())
            m_damage(what);
        chain.reserve(size_t(needed));
        // This ends on any table: a cycle comes back to a claimed sector and claim() throws, e.g.
        // 3 → 5 → 3 fails on the second 3.
        for (quint32 s = start; s != EndOfChain;) {
            // A next-sector value outside the table is damage.
            if (s >= m_table.size())
                m_damage(what);
            claim(s, what);
            chain.push_back(s);
            s = m_table[s];
        }
        // A chain longer than needed is accepted; only a short one is damage.
        if (chain.size() < needed)
            m_damage(what);
        return chain;
    }

private:
    const std::vector<quint32> &m_table;
    std::vector<quint8> m_used; // bytes, not bits: a walk tests every sector of a file
    const Damage &m_damage;
};

// Case-insensitive, so siblings whose names differ only in case count as duplicates.
bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Exact comparison with each key read as Latin-1; a linear scan of the map.
bool isReplaced(const QString &name, const std::map<QByteArray, QByteArray> &replaced)
{
    for (const auto &entry : replaced) {
        if (name == QLatin1String(entry.first))
            return true;
    }
    return false;
}

} // namespace

// State shared by the parse steps; it lives only while parse() runs.
struct OleContainer::Parse {
    Parse(SectorFile &f, const QString &label) : file(f), damaged(label) {}
    SectorFile &file;
    const Damage damaged;
    quint64 fileSize = 0;
    // Sector size in bytes, set by readHeader.
    quint64 ss = 0;
    quint64 wholeSectors = 0; // sectors that lie whole inside the file
    quint64 anySectors = 0;   // the same, and a last one cut short (a stream's last may be)
    // A sector holds ss / 4 four-byte entries: 128 for 512-byte sectors, 1024 for 4096-byte ones.
    quint32 perSector = 0;    // FAT entries in a sector
    quint32 fatCount = 0, firstDir = 0, firstMiniFat = 0, miniFatCount = 0, firstDifat = 0, difatCount = 0;
    // Made at the end of readFat, once the FAT exists; every later chain walk shares it, so two
    // chains that share a sector fail.
    std::optional<ChainWalker> sectors;
    // The raw type byte of each entry, read before any entry is loaded so the tree walk can check
    // a child's type.
    std::vector<quint8> types; // of every directory entry
    quint64 entryCount = 0;

    const char *sector(quint32 s) { return file.sector(s); }
    // The sectors of `list` before the first one outside the file's whole sectors.
    std::vector<quint32> wholePart(const std::vector<quint32> &list) const
    {
        // Stops at the first sector outside the file, so fetch is never asked for one; the callers
        // reject such a sector afterwards. For {4, 9, 2} with 9 whole sectors this gives {4}.
        const auto end = std::find_if(list.begin(), list.end(), [this](quint32 s) { return s >= wholeSectors; });
        return std::vector<quint32>(list.begin(), end);
    }
};

// Keeps the whole-file bytes, which pieces() and the comparisons read from.
OleContainer OleContainer::parse(const QByteArray &bytes, const QString &label)
{
    return parse(std::make_shared<SectorFile>(bytes), bytes, label);
}

OleContainer OleContainer::parse(std::shared_ptr<SectorFile> file, const QString &label)
{
    // Leaves m_bytes empty; stream data then comes through readStream and the shared SectorFile.
    return parse(std::move(file), QByteArray(), label);
}

OleContainer OleContainer::parse(std::shared_ptr<SectorFile> file, const QByteArray &bytes, const QString &label)
{
    // The order of the steps below matters: each needs what the ones before it stored.
    Parse parse(*file, label);
    OleContainer c;
    c.m_bytes = bytes;
    c.m_file = std::move(file);
    c.readHeader(parse);
    c.readFat(parse);
    c.readDirectoryChain(parse);
    c.readMiniFat(parse);
    c.readDirectory(parse);
    c.checkStreams(parse);
    return c;
}

void OleContainer::readHeader(Parse &parse)
{
    const char *p = parse.file.head().constData();
    parse.fileSize = parse.file.size();
    // Both the file and the head buffer must hold a full 512-byte header before any field is read.
    if (parse.fileSize < 512 || quint64(parse.file.head().size()) < 512 || std::memcmp(p, kSignature, 8) != 0)
        parse.damaged("no compound-file header");
    const quint16 major = u16(p + 0x1A);
    m_sectorShift = u16(p + 0x1E);
    // Accepts only version 3 with 512-byte sectors or version 4 with 4096-byte sectors, and the
    // mini sector shift this code assumes.
    if (u16(p + 0x1C) != 0xFFFE || !((major == 3 && m_sectorShift == 9) || (major == 4 && m_sectorShift == 12))
        || u16(p + 0x20) != MiniShift)
        parse.damaged("header");
    parse.file.setSectorShift(m_sectorShift);
    const quint64 ss = parse.ss = quint64(1) << m_sectorShift;
    if (parse.fileSize < ss)
        parse.damaged("header");
    // The header takes the first sector-sized block, so sector n starts at (n + 1) * ss. For a
    // 5220-byte file with ss 512: 4708 / 512 gives 9 whole sectors, and rounding up gives 10 when
    // the cut-short last one is counted.
    parse.wholeSectors = (parse.fileSize - ss) / ss;
    parse.anySectors = (parse.fileSize - ss + ss - 1) / ss;
    parse.perSector = quint32(ss / 4);
    parse.fatCount = u32(p + 0x2C);
    parse.firstDir = u32(p + 0x30);
    m_miniCutoff = u32(p + 0x38);
    parse.firstMiniFat = u32(p + 0x3C);
    parse.miniFatCount = u32(p + 0x40);
    parse.firstDifat = u32(p + 0x44);
    parse.difatCount = u32(p + 0x48);
    // A count above the whole sectors cannot be real and would drive large allocations below.
    if (parse.fatCount > parse.wholeSectors || parse.miniFatCount > parse.wholeSectors
        || parse.difatCount > parse.wholeSectors)
        parse.damaged("sector counts");
}

// The header lists the first 109 FAT sectors from offset 0x4C; each DIFAT sector adds perSector -
// 1 more and names the next DIFAT sector in its last slot.
void OleContainer::readFat(Parse &parse)
{
    // The FAT's own sectors, from the header and the DIFAT chain.
    const char *header = parse.file.head().constData();
    const quint32 fatCount = parse.fatCount;
    const quint32 perSector = parse.perSector;
    m_fatSectors.reserve(fatCount);
    for (quint32 i = 0; i < 109 && m_fatSectors.size() < fatCount; ++i)
        m_fatSectors.push_back(u32(header + 0x4C + 4 * i));
    for (quint32 difat = parse.firstDifat; m_fatSectors.size() < fatCount;) {
        // The header's DIFAT count bounds the chain, and the repeat test below stops a chain that
        // loops back.
        if (difat >= parse.wholeSectors || m_difatSectors.size() >= parse.difatCount)
            parse.damaged("DIFAT chain");
        if (std::find(m_difatSectors.begin(), m_difatSectors.end(), difat) != m_difatSectors.end())
            parse.damaged("DIFAT chain");
        m_difatSectors.push_back(difat);
        const char *d = parse.sector(difat);
        for (quint32 i = 0; i + 1 < perSector && m_fatSectors.size() < fatCount; ++i)
            m_fatSectors.push_back(u32(d + 4 * i));
        difat = u32(d + 4 * (perSector - 1));
    }
    // Fetches the FAT sectors that lie inside the file in one request; any others fail in the loop
    // below.
    parse.file.fetch(parse.wholePart(m_fatSectors));
    m_fat.resize(size_t(fatCount) * perSector);
    for (quint32 i = 0; i < fatCount; ++i) {
        if (m_fatSectors[i] >= parse.wholeSectors)
            parse.damaged("FAT sector");
        const char *f = parse.sector(m_fatSectors[i]);
        for (quint32 k = 0; k < perSector; ++k)
            m_fat[size_t(i) * perSector + k] = u32(f + 4 * k);
    }
    // Entries past the file's end can only point outside it.
    if (m_fat.size() > parse.anySectors)
        m_fat.resize(size_t(parse.anySectors));

    // FAT and DIFAT sectors are claimed before any chain is walked, so no stream, directory or
    // mini chain may reuse them.
    parse.sectors.emplace(m_fat, parse.anySectors, parse.damaged);
    for (quint32 s : m_fatSectors)
        parse.sectors->claim(s, "FAT sector used twice");
    for (quint32 s : m_difatSectors)
        parse.sectors->claim(s, "DIFAT sector used twice");
}

void OleContainer::readDirectoryChain(Parse &parse)
{
    // The directory needs at least one sector, and every one must be whole because entries are
    // read straight from them.
    m_dirSectors = parse.sectors->walk(parse.firstDir, 1, "directory chain");
    for (quint32 s : m_dirSectors) {
        if (s >= parse.wholeSectors)
            parse.damaged("directory past the end of the file");
    }
}

void OleContainer::readMiniFat(Parse &parse)
{
    // The mini FAT is walked only when the header gives a count and a start.
    if (parse.miniFatCount > 0 && parse.firstMiniFat != EndOfChain)
        m_miniFatSectors = parse.sectors->walk(parse.firstMiniFat, 1, "mini FAT chain");
    // Read with the directory: both are needed, and they often lie side by side.
    std::vector<quint32> wanted = parse.wholePart(m_miniFatSectors);
    wanted.insert(wanted.end(), m_dirSectors.begin(), m_dirSectors.end());
    parse.file.fetch(std::move(wanted));
    const quint32 perSector = parse.perSector;
    m_miniFat.resize(m_miniFatSectors.size() * perSector);
    for (size_t i = 0; i < m_miniFatSectors.size(); ++i) {
        if (m_miniFatSectors[i] >= parse.wholeSectors)
            parse.damaged("mini FAT past the end of the file");
        const char *f = parse.sector(m_miniFatSectors[i]);
        for (quint32 k = 0; k < perSector; ++k)
            m_miniFat[i * perSector + k] = u32(f + 4 * k);
    }
}

namespace {

// Entry i lies in directory sector i / perSector, at (i % perSector) * EntrySize within it.
const char *entryIn(SectorFile &file, const std::vector<quint32> &dirSectors, quint64 ss, quint64 i)
{
    const quint64 perSector = ss / EntrySize;
    return file.sector(dirSectors[size_t(i / perSector)]) + (i % perSector) * EntrySize;
}

} // namespace

// The name length at offset 64 counts bytes, with the terminating null: 40 bytes give 19
// characters.
void OleContainer::loadEntry(Parse &parse, quint64 index, Kind kind)
{
    const char *e = entryIn(parse.file, m_dirSectors, parse.ss, index);
    const quint16 nameBytes = u16(e + 64);
    if (nameBytes < 2 || nameBytes > 64 || nameBytes % 2)
        parse.damaged("entry name");
    Entry &entry = m_entries[size_t(index)];
    entry.kind = kind;
    qsizetype length = nameBytes / 2 - 1;
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        // fromRawData does not copy, so the name (and the class id below) refer to the
        // SectorFile's sector memory, which must stay valid while the entry is used.
        entry.name = QString::fromRawData(reinterpret_cast<const QChar *>(e), length);
    } else {
        entry.name.resize(length);
        for (qsizetype k = 0; k < length; ++k)
            entry.name[k] = QChar(u16(e + 2 * k));
    }
    entry.classId = QByteArray::fromRawData(e + 80, 16);
    entry.start = u32(e + 116);
    entry.size = m_sectorShift == 9 ? u32(e + 120) : u64(e + 120); // version 3 ignores the high half
}

// Reads every type byte, requires entry 0 to be the root, then lists each storage's children by
// walking the binary tree of siblings that starts at the storage's offset 76, with left and right
// at 68 and 72. Within each storage, names must be unique regardless of case, and no storage may
// bear a property stream's name. At the end, every entry that is not Empty must have been reached.
void OleContainer::readDirectory(Parse &parse)
{
    // Every entry, then the tree from the root.
    const quint64 entryCount = parse.entryCount = quint64(m_dirSectors.size()) * (parse.ss / EntrySize);
    auto entryAt = [&](quint64 i) { return entryIn(parse.file, m_dirSectors, parse.ss, i); };
    m_entries.resize(size_t(entryCount));
    std::vector<quint8> &types = parse.types;
    types.resize(size_t(entryCount));
    for (quint64 i = 0; i < entryCount; ++i)
        types[size_t(i)] = quint8(entryAt(i)[66]);
    if (types[0] != Root)
        parse.damaged("root entry");
    loadEntry(parse, 0, Root);
    std::vector<bool> reached(size_t(entryCount), false);
    reached[0] = true;
    // Storages still to list, with their depth; siblings form a binary tree per storage.
    std::vector<std::pair<int, int>> storages{{0, 0}};
    std::vector<quint32> stack;
    while (!storages.empty()) {
        const auto [storage, depth] = storages.back();
        storages.pop_back();
        if (depth > kMaxDepth)
            parse.damaged("storages nest too deeply");
        std::vector<int> children;
        stack.assign(1, u32(entryAt(quint64(storage)) + 76));
        while (!stack.empty()) {
            const quint32 id = stack.back();
            stack.pop_back();
            if (id == NoStream)
                continue;
            // An id that is out of range or already reached is a cycle or an entry shared by two
            // trees.
            if (id >= entryCount || reached[id])
                parse.damaged("directory tree");
            reached[id] = true;
            const quint8 type = types[id];
            if (type != Storage && type != Stream)
                parse.damaged("directory entry type");
            loadEntry(parse, id, Kind(type));
            const char *e = entryAt(id);
            // Right first, so that the left subtree is listed first.
            stack.push_back(u32(e + 72));
            stack.push_back(u32(e + 68));
            children.push_back(int(id));
            if (type == Storage)
                storages.emplace_back(int(id), depth + 1);
        }
        // Each pair of siblings is compared once; the cost is quadratic in a storage's children.
        for (size_t a = 0; a < children.size(); ++a) {
            const Entry &child = m_entries[size_t(children[a])];
            if (child.kind == Storage
                && (child.name == QLatin1String("\005SummaryInformation")
                    || child.name == QLatin1String("\005DocumentSummaryInformation")))
                parse.damaged("a storage named like a property set");
            for (size_t b = a + 1; b < children.size(); ++b) {
                if (sameName(child.name, m_entries[size_t(children[b])].name))
                    parse.damaged("two entries of one name");
            }
        }
        // The children keep the order in which the tree walk found them.
        m_entries[size_t(storage)].children = std::move(children);
    }
    for (quint64 i = 0; i < entryCount; ++i) {
        if (!reached[size_t(i)] && types[size_t(i)] != Empty)
            parse.damaged("directory entry outside the tree");
    }
}

void OleContainer::checkStreams(Parse &parse)
{
    // The mini stream and every stream's chain: each inside the file, no sector used twice.
    const quint64 ss = parse.ss;
    const quint64 fileSize = parse.fileSize;
    const auto &damaged = parse.damaged;
    ChainWalker &sectors = *parse.sectors;
    const Entry &root = m_entries.front();
    const quint64 miniSize = root.size;
    if (miniSize > fileSize)
        damaged("mini stream size");
    // The mini stream needs ceil(miniSize / ss) sectors: 1000 bytes with ss 512 need 2.
    if (miniSize > 0)
        m_miniStreamSectors = sectors.walk(root.start, (miniSize + ss - 1) >> m_sectorShift, "mini stream");
    // Mini sectors are counted from the mini stream's size, capped at the mini FAT's length; their
    // chains get their own walker, so no mini sector serves two streams.
    const quint64 miniSectors = std::min<quint64>((miniSize + 63) >> MiniShift, m_miniFat.size());
    ChainWalker minis(m_miniFat, miniSectors, damaged);
    // Starts at 1: entry 0 is the root, whose chain is the mini stream checked above.
    for (quint64 i = 1; i < parse.entryCount; ++i) {
        const Entry &e = m_entries[size_t(i)];
        if (e.kind != Stream || e.size == 0)
            continue;
        if (e.size > fileSize)
            damaged("stream size");
        if (e.size < m_miniCutoff) {
            // Mini sectors of 64 bytes: a 200-byte stream needs 4, and 200 - 192 = 8 bytes are
            // used in the last.
            const quint64 count = (e.size + 63) >> MiniShift;
            const auto chain = minis.walk(e.start, count, "mini stream chain");
            // The last mini sector's bytes in use must lie inside the mini stream and the file.
            const quint64 last = chain[size_t(count - 1)];
            const quint64 used = e.size - ((count - 1) << MiniShift);
            // The end of the used bytes as a position in the mini stream; it must not pass the
            // mini stream's size.
            const quint64 at = (last << MiniShift) + used;
            if (at > miniSize)
                damaged("mini stream chain");
            const quint64 in = (last << MiniShift) & (ss - 1);
            // The mini sector's byte position, shifted by the sector shift, indexes the mini
            // stream's own chain to give the file sector that hosts it.
            const quint64 hostSector = m_miniStreamSectors[size_t((last << MiniShift) >> m_sectorShift)];
            if ((hostSector + 1) * ss + in + used > fileSize)
                damaged("stream past the end of the file");
            // Every mini sector but the last must have all 64 bytes inside the file.
            for (quint64 k = 0; k + 1 < count; ++k) {
                const quint64 m = chain[size_t(k)];
                const quint64 host = m_miniStreamSectors[size_t((m << MiniShift) >> m_sectorShift)];
                if ((host + 1) * ss + ((m << MiniShift) & (ss - 1)) + 64 > fileSize)
                    damaged("stream past the end of the file");
            }
        } else {
            // A 1300-byte stream with ss 512 needs 3 sectors, of which the last uses 276 bytes; if
            // that sector is s, (s + 1) * 512 + 276 must not pass the file's size.
            const quint64 count = (e.size + ss - 1) >> m_sectorShift;
            const auto chain = sectors.walk(e.start, count, "stream chain");
            for (quint64 k = 0; k + 1 < count; ++k) {
                if (chain[size_t(k)] >= parse.wholeSectors)
                    damaged("stream past the end of the file");
            }
            const quint64 used = e.size - ((count - 1) << m_sectorShift);
            if ((quint64(chain[size_t(count - 1)]) + 1) * ss + used > fileSize)
                damaged("stream past the end of the file");
        }
    }
    // Mini sectors in use must lie inside the mini stream's chain.
    if (miniSize > 0 && (m_miniStreamSectors.size() << m_sectorShift) < miniSize)
        damaged("mini stream");
}

// Returns the file sector and the offset within it for a byte offset in the stream. In the mini
// case, with chain[2] = 7 and ss 512, offset 130 gives 7 * 64 + 2 = 450 in the mini stream, which
// is byte 450 of the mini stream's first sector.
std::pair<quint32, quint64> OleContainer::locate(const std::vector<quint32> &chain, bool mini, quint64 offset) const
{
    if (!mini)
        return {chain[size_t(offset >> m_sectorShift)], offset & ((quint64(1) << m_sectorShift) - 1)};
    const quint64 at = (quint64(chain[size_t(offset >> MiniShift)]) << MiniShift) + (offset & (MiniSize - 1));
    return {m_miniStreamSectors[size_t(at >> m_sectorShift)], at & ((quint64(1) << m_sectorShift) - 1)};
}

// Writes each range at out + offset, so out must hold the stream's bytes up to the largest range
// end. The chain follows the table unchecked, so the stream must be an entry of this container,
// whose chains parse() walked.
void OleContainer::readStream(const Entry &stream, const std::vector<Range> &ranges, char *out) const
{
    quint64 end = 0;
    for (const auto &[offset, length] : ranges)
        end = std::max(end, offset + length);
    // No ranges, or only empty ones, read nothing.
    if (end == 0)
        return;
    // The chain as far as the ranges reach, in sectors or mini sectors.
    const bool mini = stream.size < m_miniCutoff;
    const quint32 shift = mini ? quint32(MiniShift) : m_sectorShift;
    const std::vector<quint32> &table = mini ? m_miniFat : m_fat;
    std::vector<quint32> chain;
    chain.reserve(size_t(((end - 1) >> shift) + 1));
    // Follows the chain only as far as the furthest range needs: ((end - 1) >> shift) + 1 links.
    for (quint32 s = stream.start; chain.size() <= (end - 1) >> shift; s = table[s])
        chain.push_back(s);
    std::vector<quint32> wanted;
    for (const auto &[offset, length] : ranges) {
        // Gathers the sectors that cover every range, skipping empty ones, so a single fetch
        // brings them all in.
        for (quint64 k = offset >> shift; length > 0 && k <= (offset + length - 1) >> shift; ++k)
            wanted.push_back(locate(chain, mini, k << shift).first);
    }
    m_file->fetch(std::move(wanted));
    const quint64 unit = quint64(1) << shift;
    for (const auto &[offset, length] : ranges) {
        for (quint64 at = offset; at < offset + length;) {
            // Copies up to the next unit boundary at most: with 512-byte sectors, at 500 and end
            // 1100, the copies are 12, 512 and 76 bytes.
            const quint64 n = std::min(unit - (at & (unit - 1)), offset + length - at);
            const auto [sector, in] = locate(chain, mini, at);
            std::memcpy(out + at, m_file->sector(sector) + in, size_t(n));
            at += n;
        }
    }
}

// Exact, case-sensitive match among the storage's children; returns -1 when none matches.
int OleContainer::child(const Entry &storage, QAnyStringView name) const
{
    for (int i : storage.children) {
        if (QAnyStringView::compare(m_entries[size_t(i)].name, name) == 0)
            return i;
    }
    return -1;
}

// Pointers into m_bytes, valid while this container lives; adjacent pieces merge, so a stream
// whose sectors run in file order is a single piece.
std::vector<OleContainer::Piece> OleContainer::pieces(const Entry &stream) const
{
    std::vector<Piece> out;
    const char *p = m_bytes.constData();
    const quint64 ss = quint64(1) << m_sectorShift;
    quint64 remaining = stream.size;
    if (remaining == 0)
        return out;
    if (remaining < m_miniCutoff) {
        out.reserve(size_t((remaining + 63) >> MiniShift));
        for (quint32 m = stream.start; remaining > 0; m = m_miniFat[m]) {
            const quint64 offset = quint64(m) << MiniShift;
            const quint64 host = m_miniStreamSectors[size_t(offset >> m_sectorShift)];
            const quint64 n = std::min<quint64>(remaining, 64);
            // A mini sector's 64 bytes sit within its host sector at the position locate() would
            // compute.
            const char *at = p + (host + 1) * ss + (offset & (ss - 1));
            if (!out.empty() && out.back().first + out.back().second == at)
                out.back().second += qsizetype(n);
            else
                out.emplace_back(at, qsizetype(n));
            remaining -= n;
        }
    } else {
        out.reserve(size_t((remaining + ss - 1) >> m_sectorShift));
        for (quint32 s = stream.start; remaining > 0; s = m_fat[s]) {
            const quint64 n = std::min<quint64>(remaining, ss);
            const char *at = p + (quint64(s) + 1) * ss;
            // Consecutive sectors make one piece.
            if (!out.empty() && out.back().first + out.back().second == at)
                out.back().second += qsizetype(n);
            else
                out.emplace_back(at, qsizetype(n));
            remaining -= n;
        }
    }
    return out;
}

// The stream's bytes, copied piece by piece in chain order.
QByteArray OleContainer::streamData(const Entry &stream) const
{
    QByteArray out(qsizetype(stream.size), Qt::Uninitialized);
    char *dst = out.data();
    for (const Piece &piece : pieces(stream)) {
        std::memcpy(dst, piece.first, size_t(piece.second));
        dst += piece.second;
    }
    return out;
}

// The two files usually cut their pieces at different places, so both lists are walked in step,
// comparing the shorter remainder each time; equal sizes make them end together.
bool OleContainer::sameStream(const Entry &mine, const OleContainer &other, const Entry &theirs) const
{
    if (mine.size != theirs.size)
        return false;
    const auto a = pieces(mine);
    const auto b = other.pieces(theirs);
    size_t i = 0, j = 0;
    qsizetype ai = 0, bj = 0;
    while (i < a.size() && j < b.size()) {
        const qsizetype n = std::min(a[i].second - ai, b[j].second - bj);
        if (std::memcmp(a[i].first + ai, b[j].first + bj, size_t(n)) != 0)
            return false;
        ai += n;
        bj += n;
        if (ai == a[i].second) {
            ++i;
            ai = 0;
        }
        if (bj == b[j].second) {
            ++j;
            bj = 0;
        }
    }
    return i == a.size() && j == b.size();
}

// A class id, child count or depth past kMaxDepth that does not match returns false rather than
// throwing. Equal counts plus a match found for each of this storage's children make a one-to-one
// pairing, since readDirectory keeps names unique.
bool OleContainer::sameStorage(const Entry &mine, const OleContainer &other, const Entry &theirs, int depth) const
{
    if (mine.classId != theirs.classId || mine.children.size() != theirs.children.size() || depth > kMaxDepth)
        return false;
    for (int i : mine.children) {
        const Entry &e = m_entries[size_t(i)];
        const int j = other.child(theirs, e.name);
        if (j < 0)
            return false;
        const Entry &t = other.entry(j);
        if (t.kind != e.kind)
            return false;
        if (e.kind == Storage ? !sameStorage(e, other, t, depth + 1) : !sameStream(e, other, t))
            return false;
    }
    return true;
}

// True when `written` has the same root class id, each replaced name as a stream holding exactly
// its new bytes, and every other root child of this container unchanged, with no extra children.
bool OleContainer::sameContentExcept(const OleContainer &written, const std::map<QByteArray, QByteArray> &replaced) const
{
    const Entry &mine = root();
    const Entry &theirs = written.root();
    if (mine.classId != theirs.classId)
        return false;
    size_t count = mine.children.size();
    for (const auto &[name, bytes] : replaced) {
        const QString n = QString::fromLatin1(name);
        const int j = written.child(theirs, n);
        if (j < 0 || written.entry(j).kind != Stream || written.entry(j).size != quint64(bytes.size()))
            return false;
        const char *expected = bytes.constData();
        for (const auto &[data, n] : written.pieces(written.entry(j))) {
            if (std::memcmp(data, expected, size_t(n)) != 0)
                return false;
            expected += n;
        }
        // A replaced name the original lacks is a child the written root gains, so the expected
        // count grows by one.
        if (child(mine, n) < 0)
            ++count;
    }
    if (theirs.children.size() != count)
        return false;
    for (int i : mine.children) {
        const Entry &e = m_entries[size_t(i)];
        // Replaced streams were checked against their new bytes above.
        if (e.kind == Stream && isReplaced(e.name, replaced))
            continue;
        const int j = written.child(theirs, e.name);
        if (j < 0 || written.entry(j).kind != e.kind)
            return false;
        const Entry &t = written.entry(j);
        if (e.kind == Storage ? !sameStorage(e, written, t, 1) : !sameStream(e, written, t))
            return false;
    }
    return true;
}
