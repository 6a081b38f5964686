// Rewriting a few root streams of a parsed compound file over its own bytes: the cheap way to
// save a document whose property streams changed, without laying the whole file out anew.
#include "olecontainer.h"

#include "oleformat.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

using namespace OleFormat;

struct Refused {}; // the change needs a new container

class Patch {
public:
    Patch(QByteArray &image, quint32 sectorShift, std::vector<quint32> fatSectors,
          std::vector<quint32> miniFatSectors, std::vector<quint32> miniStreamSectors,
          const std::vector<quint32> &dirSectors, const std::vector<quint32> &difatSectors)
        : m_image(image), m_shift(sectorShift), m_ss(quint64(1) << sectorShift), m_perSector(quint32(m_ss / 4)),
          m_fatSectors(std::move(fatSectors)), m_miniFatSectors(std::move(miniFatSectors)),
          m_miniStream(std::move(miniStreamSectors)), m_dirSectors(dirSectors), m_hasDifatSectors(!difatSectors.empty())
    {
        // Whole sectors only: a last sector cut short by its writer is filled out.
        const quint64 tail = quint64(m_image.size()) % m_ss;
        if (tail)
            m_image.append(qsizetype(m_ss - tail), '\0');
        m_sectorCount = quint32(quint64(m_image.size()) / m_ss - 1);
        // The sectors of every chain the parse walked have a next link or an end mark in the
        // FAT, never the free mark; the FAT's and DIFAT's own sectors may carry it (some
        // writers leave them so), so they are kept out by name.
        m_fatOrDifat.assign(m_sectorCount, false);
        using List = const std::vector<quint32> *;
        for (List list : {List(&m_fatSectors), &difatSectors}) {
            for (quint32 s : *list) {
                if (s < m_sectorCount)
                    m_fatOrDifat[s] = true;
            }
        }
        m_miniCount = quint32((rootSize() + MiniSize - 1) / MiniSize);
        // A last mini sector cut short by the mini stream's size is never handed out.
        m_miniWhole = quint32(rootSize() / MiniSize);
    }

    // Gives back the sectors of a stream, zeroed, so that no old value stays behind.
    void release(quint64 oldSize, quint32 oldStart, quint64 cutoff)
    {
        const bool wasMini = oldSize < cutoff;
        for (quint32 s : chain(oldStart, oldSize, wasMini)) {
            if (wasMini) {
                setMiniFat(s, FreeSector);
                std::memset(miniAt(s), 0, MiniSize);
            } else {
                setFat(s, FreeSector);
                std::memset(sectorAt(s), 0, size_t(m_ss));
            }
        }
    }

    // Writes `bytes` as the stream of directory entry `entry`, in the first free sectors.
    // Sectors handed out here are linked only at the end: the hints, which only move forward
    // within one stream, keep them from being handed out twice.
    void place(int entry, quint64 cutoff, const QByteArray &bytes)
    {
        m_freeHint = 0; // what was given back comes first
        m_miniHint = 0;
        const quint64 size = quint64(bytes.size());
        const bool mini = size < cutoff;
        const quint64 unit = mini ? MiniSize : m_ss;
        const quint64 count = (size + unit - 1) / unit;
        std::vector<quint32> sectors;
        sectors.reserve(size_t(count));
        for (quint64 k = 0; k < count; ++k)
            sectors.push_back(mini ? allocateMini() : allocate());
        for (size_t k = 0; k < sectors.size(); ++k) {
            const quint32 next = k + 1 < sectors.size() ? sectors[k + 1] : EndOfChain;
            const quint64 from = k * unit;
            const quint64 n = std::min<quint64>(unit, size - from);
            char *at = mini ? miniAt(sectors[k]) : sectorAt(sectors[k]);
            std::memcpy(at, bytes.constData() + from, size_t(n));
            std::memset(at + n, 0, size_t(unit - n));
            mini ? setMiniFat(sectors[k], next) : setFat(sectors[k], next);
        }
        char *e = entryAt(entry);
        qToLittleEndian<quint32>(sectors.empty() ? EndOfChain : sectors.front(), e + 116);
        writeSize(e, size);
    }

