/*
 * Serves a compound file's sectors by number, sector s being the 2^shift bytes that start at (s +
 * 1) << shift. A lookup tries the head read at construction, then the runs kept by first sector.
 * sector() fetches a missing sector once and throws when it starts past the end. The shift is to
 * be set before lookups, since stored runs are laid out by it.
 */
#include "sectorfile.h"

#include "propertystore.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

SectorFile::SectorFile(const QByteArray &bytes) : m_size(quint64(bytes.size())), m_head(bytes) {}

SectorFile::SectorFile(int fd, quint64 size, qsizetype firstRead, const QString &label)
    : m_fd(fd), m_size(size), m_label(label)
{
    // Reads min(size, firstRead) bytes: for a 3000-byte file and firstRead 4096 the head holds all
    // 3000 bytes, so whole() is true.
    m_head = QByteArray(qsizetype(std::min<quint64>(size, quint64(firstRead))), Qt::Uninitialized);
    readAt(m_head.data(), 0, quint64(m_head.size()));
}

void SectorFile::readAt(char *to, quint64 offset, quint64 length)
{
    ++m_reads;
    while (length > 0) {
        // pread may return fewer bytes than asked, so the loop advances and asks again; each call
        // asks for at most 1 GiB, and EINTR repeats the same call.
        const ssize_t n = ::pread(m_fd, to, size_t(std::min<quint64>(length, 1 << 30)), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw PropertyError(QStringLiteral("Cannot read %1.").arg(m_label));
        if (n == 0)
            throw Changed();
        to += n;
        offset += quint64(n);
        length -= quint64(n);
        m_bytesRead += quint64(n);
    }
}

bool SectorFile::inHead(quint32 s) const
{
    // With shift 9, sector 0 covers bytes 512 to 1023; a last sector cut short by the file's end
    // counts as in the head once the head reaches that end.
    const quint64 start = (quint64(s) + 1) << m_shift;
    const quint64 end = std::min(start + (quint64(1) << m_shift), m_size);
    return start < m_size && end <= quint64(m_head.size());
}

const char *SectorFile::cached(quint32 s) const
{
    if (inHead(s))
        return m_head.constData() + ((quint64(s) + 1) << m_shift);
    // The run starting at or before s: a run at 10 with count 3 holds 10, 11 and 12; for s = 13,
    // 13 - 10 >= 3 gives null.
    auto it = m_runs.upper_bound(s);
    if (it == m_runs.begin())
        return nullptr;
    --it;
    if (s - it->first >= it->second.count)
        return nullptr;
    return it->second.data.get() + (quint64(s - it->first) << m_shift);
}

const char *SectorFile::sector(quint32 s)
{
    if (const char *p = cached(s))
        return p;
    fetch({s});
    if (const char *p = cached(s))
        return p;
    pastTheEnd();
}

void SectorFile::pastTheEnd() const
{
    throw PropertyError(QStringLiteral("%1 is damaged or not an OLE compound document (sector past the end of the file).")
                            .arg(m_label));
}

void SectorFile::fetch(std::vector<quint32> wanted)
{
    if (whole())
        return;
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    wanted.erase(std::remove_if(wanted.begin(), wanted.end(), [this](quint32 s) { return cached(s) != nullptr; }),
                 wanted.end());
    const quint64 ss = quint64(1) << m_shift;
    for (size_t i = 0; i < wanted.size();) {
        size_t j = i + 1;
        // {9, 5, 7, 6, 5} has become {5, 6, 7, 9} and is read as two runs, 5 to 7 and 9.
        while (j < wanted.size() && wanted[j] == wanted[j - 1] + 1)
            ++j;
        const quint32 first = wanted[i];
        const quint32 count = quint32(j - i);
        const quint64 offset = (quint64(first) + 1) << m_shift;
        if (offset >= m_size)
            pastTheEnd();
        const quint64 length = std::min<quint64>(quint64(count) * ss, m_size - offset);
        Run run{count, std::unique_ptr<char[]>(new char[size_t(quint64(count) * ss)])};
        // A last sector cut short reads as zeros past the file's end.
        std::memset(run.data.get() + length, 0, size_t(quint64(count) * ss - length));
        readAt(run.data.get(), offset, length);
        m_runs.emplace(first, std::move(run));
        i = j;
    }
}
