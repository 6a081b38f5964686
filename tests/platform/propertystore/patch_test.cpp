// New property streams written over a document's own sectors: what libgsf reads back from the
// result must be the document with just those streams new, whatever the new sizes ask of the
// mini stream, the mini FAT and the FAT.
#include "platform/propertystore/compoundfile.h"
#include "platform/propertystore/olecontainer.h"
#include "oletree.h"
#include "tests/testfiles.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <random>

namespace {

const QByteArray kSummary = CompoundFile::summaryStreamName();
const QByteArray kDocumentSummary = CompoundFile::documentSummaryStreamName();

QString fixture(const QString &name)
{
    return qEnvironmentVariable("BRCT_SOURCE_DIR") + QStringLiteral("/tests/fixtures/") + name;
}

// Bytes that differ from any a document holds, so that a stream put in the wrong place shows.
QByteArray pattern(qsizetype size, int seed)
{
    QByteArray out(size, Qt::Uninitialized);
    quint32 x = 2166136261u ^ quint32(seed);
    for (qsizetype i = 0; i < size; ++i) {
        x = x * 16777619u + 0x9E3779B9u;
        out[i] = char(x >> 24);
    }
    return out;
}

struct Document {
    QString label;
    QByteArray bytes;
};

// The fixtures as LibreOffice wrote them, and one with 4096-byte sectors.
std::vector<Document> documents(const QTemporaryDir &dir)
{
    std::vector<Document> out;
    for (const char *name : {"sample.doc", "embedded.doc", "unicode.doc", "sample.xls", "sample.ppt", "nocustom.xls"})
        out.push_back({QLatin1String(name), fileBytes(fixture(QLatin1String(name)))});
    const QString large = dir.filePath(QStringLiteral("large-sectors.doc"));
    writeOleTree(large, readOleTree(fixture(QStringLiteral("sample.doc"))), 4096);
    out.push_back({QStringLiteral("sample.doc with 4096-byte sectors"), fileBytes(large)});
    return out;
}

// Writes `bytes` to a file and reads its tree back with libgsf.
std::map<QString, OleNode> treeOf(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("patched.doc"));
    EXPECT_TRUE(putBytes(path, bytes));
    return readOleTree(path);
}

std::map<QString, OleNode> withStreams(std::map<QString, OleNode> tree, const std::map<QByteArray, QByteArray> &streams)
{
    for (const auto &[name, bytes] : streams)
        tree[QString::fromLatin1(name)].bytes = bytes;
    return tree;
}

// True when every FAT sector the header lists is marked as one in the FAT, as the format asks.
bool fatSectorsMarked(const QByteArray &bytes)
{
    const char *p = bytes.constData();
    const quint64 ss = quint64(1) << qFromLittleEndian<quint16>(p + 0x1E);
    const quint32 count = qFromLittleEndian<quint32>(p + 0x2C);
    std::vector<quint32> fat;
    for (quint32 i = 0; i < count && i < 109; ++i)
        fat.push_back(qFromLittleEndian<quint32>(p + 0x4C + 4 * i));
    for (quint32 s : fat) {
        const quint64 at = (quint64(fat[s / (ss / 4)]) + 1) * ss + (s % (ss / 4)) * 4;
        if (at + 4 > quint64(bytes.size()) || qFromLittleEndian<quint32>(p + at) != 0xFFFFFFFDu)
            return false;
    }
    return true;
}

// Patches `bytes` and checks the result with libgsf and with our own parser; returns it.
QByteArray patchAndCheck(const QTemporaryDir &dir, const QByteArray &bytes, const std::map<QByteArray, QByteArray> &streams,
                         const std::string &what)
{
    SCOPED_TRACE(what);
    const OleContainer original = OleContainer::parse(bytes, QStringLiteral("original"));
    QByteArray patched;
    if (!original.patched(streams, patched)) {
        ADD_FAILURE() << "not patched";
        return bytes;
    }
    EXPECT_EQ(treeOf(dir, patched), withStreams(treeOf(dir, bytes), streams));
    EXPECT_TRUE(fatSectorsMarked(patched));
    try {
        EXPECT_TRUE(original.sameContentExcept(OleContainer::parse(patched, QStringLiteral("patched")), streams));
    } catch (const std::exception &e) {
        ADD_FAILURE() << e.what();
    }
    return patched;
}

} // namespace

