#pragma once
// An OLE2 compound file parsed and checked whole before anything trusts it: header, DIFAT and
// FAT chains, directory chain, mini FAT and mini stream, the chain of every stream, and the
// directory tree. A container that parses has every entry reachable from the root, each name
// once per storage, no sector used twice and every byte inside the file. The check needs the
// FAT, the directory and the mini FAT, not the streams' data: a container parsed from a
// SectorFile reads those sectors only, and a stream's bytes when they are asked for.
#include "sectorfile.h"

#include <QByteArray>
#include <QString>
#include <QAnyStringView>
#include <map>
#include <memory>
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
    using Range = std::pair<quint64, quint64>; // offset, length

    // Throws PropertyError, naming `label`, when the bytes are not a sound compound file.
    static OleContainer parse(const QByteArray &bytes, const QString &label);
    // The same, reading from `file` only the sectors the check needs; the container keeps
    // `file` for the streams' bytes and its names. SectorFile::Changed passes through.
    static OleContainer parse(std::shared_ptr<SectorFile> file, const QString &label);

    // The whole file's bytes: empty for a container parsed from a file read in part, whose
    // streams are read with readStream() alone (bytes(), streamData(), pieces(),
    // sameContentExcept() and patched() need the whole file).
    const QByteArray &bytes() const { return m_bytes; }
    const Entry &root() const { return m_entries.front(); }
    const Entry &entry(int index) const { return m_entries[size_t(index)]; }
    // The child of a storage of that exact name; -1 when there is none.
    int child(const Entry &storage, QAnyStringView name) const;
    // A stream's bytes, as one copy or as the pieces of the file they lie in.
    QByteArray streamData(const Entry &stream) const;
    std::vector<Piece> pieces(const Entry &stream) const;
    // Copies the `ranges` of a stream (inside its size) into `out` at their offsets in the
    // stream, reading the sectors they lie in that are not read yet, neighbours in one call.
    void readStream(const Entry &stream, const std::vector<Range> &ranges, char *out) const;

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
    struct Parse; // one parse's state: the file, its sizes, the sectors claimed so far
    static OleContainer parse(std::shared_ptr<SectorFile> file, const QByteArray &bytes, const QString &label);
    void readHeader(Parse &parse);
    void readFat(Parse &parse);
    void readDirectoryChain(Parse &parse);
    void readMiniFat(Parse &parse);
    void readDirectory(Parse &parse);
    void checkStreams(Parse &parse);
    void loadEntry(Parse &parse, quint64 index, Kind kind);
    // The file sector and the offset in it of byte `offset` of a stream whose chain is `chain`.
    std::pair<quint32, quint64> locate(const std::vector<quint32> &chain, bool mini, quint64 offset) const;

    bool sameStorage(const Entry &mine, const OleContainer &other, const Entry &theirs, int depth) const;
    bool sameStream(const Entry &mine, const OleContainer &other, const Entry &theirs) const;

    QByteArray m_bytes;
    std::shared_ptr<SectorFile> m_file; // owns the bytes names and class ids view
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
