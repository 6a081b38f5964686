// A read of properties reads the file in part: the sectors it needs, beyond a first read of the
// file's start. What it gets must be what a read of the whole file gets, however the sectors lie.
#include "platform/propertystore/compoundfile.h"
#include "platform/propertystore/oledocument.h"
#include "platform/propertystore/propertyset.h"
#include "platform/propertystore/sectorfile.h"
#include "platform/propertystore/propertystore.h"
#include "tests/testfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

QByteArray fixtureBytes(const char *name)
{
    return fileBytes(qEnvironmentVariable("BRCT_SOURCE_DIR") + QStringLiteral("/tests/fixtures/") + QLatin1String(name));
}

quint32 u32(const char *p, qsizetype at) { return qFromLittleEndian<quint32>(p + at); }
void put32(char *p, qsizetype at, quint32 v) { qToLittleEndian<quint32>(v, p + at); }

// The document with sectors `a` and `b` traded, every reference to them changed to match: the
// same document, its chains laid out otherwise. For files with one FAT sector, as the fixtures.
QByteArray swapped(QByteArray doc, quint32 a, quint32 b)
{
    const auto map = [&](quint32 s) { return s == a ? b : s == b ? a : s; };
    const QByteArray sectorA = doc.mid(512 + qsizetype(a) * 512, 512);
    doc.replace(512 + qsizetype(a) * 512, 512, doc.mid(512 + qsizetype(b) * 512, 512));
    doc.replace(512 + qsizetype(b) * 512, 512, sectorA);
    char *d = doc.data();
    const qsizetype fat = 512 + qsizetype(u32(d, 0x4C)) * 512;
    const quint32 nextA = u32(d, fat + 4 * a), nextB = u32(d, fat + 4 * b);
    put32(d, fat + 4 * a, nextB);
    put32(d, fat + 4 * b, nextA);
    for (qsizetype i = 0; i < 128; ++i)
        put32(d, fat + 4 * i, map(u32(d, fat + 4 * i)));
    for (qsizetype field : {0x30, 0x3C})
        put32(d, field, map(u32(d, field)));
    const quint32 cutoff = u32(d, 0x38);
    for (quint32 s = u32(d, 0x30); s < 0xFFFFFFF0u; s = u32(d, fat + 4 * s)) {
        for (qsizetype at = 512 + qsizetype(s) * 512; at < 512 + qsizetype(s + 1) * 512; at += 128) {
            const char type = d[at + 66];
            if (type == 5 || (type == 2 && u32(d, at + 120) >= cutoff))
                put32(d, at + 116, map(u32(d, at + 116)));
        }
    }
    return doc;
}

// The property texts a reader sees: the built-ins, then every custom's name and text.
QStringList texts(PropertyDocument &doc)
{
    QStringList out;
    for (const char *name : {"Title", "Subject", "Author", "Keywords", "Comments", "LastEditedBy"})
        out << doc.builtIn(QLatin1String(name));
    for (const QString &name : doc.customNames()) {
        out << name;
        try {
            out << doc.customValue(name);
        } catch (const PropertyError &) {
            out << QStringLiteral("<binary>");
        }
    }
    return out;
}

QStringList textsOfWholeRead(const QString &path)
{
    const auto streams = CompoundFile::propertyStreams(CompoundFile::read(path).container);
    OleDocument doc(path, streams.summary, streams.documentSummary);
    return texts(doc);
}

qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray all = io.readAll();
    const qsizetype at = all.indexOf("rchar:");
    return all.mid(at + 6, all.indexOf('\n', at) - at - 6).trimmed().toLongLong();
}

