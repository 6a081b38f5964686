#include "olecontainer.h"

#include "oleformat.h"

#include "propertystore.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

using OleFormat::EndOfChain;
using OleFormat::EntrySize;
using OleFormat::MiniShift;
using OleFormat::NoStream;
constexpr int kMaxDepth = 256; // storages inside storages; real files nest a few levels

const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

quint16 u16(const char *p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char *p) { return qFromLittleEndian<quint32>(p); }
quint64 u64(const char *p) { return qFromLittleEndian<quint64>(p); }

class Damage {
public:
    explicit Damage(const QString &label) : m_label(label) {}
    [[noreturn]] void operator()(const char *what) const
    {
        throw PropertyError(QStringLiteral("%1 is damaged or not an OLE compound document (%2).")
                                .arg(m_label, QLatin1String(what)));
    }

private:
    const QString &m_label;
};

// Walks the sector chains of one container, each sector at most once over all chains.
class ChainWalker {
public:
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
        if (needed > m_used.size())
            m_damage(what);
        chain.reserve(size_t(needed));
        for (quint32 s = start; s != EndOfChain;) {
            if (s >= m_table.size())
                m_damage(what);
            claim(s, what);
            chain.push_back(s);
            s = m_table[s];
        }
        if (chain.size() < needed)
            m_damage(what);
        return chain;
    }

private:
    const std::vector<quint32> &m_table;
    std::vector<bool> m_used;
    const Damage &m_damage;
};

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool isReplaced(const QString &name, const std::map<QByteArray, QByteArray> &replaced)
{
    for (const auto &entry : replaced) {
        if (name == QLatin1String(entry.first))
            return true;
    }
    return false;
}

} // namespace

