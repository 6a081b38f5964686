#pragma once
// An OLE2 compound file parsed from its bytes and checked whole before anything trusts it:
// header, DIFAT and FAT chains, directory chain, mini FAT and mini stream, the chain of every
// stream, and the directory tree. A container that parses has every entry reachable from the
// root, each name once per storage, no sector used twice and every byte inside the file.
#include <QByteArray>
#include <QString>
#include <QAnyStringView>
#include <map>
#include <utility>
#include <vector>

class OleContainer {
public:
    enum Kind : quint8 { Empty = 0, Storage = 1, Stream = 2, Root = 5 };
    struct Entry {
        QString name;
        Kind kind = Empty;
        QByteArray classId;        // 16 bytes
        quint64 size = 0;          // streams; for the root, the mini stream's size
        quint32 start = 0;
        std::vector<int> children; // storages: entry numbers in tree order
    };
    using Piece = std::pair<const char *, qsizetype>;

    // Throws PropertyError, naming `label`, when the bytes are not a sound compound file.
    static OleContainer parse(const QByteArray &bytes, const QString &label);

    const QByteArray &bytes() const { return m_bytes; }
    const Entry &root() const { return m_entries.front(); }
    const Entry &entry(int index) const { return m_entries[size_t(index)]; }
    // The child of a storage of that exact name; -1 when there is none.
    int child(const Entry &storage, QAnyStringView name) const;
    // A stream's bytes, as one copy or as the pieces of the file they lie in.
    QByteArray streamData(const Entry &stream) const;
    // The same, as a view of bytes() when the stream lies in one piece (no copy): valid only
    // while bytes() lives.
    QByteArray streamView(const Entry &stream) const;
    std::vector<Piece> pieces(const Entry &stream) const;

    // True when `written` holds every storage (with its class id) and stream of this one with
    // the same bytes, except the root streams named in `replaced`, which hold those bytes, and
    // nothing more.
    bool sameContentExcept(const OleContainer &written, const std::map<QByteArray, QByteArray> &replaced) const;

    // Puts into `image` the file's bytes with the named root streams, which must all exist,
    // holding new bytes: each is written over its own sectors, or free and new ones where it
    // grows, and every other byte stays where it was; sectors it no longer uses are zeroed, so
    // that no old value stays behind, and cut off where they end the file or the mini stream,
    // so that a document shrinks back when its streams do. False when the change needs more than that (a stream to
    // add, an empty stream, a FAT grown beyond the header's 109 sectors): a new container is
    // written then. `image` keeps its capacity, so that a caller can reuse one buffer. The
    // result is for sameContentExcept to check, as any written file.
    bool patched(const std::map<QByteArray, QByteArray> &streams, QByteArray &image) const;

private:
    bool sameStorage(const Entry &mine, const OleContainer &other, const Entry &theirs, int depth) const;
    bool sameStream(const Entry &mine, const OleContainer &other, const Entry &theirs) const;

    QByteArray m_bytes;
    quint32 m_sectorShift = 9;
    quint32 m_miniCutoff = 4096;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    std::vector<quint32> m_miniStreamSectors; // the root's chain
    std::vector<quint32> m_fatSectors;
    std::vector<quint32> m_difatSectors;
    std::vector<quint32> m_miniFatSectors;
    std::vector<quint32> m_dirSectors;
    std::vector<Entry> m_entries;             // by directory number; unreachable ones stay Empty
};
