#pragma once
// Finds literal tags in a package file read in chunks: a tag is found wherever it
// stands, also across two reads, and only a tail shorter than the longest tag is kept
// between reads. The text passed over can be collected (bounded) or copied to a device.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

class QIODevice;

class TagScanner {
public:
    static constexpr qint64 defaultChunk = 64 * 1024;
    explicit TagScanner(QIODevice &device, qint64 chunk = defaultChunk);

    struct Hit {
        int tag = -1;       // index into the tags asked for; -1: not found before the end
        qint64 offset = -1; // file offset of the tag's first byte
        bool overflow = false; // the collected text would have passed its limit
        bool writeFailed = false;
        explicit operator bool() const { return tag >= 0; }
    };

    // Moves to just after the first of `tags` that begins first (on a tie, the earlier in
    // the list). The bytes passed over are appended to `collect` (at most `collectLimit` of
    // them: beyond it the search stops with overflow) and written to `copyTo`.
    Hit find(const QList<QByteArrayView> &tags, QByteArray *collect = nullptr, qint64 collectLimit = 0,
             QIODevice *copyTo = nullptr);
    // The next byte that is not a tab, line feed, carriage return or blank, without moving
    // past it; -1 at the end of the file. Bytes of more than one read are looked at.
    int peekNonBlank();
    // Up to `n` next bytes, without moving past them (fewer at the end of the file).
    QByteArray peek(qsizetype n);
    // The file offset of the next byte the scanner will look at.
    qint64 position() const { return m_bufferStart + m_pos; }
    bool readFailed() const { return m_readFailed; }

private:
    bool readMore(); // appends one chunk; false at the end or on a read error
    void compact();

    QIODevice &m_device;
    qint64 m_chunk;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qint64 m_bufferStart = 0;
    bool m_readFailed = false;
};