    // Cuts off mini sectors at the end of the mini stream that no stream uses, with the sectors
    // and the mini FAT that held only them. Before streams of whole sectors are placed, so that
    // they can take what this gives back.
    void trimMiniStream()
    {
        const quint64 miniEntries = quint64(m_miniFatSectors.size()) * m_perSector;
        quint32 used = m_miniCount;
        while (used > 0 && (used - 1 >= miniEntries || miniFat(used - 1) == FreeSector))
            --used;
        if (used == m_miniCount)
            return;
        m_miniCount = m_miniWhole = used;
        writeSize(entryAt(0), quint64(used) * MiniSize);
        const size_t hosts = size_t((quint64(used) * MiniSize + m_ss - 1) >> m_shift);
        cutChain(m_miniStream, hosts, entryAt(0) + 116);
        const size_t tables = size_t((quint64(used) + m_perSector - 1) / m_perSector);
        if (tables < m_miniFatSectors.size()) {
            cutChain(m_miniFatSectors, tables, header() + 0x3C);
            qToLittleEndian<quint32>(quint32(m_miniFatSectors.size()), header() + 0x40);
        }
    }

    // Cuts off the free sectors at the end of the file, and FAT sectors that map nothing left
    // in it. A document shrinks back when its streams do.
    void trimEnd()
    {
        for (;;) {
            quint32 end = m_sectorCount;
            while (end > 0 && isFree(end - 1))
                --end;
            if (end < m_sectorCount) {
                m_image.resize(qsizetype((quint64(end) + 1) * m_ss));
                m_sectorCount = end;
            }
            if (!dropLastFatSector())
                return;
        }
    }

private:
    bool isFree(quint32 s) const
    {
        const bool fatOrDifat = s < m_fatOrDifat.size() && m_fatOrDifat[s];
        return !fatOrDifat && s < fatEntries() && fat(s) == FreeSector;
    }

    // The FAT's last sector, when it maps no sector of the file but itself, goes with them; its
    // own sector is then free, or past the end. Not where the DIFAT lists FAT sectors too.
    bool dropLastFatSector()
    {
        if (m_hasDifatSectors || m_fatSectors.size() <= 1)
            return false;
        const quint32 last = m_fatSectors.back();
        const quint64 firstMapped = quint64(m_fatSectors.size() - 1) * m_perSector;
        const bool atEnd = quint64(last) + 1 == m_sectorCount;
        if (firstMapped < quint64(m_sectorCount) - (atEnd ? 1 : 0))
            return false;
        if (atEnd) {
            m_image.resize(qsizetype(quint64(last) * m_ss + m_ss));
            --m_sectorCount;
        } else {
            std::memset(sectorAt(last), 0, size_t(m_ss));
            setFat(last, FreeSector);
        }
        if (last < m_fatOrDifat.size())
            m_fatOrDifat[last] = false;
        m_fatSectors.pop_back();
        qToLittleEndian<quint32>(FreeSector, header() + 0x4C + 4 * m_fatSectors.size());
        qToLittleEndian<quint32>(quint32(m_fatSectors.size()), header() + 0x2C);
        return true;
    }

    // Keeps the first `keep` sectors of a chain and frees the rest; `start` is where the
    // chain's first sector is named, for a chain cut to nothing.
    void cutChain(std::vector<quint32> &chain, size_t keep, char *start)
    {
        if (keep >= chain.size())
            return;
        for (size_t k = keep; k < chain.size(); ++k) {
            std::memset(sectorAt(chain[k]), 0, size_t(m_ss));
            setFat(chain[k], FreeSector);
        }
        chain.resize(keep);
        if (chain.empty())
            qToLittleEndian<quint32>(EndOfChain, start);
        else
            setFat(chain.back(), EndOfChain);
    }