OleContainer OleContainer::parse(const QByteArray &bytes, const QString &label)
{
    const Damage damaged(label);
    const char *p = bytes.constData();
    const quint64 fileSize = quint64(bytes.size());
    if (fileSize < 512 || std::memcmp(p, kSignature, 8) != 0)
        damaged("no compound-file header");
    OleContainer c;
    c.m_bytes = bytes;
    const quint16 major = u16(p + 0x1A);
    c.m_sectorShift = u16(p + 0x1E);
    if (u16(p + 0x1C) != 0xFFFE || !((major == 3 && c.m_sectorShift == 9) || (major == 4 && c.m_sectorShift == 12))
        || u16(p + 0x20) != MiniShift)
        damaged("header");
    const quint64 ss = quint64(1) << c.m_sectorShift;
    if (fileSize < ss)
        damaged("header");
    // Sectors that lie whole inside the file; a stream's last sector may be cut short.
    const quint64 wholeSectors = (fileSize - ss) / ss;
    const quint64 anySectors = (fileSize - ss + ss - 1) / ss;
    auto sectorAt = [&](quint32 s) { return p + (quint64(s) + 1) * ss; };
    const quint32 perSector = quint32(ss / 4);

    const quint32 fatCount = u32(p + 0x2C);
    const quint32 firstDir = u32(p + 0x30);
    c.m_miniCutoff = u32(p + 0x38);
    const quint32 firstMiniFat = u32(p + 0x3C);
    const quint32 miniFatCount = u32(p + 0x40);
    quint32 difat = u32(p + 0x44);
    const quint32 difatCount = u32(p + 0x48);
    if (fatCount > wholeSectors || miniFatCount > wholeSectors || difatCount > wholeSectors)
        damaged("sector counts");

    // The FAT's own sectors, from the header and the DIFAT chain.
    std::vector<quint32> fatSectors;
    fatSectors.reserve(fatCount);
    for (quint32 i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(u32(p + 0x4C + 4 * i));
    std::vector<quint32> difatSectors;
    while (fatSectors.size() < fatCount) {
        if (difat >= wholeSectors || difatSectors.size() >= difatCount)
            damaged("DIFAT chain");
        if (std::find(difatSectors.begin(), difatSectors.end(), difat) != difatSectors.end())
            damaged("DIFAT chain");
        difatSectors.push_back(difat);
        const char *d = sectorAt(difat);
        for (quint32 i = 0; i + 1 < perSector && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32(d + 4 * i));
        difat = u32(d + 4 * (perSector - 1));
    }
    c.m_fat.resize(size_t(fatCount) * perSector);
    for (quint32 i = 0; i < fatCount; ++i) {
        if (fatSectors[i] >= wholeSectors)
            damaged("FAT sector");
        const char *f = sectorAt(fatSectors[i]);
        for (quint32 k = 0; k < perSector; ++k)
            c.m_fat[size_t(i) * perSector + k] = u32(f + 4 * k);
    }
    // Entries past the file's end can only point outside it.
    if (c.m_fat.size() > anySectors)
        c.m_fat.resize(size_t(anySectors));

    ChainWalker sectors(c.m_fat, anySectors, damaged);
    for (quint32 s : fatSectors)
        sectors.claim(s, "FAT sector used twice");
    for (quint32 s : difatSectors)
        sectors.claim(s, "DIFAT sector used twice");

    const std::vector<quint32> dirSectors = sectors.walk(firstDir, 1, "directory chain");
    for (quint32 s : dirSectors) {
        if (s >= wholeSectors)
            damaged("directory past the end of the file");
    }
    const quint32 entriesPerSector = quint32(ss / EntrySize);
    const quint64 entryCount = quint64(dirSectors.size()) * entriesPerSector;
    auto entryAt = [&](quint64 i) {
        return sectorAt(dirSectors[size_t(i / entriesPerSector)]) + (i % entriesPerSector) * EntrySize;
    };

    std::vector<quint32> miniFatSectors;
    if (miniFatCount > 0 && firstMiniFat != EndOfChain)
        miniFatSectors = sectors.walk(firstMiniFat, 1, "mini FAT chain");
    c.m_miniFat.resize(miniFatSectors.size() * perSector);
    c.m_fatSectors = std::move(fatSectors);
    c.m_difatSectors = std::move(difatSectors);
    c.m_dirSectors = dirSectors;
    for (size_t i = 0; i < miniFatSectors.size(); ++i) {
        if (miniFatSectors[i] >= wholeSectors)
            damaged("mini FAT past the end of the file");
        const char *f = sectorAt(miniFatSectors[i]);
        for (quint32 k = 0; k < perSector; ++k)
            c.m_miniFat[i * perSector + k] = u32(f + 4 * k);
    }

    // The directory: every entry, then the tree from the root.
    c.m_entries.resize(size_t(entryCount));
    std::vector<quint8> types(static_cast<size_t>(entryCount));
    for (quint64 i = 0; i < entryCount; ++i)
        types[size_t(i)] = quint8(entryAt(i)[66]);
    if (types[0] != Root)
        damaged("root entry");
    auto load = [&](quint64 i, Kind kind) {
        const char *e = entryAt(i);
        const quint16 nameBytes = u16(e + 64);
        if (nameBytes < 2 || nameBytes > 64 || nameBytes % 2)
            damaged("entry name");
        Entry &entry = c.m_entries[size_t(i)];
        entry.kind = kind;
        qsizetype length = nameBytes / 2 - 1;
        if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            entry.name = QString::fromRawData(reinterpret_cast<const QChar *>(e), length);
        } else {
            entry.name.resize(length);
            for (qsizetype k = 0; k < length; ++k)
                entry.name[k] = QChar(u16(e + 2 * k));
        }
        entry.classId = QByteArray::fromRawData(e + 80, 16);
        entry.start = u32(e + 116);
        entry.size = c.m_sectorShift == 9 ? u32(e + 120) : u64(e + 120); // version 3 ignores the high half
    };
    load(0, Root);
    std::vector<bool> reached(size_t(entryCount), false);
    reached[0] = true;
    // Storages still to list, with their depth; siblings form a binary tree per storage.
    std::vector<std::pair<int, int>> storages{{0, 0}};
    std::vector<quint32> stack;
    while (!storages.empty()) {
        const auto [storage, depth] = storages.back();
        storages.pop_back();
        if (depth > kMaxDepth)
            damaged("storages nest too deeply");
        std::vector<int> children;
        stack.assign(1, u32(entryAt(quint64(storage)) + 76));
        while (!stack.empty()) {
            const quint32 id = stack.back();
            stack.pop_back();
            if (id == NoStream)
                continue;
            if (id >= entryCount || reached[id])
                damaged("directory tree");
            reached[id] = true;
            const quint8 type = types[id];
            if (type != Storage && type != Stream)
                damaged("directory entry type");
            load(id, Kind(type));
            const char *e = entryAt(id);
            // Right first, so that the left subtree is listed first.
            stack.push_back(u32(e + 72));
            stack.push_back(u32(e + 68));
            children.push_back(int(id));
            if (type == Storage)
                storages.emplace_back(int(id), depth + 1);
        }
        for (size_t a = 0; a < children.size(); ++a) {
            const Entry &child = c.m_entries[size_t(children[a])];
            if (child.kind == Storage
                && (child.name == QLatin1String("\005SummaryInformation")
                    || child.name == QLatin1String("\005DocumentSummaryInformation")))
                damaged("a storage named like a property set");
            for (size_t b = a + 1; b < children.size(); ++b) {
                if (sameName(child.name, c.m_entries[size_t(children[b])].name))
                    damaged("two entries of one name");
            }
        }
        c.m_entries[size_t(storage)].children = std::move(children);
    }
    for (quint64 i = 0; i < entryCount; ++i) {
        if (!reached[size_t(i)] && types[size_t(i)] != Empty)
            damaged("directory entry outside the tree");
    }

    // The mini stream and every stream's chain.
    Entry &root = c.m_entries.front();
    const quint64 miniSize = root.size;
    if (miniSize > fileSize)
        damaged("mini stream size");
    if (miniSize > 0)
        c.m_miniStreamSectors = sectors.walk(root.start, (miniSize + ss - 1) >> c.m_sectorShift, "mini stream");
    const quint64 miniSectors = std::min<quint64>((miniSize + 63) >> MiniShift, c.m_miniFat.size());
    ChainWalker minis(c.m_miniFat, miniSectors, damaged);
    for (quint64 i = 1; i < entryCount; ++i) {
        const Entry &e = c.m_entries[size_t(i)];
        if (e.kind != Stream || e.size == 0)
            continue;
        if (e.size > fileSize)
            damaged("stream size");
        if (e.size < c.m_miniCutoff) {
            const quint64 count = (e.size + 63) >> MiniShift;
            const auto chain = minis.walk(e.start, count, "mini stream chain");
            // The last mini sector's bytes in use must lie inside the mini stream and the file.
            const quint64 last = chain[size_t(count - 1)];
            const quint64 used = e.size - ((count - 1) << MiniShift);
            const quint64 at = (last << MiniShift) + used;
            if (at > miniSize)
                damaged("mini stream chain");
            const quint64 in = (last << MiniShift) & (ss - 1);
            const quint64 hostSector = c.m_miniStreamSectors[size_t((last << MiniShift) >> c.m_sectorShift)];
            if ((hostSector + 1) * ss + in + used > fileSize)
                damaged("stream past the end of the file");
            for (quint64 k = 0; k + 1 < count; ++k) {
                const quint64 m = chain[size_t(k)];
                const quint64 host = c.m_miniStreamSectors[size_t((m << MiniShift) >> c.m_sectorShift)];
                if ((host + 1) * ss + ((m << MiniShift) & (ss - 1)) + 64 > fileSize)
                    damaged("stream past the end of the file");
            }
        } else {
            const quint64 count = (e.size + ss - 1) >> c.m_sectorShift;
            const auto chain = sectors.walk(e.start, count, "stream chain");
            for (quint64 k = 0; k + 1 < count; ++k) {
                if (chain[size_t(k)] >= wholeSectors)
                    damaged("stream past the end of the file");
            }
            const quint64 used = e.size - ((count - 1) << c.m_sectorShift);
            if ((quint64(chain[size_t(count - 1)]) + 1) * ss + used > fileSize)
                damaged("stream past the end of the file");
        }
    }
    // Mini sectors in use must lie inside the mini stream's chain.
    if (miniSize > 0 && (c.m_miniStreamSectors.size() << c.m_sectorShift) < miniSize)
        damaged("mini stream");
    c.m_miniFatSectors = std::move(miniFatSectors);
    return c;
}

int OleContainer::child(const Entry &storage, QAnyStringView name) const
{
    for (int i : storage.children) {
        if (QAnyStringView::compare(m_entries[size_t(i)].name, name) == 0)
            return i;
    }
    return -1;
}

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

QByteArray OleContainer::streamView(const Entry &stream) const
{
    const auto parts = pieces(stream);
    if (parts.size() == 1)
        return QByteArray::fromRawData(parts.front().first, parts.front().second);
    return streamData(stream);
}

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
        if (child(mine, n) < 0)
            ++count;
    }
    if (theirs.children.size() != count)
        return false;
    for (int i : mine.children) {
        const Entry &e = m_entries[size_t(i)];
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