TEST(ContainerPatch, NewStreamsOfEverySizeReadBackWithEverythingElseUnchanged)
{
    QTemporaryDir dir;
    const struct {
        const char *what;
        qsizetype summary;    // -1: the size it has
        qsizetype documentSummary;
    } cases[] = {
        {"same sizes", -1, -1},
        {"both grow inside the mini stream", 900, 1300},
        {"both just under the mini stream's limit", 4095, 4032},
        {"one becomes a stream of whole sectors", 5000, -1},
        {"large enough to need more FAT", 300000, 70000},
        {"a few bytes", 8, 1},
    };
    for (const Document &doc : documents(dir)) {
        const auto current = CompoundFile::readPropertyStreams(doc.bytes);
        ASSERT_TRUE(current.summary && current.documentSummary) << doc.label.toStdString();
        for (const auto &c : cases) {
            const std::map<QByteArray, QByteArray> streams{
                {kSummary, pattern(c.summary < 0 ? current.summary->size() : c.summary, 1)},
                {kDocumentSummary, pattern(c.documentSummary < 0 ? current.documentSummary->size() : c.documentSummary, 2)}};
            patchAndCheck(dir, doc.bytes, streams, doc.label.toStdString() + ": " + c.what);
        }
    }
}

TEST(ContainerPatch, SameSizesChangeOnlyTheStreamsSectors)
{
    QTemporaryDir dir;
    const QByteArray original = fileBytes(fixture(QStringLiteral("embedded.doc")));
    const auto current = CompoundFile::readPropertyStreams(original);
    const QByteArray summary = pattern(current.summary->size(), 3);
    const QByteArray patched = patchAndCheck(dir, original, {{kSummary, summary}}, "same size");
    ASSERT_EQ(patched.size(), original.size());
    qsizetype differing = 0;
    for (qsizetype i = 0; i < original.size(); ++i)
        differing += original[i] != patched[i];
    EXPECT_GT(differing, 0);
    EXPECT_LE(differing, summary.size());
}

// A patch of a patch: streams move between the mini stream and whole sectors and back, and
// what they held before is gone from the file, so that a removed value cannot be found in it.
TEST(ContainerPatch, StreamsMoveBackAndForthAndLeaveNoOldBytes)
{
    QTemporaryDir dir;
    const QByteArray secret = "SECRET-OLD-VALUE-0123456789";
    const auto holding = [&](qsizetype size) {
        QByteArray out;
        while (out.size() < size)
            out += secret;
        out.truncate(size);
        return out;
    };
    for (const Document &doc : documents(dir)) {
        QByteArray bytes = doc.bytes;
        const struct {
            qsizetype secretSize;
            qsizetype afterSize;
        } steps[] = {{3000, 100}, {20000, 200}, {20000, 9000}, {600, 5000}};
        for (const auto &step : steps) {
            const std::string what = doc.label.toStdString() + ": " + std::to_string(step.secretSize) + " then "
                                   + std::to_string(step.afterSize);
            bytes = patchAndCheck(dir, bytes, {{kDocumentSummary, holding(step.secretSize)}}, what);
            ASSERT_TRUE(bytes.contains(secret));
            bytes = patchAndCheck(dir, bytes, {{kDocumentSummary, pattern(step.afterSize, 4)}}, what);
            EXPECT_FALSE(bytes.contains(secret.left(16))) << what;
        }
    }
}

TEST(ContainerPatch, WhatNeedsANewContainerIsLeftToTheWriter)
{
    QTemporaryDir dir;
    auto tree = readOleTree(fixture(QStringLiteral("sample.doc")));
    tree.erase(QString::fromLatin1(kDocumentSummary));
    const QString without = dir.filePath(QStringLiteral("without.doc"));
    writeOleTree(without, tree);
    const OleContainer container = OleContainer::parse(fileBytes(without), QStringLiteral("without"));
    QByteArray image;
    EXPECT_FALSE(container.patched({{kDocumentSummary, pattern(200, 5)}}, image)); // a stream to add
    EXPECT_FALSE(container.patched({{kSummary, QByteArray()}}, image));             // an empty stream
    EXPECT_FALSE(container.patched({{"WordDocument/x", pattern(10, 6)}}, image));   // no such root stream
    // The writer adds it instead, and the result holds it.
    const QByteArray rebuilt = CompoundFile::rebuild(container, {{kDocumentSummary, pattern(200, 5)}});
    EXPECT_EQ(treeOf(dir, rebuilt), withStreams(tree, {{kDocumentSummary, pattern(200, 5)}}));
}

