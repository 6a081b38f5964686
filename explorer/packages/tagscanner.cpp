/*
 * Reads a device in chunks into one buffer and searches it for literal tags, keeping only the
 * bytes not yet passed over. m_pos is the next unread byte in the buffer, and m_bufferStart is the
 * file offset of the buffer's first byte. Their sum is the file position of the scan, and compact
 * and readMore both keep that sum unchanged as the buffer moves.
 */
#include "explorer/packages/tagscanner.h"

#include <QIODevice>

TagScanner::TagScanner(QIODevice &device, qint64 chunk)
    : m_device(device), m_chunk(chunk), m_bufferStart(device.pos())
{
}

void TagScanner::compact()
{
    if (m_pos == 0)
        return;
    m_buffer.remove(0, m_pos);
    m_bufferStart += m_pos;
    m_pos = 0;
}

bool TagScanner::readMore()
{
    compact();
    const qsizetype old = m_buffer.size();
    // The buffer grows first so the device reads straight into it, then shrinks to what was read.
    // A read error counts as zero bytes and sets m_readFailed.
    m_buffer.resize(old + m_chunk);
    const qint64 got = m_device.read(m_buffer.data() + old, m_chunk);
    if (got < 0)
        m_readFailed = true;
    m_buffer.resize(old + qMax<qint64>(got, 0));
    return got > 0;
}

TagScanner::Hit TagScanner::find(const QList<QByteArrayView> &tags, QByteArray *collect, qint64 collectLimit,
                                 QIODevice *copyTo)
{
    qsizetype longest = 1;
    for (const QByteArrayView tag : tags)
        longest = qMax(longest, tag.size());
    Hit hit;
    // Hands the bytes [m_pos, end) over to the collector and the copy.
    auto pass = [&](qsizetype end) {
        const QByteArrayView bytes(m_buffer.constData() + m_pos, end - m_pos);
        if (collect) {
            if (collect->size() + bytes.size() > collectLimit) {
                hit.overflow = true;
                return false;
            }
            collect->append(bytes);
        }
        if (copyTo && !bytes.isEmpty() && copyTo->write(bytes.data(), bytes.size()) != bytes.size()) {
            hit.writeFailed = true;
            return false;
        }
        m_pos = end;
        return true;
    };
    for (;;) {
        qsizetype best = -1;
        for (int i = 0; i < tags.size(); ++i) {
            const qsizetype at = QByteArrayView(m_buffer).indexOf(tags[i], m_pos);
            // The strict "less than" keeps the earlier tag in the list when two tags start at the
            // same offset.
            if (at >= 0 && (best < 0 || at < best)) {
                best = at;
                hit.tag = i;
            }
        }
        if (best >= 0) {
            // If the bytes before the tag would overflow collect or fail to copy, the scan stays
            // before them and no tag is reported.
            if (!pass(best)) {
                hit.tag = -1;
                return hit;
            }
            hit.offset = m_bufferStart + best;
            m_pos = best + tags[hit.tag].size();
            return hit;
        }
        // Keep a tail that may be the start of a tag completed by the next read.
        const qsizetype keep = qMin<qsizetype>(longest - 1, m_buffer.size() - m_pos);
        if (!pass(m_buffer.size() - keep))
            return hit;
        if (!readMore()) {
            pass(m_buffer.size());
            return hit;
        }
    }
}

int TagScanner::peekNonBlank()
{
    for (;;) {
        while (m_pos < m_buffer.size()) {
            const char c = m_buffer.at(m_pos);
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                return static_cast<unsigned char>(c);
            ++m_pos;
        }
        if (!readMore())
            return -1;
    }
}

QByteArray TagScanner::peek(qsizetype n)
{
    while (m_buffer.size() - m_pos < n && readMore()) {
    }
    return m_buffer.mid(m_pos, n);
}