    // The chain of a stream's sectors, in the FAT or the mini FAT.
    std::vector<quint32> chain(quint32 start, quint64 size, bool mini) const
    {
        std::vector<quint32> out;
        const quint64 count = mini ? (size + MiniSize - 1) / MiniSize : (size + m_ss - 1) >> m_shift;
        out.reserve(size_t(count));
        for (quint32 s = start; out.size() < count; s = mini ? miniFat(s) : fat(s))
            out.push_back(s);
        return out;
    }

    char *sectorAt(quint32 s) { return m_image.data() + (quint64(s) + 1) * m_ss; }
    char *entryAt(int i)
    {
        const quint32 perSector = quint32(m_ss / EntrySize);
        return sectorAt(m_dirSectors[size_t(quint32(i) / perSector)]) + (quint32(i) % perSector) * EntrySize;
    }
    char *miniAt(quint32 m)
    {
        const quint64 offset = quint64(m) * MiniSize;
        return sectorAt(m_miniStream[size_t(offset >> m_shift)]) + (offset & (m_ss - 1));
    }
    char *header() { return m_image.data(); }
    quint64 rootSize()
    {
        const char *e = entryAt(0);
        return m_shift == 9 ? qFromLittleEndian<quint32>(e + 120) : qFromLittleEndian<quint64>(e + 120);
    }
    void writeSize(char *e, quint64 size)
    {
        // Version 3 keeps the high half zero.
        qToLittleEndian<quint64>(size, e + 120);
    }

    quint32 fat(quint32 s) const
    {
        return qFromLittleEndian<quint32>(m_image.constData() + (quint64(m_fatSectors[s / m_perSector]) + 1) * m_ss
                                          + (s % m_perSector) * 4);
    }
    void setFat(quint32 s, quint32 value)
    {
        qToLittleEndian<quint32>(value, sectorAt(m_fatSectors[s / m_perSector]) + (s % m_perSector) * 4);
    }
    quint32 miniFat(quint32 m) const
    {
        return qFromLittleEndian<quint32>(m_image.constData()
                                          + (quint64(m_miniFatSectors[m / m_perSector]) + 1) * m_ss
                                          + (m % m_perSector) * 4);
    }
    void setMiniFat(quint32 m, quint32 value)
    {
        qToLittleEndian<quint32>(value, sectorAt(m_miniFatSectors[m / m_perSector]) + (m % m_perSector) * 4);
    }
    quint64 fatEntries() const { return quint64(m_fatSectors.size()) * m_perSector; }

    // A sector for a chain: the first one marked free in the FAT that is not the FAT's or the
    // DIFAT's own, else a new one at the end of the file.
    quint32 allocate()
    {
        for (; m_freeHint < m_sectorCount && m_freeHint < fatEntries(); ++m_freeHint) {
            const bool fatOrDifat = m_freeHint < m_fatOrDifat.size() && m_fatOrDifat[m_freeHint];
            if (!fatOrDifat && fat(m_freeHint) == FreeSector)
                return m_freeHint++;
        }
        for (;;) {
            const quint32 s = append();
            if (s < fatEntries()) {
                setFat(s, EndOfChain);
                return s;
            }
            // The FAT is full: the new sector becomes a FAT sector that lists itself.
            if (s != fatEntries() || m_fatSectors.size() >= HeaderDifatSlots || m_hasDifatSectors)
                throw Refused();
            std::memset(sectorAt(s), 0xFF, size_t(m_ss));
            qToLittleEndian<quint32>(s, header() + 0x4C + 4 * m_fatSectors.size());
            m_fatSectors.push_back(s);
            qToLittleEndian<quint32>(quint32(m_fatSectors.size()), header() + 0x2C);
            setFat(s, FatSector);
        }
    }
    quint32 append()
    {
        if (m_sectorCount >= 0xFFFFFFF0u)
            throw Refused();
        m_image.append(qsizetype(m_ss), '\0');
        return m_sectorCount++;
    }