TEST(PropertyStorePartRead, GetsWhatTheWholeReadGets)
{
    // First reads: of a large file a quarter of this is read first, of a smaller one all of it.
    const QByteArray doc = fixtureBytes("sample.doc");
    const struct {
        const char *what;
        QByteArray bytes;
        qsizetype firstRead;
    } cases[] = {
        {"read whole in the first read", doc, 64 * 1024},
        {"every table beyond the first read", doc, 2048},
        {"the mini stream's chain leaves the first read and comes back", swapped(doc, 14, 1), 8192},
        {"a directory sector beyond the first read, one inside", swapped(doc, 16, 1), 8192},
        {"the FAT's neighbours apart", swapped(swapped(doc, 2, 17), 16, 1), 8192},
        {"a stream ending in the file's last sector, cut short", swapped(doc, 15, 17).left(9280), 8192},
        {"a spreadsheet, tables beyond the first read", fixtureBytes("sample.xls"), 2048},
        {"a storage inside, cut short at its end", fixtureBytes("embedded.doc"), 2048},
        {"names that differ only in case", fixtureBytes("mixedcase.doc"), 2048},
        {"a presentation with a thumbnail", fixtureBytes("sample.ppt"), 64 * 1024},
        {"a presentation with a thumbnail, one sector first", fixtureBytes("sample.ppt"), 2048},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("doc");
        ASSERT_TRUE(putBytes(path, c.bytes));
        const QStringList expected = textsOfWholeRead(path);
        ASSERT_GE(expected.size(), 6);
        const qint64 before = bytesReadSoFar();
        const qint64 itself = bytesReadSoFar() - before; // reading the counter reads too
        CompoundFile::Properties read = CompoundFile::readProperties(path, c.firstRead);
        const qint64 bytesRead = bytesReadSoFar() - before - 2 * itself;
        // No sector is read twice; of the presentation, not its thumbnail.
        EXPECT_LE(bytesRead, c.bytes.size());
        if (c.bytes.size() > 400 * 1024) {
            EXPECT_LT(bytesRead, 64 * 1024);
        }
        OleDocument partly(path, std::move(read));
        EXPECT_EQ(texts(partly), expected);
    }
}

TEST(PropertyStorePartRead, EachSectorIsReadOnceNeighboursInOneCall)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sectors");
    QByteArray bytes;
    for (int s = -1; s < 20; ++s)
        bytes += QByteArray(512, char('a' + s + 1));
    bytes.chop(100); // the last sector cut short
    ASSERT_TRUE(putBytes(path, bytes));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    SectorFile sectors(file.handle(), quint64(bytes.size()), 2048, path); // the header and sectors 0-2
    EXPECT_EQ(sectors.reads(), 1);
    sectors.fetch({1, 2, 7, 5, 6, 9, 7});    // 5-7 in one call, 9 in another
    EXPECT_EQ(sectors.reads(), 3);
    sectors.fetch({4, 5, 6, 7, 8, 9, 2, 19}); // 4, 8 and 19: neighbours of read ones only
    EXPECT_EQ(sectors.reads(), 6);
    EXPECT_EQ(sectors.bytesRead(), quint64(2048 + 7 * 512 - 100));
    for (quint32 s : {0u, 4u, 7u, 19u})
        EXPECT_EQ(sectors.sector(s)[0], char('a' + s + 1)) << s;
    EXPECT_EQ(sectors.sector(19)[511], '\0'); // past the end of the file
    EXPECT_EQ(sectors.reads(), 6);
}

TEST(PropertyStorePartRead, CommitWritesWhatWasNotRead)
{
    // The thumbnail, never read by the reader, is written back as it was.
    QTemporaryDir dir;
    const QString path = dir.filePath("slides.ppt");
    ASSERT_TRUE(putBytes(path, fixtureBytes("sample.ppt")));
    const auto before = CompoundFile::propertyStreams(CompoundFile::read(path).container);
    auto doc = createPropertyReader()->getdocumentproperties(path);
    doc->setBuiltIn("Comments", "Changed");
    doc->commit();
    const auto after = CompoundFile::propertyStreams(CompoundFile::read(path).container);
    ASSERT_TRUE(after.summary && before.summary);
    const auto thumbnail = [](const QByteArray &stream) {
        const PropertySet set = PropertySet::parse(stream);
        const PropertySection::Entry *e = set.section(PropertySet::summaryFmtid())->find(17);
        return e ? QByteArray(e->data.constData(), e->data.size()) : QByteArray();
    };
    EXPECT_GT(thumbnail(*before.summary).size(), 400 * 1024);
    EXPECT_EQ(thumbnail(*after.summary), thumbnail(*before.summary));
    EXPECT_EQ(createPropertyReader()->getdocumentproperties(path)->builtIn("Comments"), "Changed");
}