// A document past 7 MB lists its FAT sectors in DIFAT sectors too: streams that fit are
// patched through them, and a growth that would need one more FAT sector goes to the writer.
TEST(ContainerPatch, LargeDocumentsWithADifat)
{
    QTemporaryDir dir;
    auto tree = readOleTree(fixture(QStringLiteral("sample.doc")));
    tree[QStringLiteral("Data")] = OleNode{false, {}, pattern(8 * 1024 * 1024, 7)};
    const QString large = dir.filePath(QStringLiteral("large.doc"));
    writeOleTree(large, tree);
    const QByteArray bytes = fileBytes(large);
    ASSERT_GT(qFromLittleEndian<quint32>(bytes.constData() + 0x2C), 109u); // FAT sectors beyond the header's
    const OleContainer container = OleContainer::parse(bytes, QStringLiteral("large"));
    const auto current = CompoundFile::readPropertyStreams(bytes);
    for (const qsizetype size : {current.summary->size(), qsizetype(3000), qsizetype(300000)}) {
        SCOPED_TRACE(size);
        const std::map<QByteArray, QByteArray> streams{{kSummary, pattern(size, 8)}};
        const QByteArray written = CompoundFile::rebuild(container, streams);
        EXPECT_EQ(treeOf(dir, written), withStreams(tree, streams));
    }
    QByteArray image;
    EXPECT_TRUE(container.patched({{kSummary, pattern(current.summary->size(), 9)}}, image));
}

// Some writers leave the FAT's own sectors marked free in the FAT: they still hold the FAT,
// and a stream that grows must never be put over them.
TEST(ContainerPatch, FatSectorsMarkedFreeAreNotHandedOut)
{
    QTemporaryDir dir;
    QByteArray bytes = fileBytes(fixture(QStringLiteral("sample.doc")));
    const quint32 fatSector = qFromLittleEndian<quint32>(bytes.constData() + 0x4C);
    qToLittleEndian<quint32>(0xFFFFFFFFu, bytes.data() + 512 + qsizetype(fatSector) * 512 + qsizetype(fatSector) * 4);
    const OleContainer original = OleContainer::parse(bytes, QStringLiteral("original"));
    for (const qsizetype size : {qsizetype(5000), qsizetype(300000)}) {
        SCOPED_TRACE(size);
        const std::map<QByteArray, QByteArray> streams{{kSummary, pattern(size, 10)}};
        QByteArray patched;
        ASSERT_TRUE(original.patched(streams, patched));
        EXPECT_EQ(treeOf(dir, patched), withStreams(treeOf(dir, bytes), streams));
        EXPECT_TRUE(original.sameContentExcept(OleContainer::parse(patched, QStringLiteral("patched")), streams));
    }
}

// Streams that grow and shrink again leave no free sectors at the end of the file: it comes
// back to the size it had, each step read back whole by libgsf.
TEST(ContainerPatch, DocumentShrinksWhenItsStreamsDo)
{
    QTemporaryDir dir;
    std::mt19937 random(23);
    // Mostly inside the mini stream, now and then a stream of many sectors.
    const auto randomSize = [&] {
        const quint32 r = random();
        return qsizetype(r % 4 == 0 ? 4096 + r % 600000 : 1 + r % 4095);
    };
    for (const Document &doc : documents(dir)) {
        const auto original = CompoundFile::readPropertyStreams(doc.bytes);
        const std::map<QByteArray, QByteArray> originalStreams{{kSummary, *original.summary},
                                                              {kDocumentSummary, *original.documentSummary}};
        QByteArray bytes = doc.bytes;
        qsizetype largest = bytes.size();
        for (int edit = 0; edit < 12; ++edit) {
            const std::string what = doc.label.toStdString() + ": edit " + std::to_string(edit);
            bytes = patchAndCheck(dir, bytes, {{kSummary, pattern(randomSize(), edit)}, {kDocumentSummary, pattern(randomSize(), -edit)}},
                                  what);
            largest = std::max(largest, bytes.size());
        }
        ASSERT_GT(largest, doc.bytes.size()) << doc.label.toStdString();
        bytes = patchAndCheck(dir, bytes, originalStreams, doc.label.toStdString() + ": back to the streams it had");
        const qsizetype sector = qsizetype(1) << qFromLittleEndian<quint16>(doc.bytes.constData() + 0x1E);
        EXPECT_LE(bytes.size(), (doc.bytes.size() + sector - 1) / sector * sector) << doc.label.toStdString();
    }
}
