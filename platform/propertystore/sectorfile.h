#pragma once
// The sectors of a compound file, read as they are asked for: one first read of the file's
// start (the whole file when it is small), then pread() of the sectors beyond it, neighbouring
// ones in one call. A sector is read at most once; what is read stays until the object goes.
#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <vector>

class SectorFile {
public:
    // Thrown when the file holds fewer bytes than its size said: it changed while it was read.
    struct Changed {};

    // A file already in memory: every sector is there.
    explicit SectorFile(const QByteArray &bytes);
    // The file open as `fd` (not owned), of `size` bytes: reads its first `firstRead` bytes
    // now. Throws PropertyError naming `label` when it cannot be read, Changed when it ends early.
    SectorFile(int fd, quint64 size, qsizetype firstRead, const QString &label);

    quint64 size() const { return m_size; }
    // The first bytes of the file (at least 512 when the file has them).
    const QByteArray &head() const { return m_head; }
    // True when every byte of the file is in head().
    bool whole() const { return quint64(m_head.size()) == m_size; }
    void setSectorShift(quint32 shift) { m_shift = shift; }

    // Sector `s`; bytes of it past the file's end read as zero (in a file held whole they are
    // not there: callers read only bytes inside the file). Throws PropertyError for a sector
    // that starts past the end: the container's checks keep its readers from asking for one.
    const char *sector(quint32 s);
    // Reads the sectors among `wanted` not read yet, each run of neighbours in one call.
    void fetch(std::vector<quint32> wanted);

    quint64 bytesRead() const { return m_bytesRead; }
    int reads() const { return m_reads; }

private:
    struct Run {
        quint32 count = 0;
        std::unique_ptr<char[]> data;
    };
    bool inHead(quint32 s) const;
    const char *cached(quint32 s) const;
    void readAt(char *to, quint64 offset, quint64 length);
    [[noreturn]] void pastTheEnd() const;

    int m_fd = -1;
    quint64 m_size = 0;
    quint32 m_shift = 9;
    QString m_label;
    QByteArray m_head;
    std::map<quint32, Run> m_runs; // by first sector
    quint64 m_bytesRead = 0;
    int m_reads = 0;
};