TEST(PropertyStorePartRead, FileThatChangesWhileRead)
{
    // Each change comes after the first read of an attempt: a read finds it by a short read or
    // by the size and time it had when opened.
    const QByteArray doc = fixtureBytes("sample.ppt");
    const auto shrink = [&](const QString &path) { ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 20 * 1024), 0); };
    const struct {
        const char *what;
        std::function<void(const QString &path, int attempt)> meanwhile;
        bool reads;
    } cases[] = {
        {"shrinks, and a whole one is put in its place",
         [&](const QString &path, int attempt) {
             if (attempt == 0) {
                 shrink(path);
                 ASSERT_TRUE(putBytes(path + ".new", doc));
                 ASSERT_EQ(::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()), 0);
             }
         },
         true},
        {"grows during the first read",
         [&](const QString &path, int attempt) {
             if (attempt == 0) {
                 ASSERT_TRUE(putBytes(path, doc + QByteArray(512, '\0')));
             }
         },
         true},
        {"shrinks during both reads", [&](const QString &path, int) { shrink(path); ASSERT_TRUE(putBytes(path, doc)); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("changing.ppt");
        ASSERT_TRUE(putBytes(path, doc));
        const auto previous = CompoundFile::setReadHook([&](int attempt) { c.meanwhile(path, attempt); });
        try {
            auto read = CompoundFile::readProperties(path, 16 * 1024);
            EXPECT_TRUE(c.reads);
            OleDocument partly(path, std::move(read));
            EXPECT_EQ(partly.builtIn("Title"), "Sample slides");
        } catch (const PropertyError &e) {
            EXPECT_FALSE(c.reads) << e.text().toStdString();
            EXPECT_EQ(e.text(), path + " was changed while it was read; its properties were not read.");
        }
        CompoundFile::setReadHook(previous);
    }
}

TEST(PropertyStorePartRead, DamageFailsAsInTheWholeRead)
{
    // Errors must not depend on which sectors were read first.
    const QByteArray doc = fixtureBytes("sample.doc");
    QByteArray pastTheEnd = doc;
    put32(pastTheEnd.data(), 512 + 14 * 4, quint32(doc.size() / 512)); // the mini stream's chain runs off the file
    QByteArray directoryPastTheEnd = doc;
    put32(directoryPastTheEnd.data(), 512 + 16 * 4, quint32(doc.size() / 512) + 3);
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"a chain into the sector past the last", pastTheEnd},
        {"a directory chain past the end", directoryPastTheEnd},
        {"cut inside the mini stream", doc.left(7000)},
        {"cut inside the directory", doc.left(9000)},
        {"cut inside the thumbnail", fixtureBytes("sample.ppt").left(300 * 1024)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("bad.doc");
        ASSERT_TRUE(putBytes(path, c.bytes));
        QString whole;
        try {
            textsOfWholeRead(path);
        } catch (const PropertyError &e) {
            whole = e.text();
        }
        EXPECT_FALSE(whole.isEmpty());
        for (qsizetype firstRead : {2048, 8192, 64 * 1024}) {
            QString part;
            try {
                OleDocument partly(path, CompoundFile::readProperties(path, firstRead));
            } catch (const PropertyError &e) {
                part = e.text();
            }
            EXPECT_EQ(part, whole) << firstRead;
        }
    }
}

} // namespace