    // A mini sector: the first one marked free in the mini FAT, else a new one at the end of
    // the mini stream, which grows by a sector where it must, and the mini FAT with it.
    quint32 allocateMini()
    {
        const quint64 miniEntries = quint64(m_miniFatSectors.size()) * m_perSector;
        for (; m_miniHint < m_miniWhole && m_miniHint < miniEntries; ++m_miniHint) {
            if (miniFat(m_miniHint) == FreeSector)
                return m_miniHint++;
        }
        const quint32 m = m_miniCount;
        if (m >= miniEntries)
            growMiniFat();
        if ((quint64(m) + 1) * MiniSize > quint64(m_miniStream.size()) * m_ss)
            growMiniStream();
        m_miniWhole = ++m_miniCount;
        qToLittleEndian<quint64>(quint64(m_miniCount) * MiniSize, entryAt(0) + 120);
        std::memset(miniAt(m), 0, MiniSize);
        setMiniFat(m, EndOfChain);
        return m;
    }
    void growMiniFat()
    {
        const quint32 s = allocate();
        std::memset(sectorAt(s), 0xFF, size_t(m_ss));
        setFat(s, EndOfChain);
        if (m_miniFatSectors.empty())
            qToLittleEndian<quint32>(s, header() + 0x3C);
        else
            setFat(m_miniFatSectors.back(), s);
        m_miniFatSectors.push_back(s);
        qToLittleEndian<quint32>(quint32(m_miniFatSectors.size()), header() + 0x40);
    }
    void growMiniStream()
    {
        const quint32 s = allocate();
        std::memset(sectorAt(s), 0, size_t(m_ss));
        setFat(s, EndOfChain);
        if (m_miniStream.empty())
            qToLittleEndian<quint32>(s, entryAt(0) + 116);
        else
            setFat(m_miniStream.back(), s);
        m_miniStream.push_back(s);
    }

    QByteArray &m_image;
    const quint32 m_shift;
    const quint64 m_ss;
    const quint32 m_perSector;
    std::vector<quint32> m_fatSectors;
    std::vector<quint32> m_miniFatSectors;
    std::vector<quint32> m_miniStream;
    const std::vector<quint32> &m_dirSectors;
    const bool m_hasDifatSectors;
    quint32 m_sectorCount = 0;
    std::vector<bool> m_fatOrDifat; // by sector, in the file as it was
    quint32 m_miniCount = 0; // mini sectors the mini stream's size reaches into
    quint32 m_miniWhole = 0; // of them, those it holds whole
    quint32 m_freeHint = 0;
    quint32 m_miniHint = 0;
};

} // namespace

bool OleContainer::patched(const std::map<QByteArray, QByteArray> &streams, QByteArray &image) const
{
    std::vector<std::pair<int, const QByteArray *>> targets;
    for (const auto &[name, bytes] : streams) {
        const int i = child(root(), QLatin1String(name));
        if (i < 0 || entry(i).kind != Stream || bytes.isEmpty())
            return false;
        targets.emplace_back(i, &bytes);
    }
    image.resize(m_bytes.size());
    std::memcpy(image.data(), m_bytes.constData(), size_t(m_bytes.size()));
    try {
        Patch patch(image, m_sectorShift, m_fatSectors, m_miniFatSectors, m_miniStreamSectors, m_dirSectors,
                    m_difatSectors);
        // Every old chain is given back before anything is placed, mini streams are placed
        // before the mini stream is cut to what they use, and streams of whole sectors last,
        // in what that gave back too: the file ends where the last sector in use does.
        for (const auto &[i, bytes] : targets)
            patch.release(entry(i).size, entry(i).start, m_miniCutoff);
        for (const auto &[i, bytes] : targets) {
            if (quint64(bytes->size()) < m_miniCutoff)
                patch.place(i, m_miniCutoff, *bytes);
        }
        patch.trimMiniStream();
        for (const auto &[i, bytes] : targets) {
            if (quint64(bytes->size()) >= m_miniCutoff)
                patch.place(i, m_miniCutoff, *bytes);
        }
        patch.trimEnd();
    } catch (const Refused &) {
        return false;
    }
    return true;
}
