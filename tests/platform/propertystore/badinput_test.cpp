// Damaged and foreign files: opening fails with a clear error, nothing is written.
#include "platform/propertystore/compoundfile.h"
#include "tests/testfiles.h"
#include "platform/propertystore/propertystore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {

// Fixtures are read from tests/fixtures under BRCT_SOURCE_DIR.
QByteArray fixtureBytes(const char *name)
{
    return fileBytes(qEnvironmentVariable("BRCT_SOURCE_DIR") + QStringLiteral("/tests/fixtures/") + QLatin1String(name));
}

QByteArray sampleDoc() { return fixtureBytes("sample.doc"); }

// Replaces only the summary stream of sample.doc, so the damage sits inside an otherwise sound
// compound file.
QByteArray withSummary(const QByteArray &stream)
{
    return CompoundFile::rebuild(sampleDoc(), {{CompoundFile::summaryStreamName(), stream}});
}

QByteArray summaryStream()
{
    // Dereferences the summary directly, so sample.doc must contain one.
    return *CompoundFile::readPropertyStreams(sampleDoc()).summary;
}

// Writes value as four little-endian bytes at offset at in a copy, e.g. patched(doc, 0x30, v)
// changes bytes 0x30 to 0x33 only.
QByteArray patched(QByteArray bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
    return bytes;
}

// Offsets of the directory entries of an intact fixture, for changing single fields.
class RawDirectory {
public:
    // Follows the directory's sector chain through the FAT. It assumes 512-byte sectors after a
    // 512-byte header, and four 128-byte entries per sector. Directory sector 3, for example,
    // gives entries at 2048, 2176, 2304 and 2432. The loop stops when the next FAT value is
    // 0xFFFFFFF0 or above.
    explicit RawDirectory(const QByteArray &doc) : m_doc(doc)
    {
        const char *p = doc.constData();
        const quint32 fatSector = qFromLittleEndian<quint32>(p + 0x4C); // one FAT sector in the fixtures
        for (quint32 s = qFromLittleEndian<quint32>(p + 0x30); s < 0xFFFFFFF0u;
             s = qFromLittleEndian<quint32>(p + 512 + fatSector * 512 + s * 4)) {
            for (int k = 0; k < 4; ++k)
                m_entries.push_back(512 + qsizetype(s) * 512 + k * 128);
        }
    }
    qsizetype entry(const QString &name) const
    {
        for (qsizetype at : m_entries) {
            // The length field at +64 counts bytes including a two-byte terminator, so a value of
            // 26 gives 12 characters. A length of 0 gives -1, and that entry is skipped.
            const int length = qFromLittleEndian<quint16>(m_doc.constData() + at + 64) / 2 - 1;
            if (length >= 0 && QString::fromUtf16(reinterpret_cast<const char16_t *>(m_doc.constData() + at), length) == name)
                return at;
        }
        ADD_FAILURE() << "no entry " << name.toStdString();
        return 0;
    }
    // The entry's position in directory order, the number that left, right and child fields use to
    // point at it.
    int index(const QString &name) const { return int(std::find(m_entries.begin(), m_entries.end(), entry(name)) - m_entries.begin()); }
    const std::vector<qsizetype> &entries() const { return m_entries; }

private:
    QByteArray m_doc;
    std::vector<qsizetype> m_entries;
};

// Byte offsets within a 128-byte entry of the left sibling, right sibling, child, start sector and
// size fields.
constexpr qsizetype kLeft = 68, kRight = 72, kChild = 76, kStart = 116, kSize = 120;

QByteArray entryField(const QByteArray &doc, const QString &name, qsizetype field, quint32 value)
{
    return patched(doc, RawDirectory(doc).entry(name) + field, value);
}

// The entry no longer hangs in the tree: whatever pointed at it points nowhere.
QByteArray unlisted(const QByteArray &doc, const QString &name)
{
    const RawDirectory dir(doc);
    const quint32 index = quint32(dir.index(name));
    QByteArray out = doc;
    // Every left, right or child field in any entry that holds the index is set to 0xFFFFFFFF. The
    // entry itself and its data stay in place.
    for (qsizetype at : dir.entries()) {
        for (qsizetype field : {kLeft, kRight, kChild}) {
            if (qFromLittleEndian<quint32>(out.constData() + at + field) == index)
                out = patched(out, at + field, 0xFFFFFFFF);
        }
    }
    return out;
}

QByteArray renamed(const QByteArray &doc, const QString &from, const QString &to)
{
    const qsizetype at = RawDirectory(doc).entry(from);
    QByteArray out = doc;
    // The 64-byte name field is cleared first, so no tail of the old name remains. The length
    // becomes 2n + 2, e.g. 26 for "WordDocument".
    out.replace(at, 64, QByteArray(64, '\0'));
    out.replace(at, to.size() * 2, QByteArray(reinterpret_cast<const char *>(to.utf16()), to.size() * 2));
    qToLittleEndian<quint16>(quint16(to.size() * 2 + 2), out.data() + at + 64);
    return out;
}

QByteArray withType(const QByteArray &doc, const QString &name, char type)
{
    QByteArray out = doc;
    // Byte 66 of the entry holds its type.
    out[RawDirectory(doc).entry(name) + 66] = type;
    return out;
}

// Where property `id` of the first section of a property stream starts.
qsizetype propertyAt(const QByteArray &stream, quint32 id)
{
    // The first section's offset is read at 44. That section holds a property count at +4,
    // followed by (id, offset) pairs of 8 bytes each from +8. The pair for i = 1 sits at +16 and
    // +20, and its offset is taken from the section start.
    const char *p = stream.constData();
    const quint32 section = qFromLittleEndian<quint32>(p + 44);
    const quint32 count = qFromLittleEndian<quint32>(p + section + 4);
    for (quint32 i = 0; i < count; ++i) {
        if (qFromLittleEndian<quint32>(p + section + 8 + 8 * i) == id)
            return section + qFromLittleEndian<quint32>(p + section + 12 + 8 * i);
    }
    ADD_FAILURE() << "no property " << id;
    return 0;
}

QByteArray cyclicFat()
{
    // The directory's first sector points to itself in the FAT.
    QByteArray doc = sampleDoc();
    // The FAT slot of the directory's first sector is set to that same sector, so following the
    // chain never reaches its end.
    const quint32 dirStart = qFromLittleEndian<quint32>(doc.constData() + 0x30);
    const quint32 fatSector = qFromLittleEndian<quint32>(doc.constData() + 0x4C);
    return patched(doc, 512 + qsizetype(fatSector) * 512 + dirStart * 4, dirStart);
}

TEST(PropertyStoreBadInput, OpenFailsAndNothingIsWritten)
{
    const QByteArray doc = sampleDoc();
    const QByteArray unicodeDoc = fixtureBytes("unicode.doc");
    const QByteArray xls = fixtureBytes("sample.xls");
    const QByteArray embedded = fixtureBytes("embedded.doc");
    const QByteArray summary = summaryStream();
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("Just some text, not a document.\r\n")},
        {"rtf", QByteArray("{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0 Times;}} Hello}")},
        {"header only", doc.left(512)},
        {"truncated", doc.left(doc.size() / 2)},
        {"directory sector out of range", patched(doc, 0x30, 0x7FFFFFF0)},
        {"cyclic sector chain", cyclicFat()},
        {"absurd section count", withSummary(patched(summary, 24, 0xFFFFFFFF))},
        {"section offset past the end", withSummary(patched(summary, 44, 0x7FFFFFFF))},
        {"absurd property count", withSummary(patched(summary, 48 + 4, 0x40000000))},
        {"section size past the end", withSummary(patched(summary, 48, 0x10000000))},
        {"property offset past the end", withSummary(patched(summary, 48 + 12, 0xFFFFFF00))},
        {"bad byte order", withSummary(patched(summary, 0, 0x0000FEFF))},
        // Damage that libgsf reads past without a word.
        {"cut inside its last directory sector", unicodeDoc.left(9215)},
        {"FAT sector outside the file", patched(doc, 0x4C, 0x7FFFFFF0)},
        {"a stream left out of the directory tree", unlisted(doc, "WordDocument")},
        {"a storage left out of the directory tree", unlisted(embedded, "ObjectPool")},
        {"two entries of one name", renamed(doc, "1Table", "WordDocument")},
        {"two entries of one name but for case", renamed(doc, "1Table", "WORDDOCUMENT")},
        {"a storage named like a property set", withType(xls, "\005DocumentSummaryInformation", 1)},
        {"an entry of an unknown type", withType(doc, "1Table", 3)},
        {"two streams share a mini sector",
         entryField(doc, "\001CompObj", kStart,
                    qFromLittleEndian<quint32>(doc.constData() + RawDirectory(doc).entry("WordDocument") + kStart))},
        {"mini stream chain outside the file", entryField(doc, "Root Entry", kStart, 0x00FFFFF0)},
        {"mini stream larger than the file", entryField(doc, "Root Entry", kSize, 0x7FFFFFF0)},
        {"stream larger than the file", entryField(doc, "WordDocument", kSize, 0x7FFFFFF0)},
        // Property values that do not fit their section.
        {"text longer than its section", withSummary(patched(summary, propertyAt(summary, 2) + 4, 0x7FFFFFF0))},
        {"vector count beyond its section",
         withSummary(patched(patched(summary, propertyAt(summary, 5), 0x101E), propertyAt(summary, 5) + 4, 0x7FFFFFFF))},
    };
    // Each case is written to a fresh file and opened. It must throw PropertyError with text, and
    // the file must keep exactly the bytes written.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("bad.doc");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        try {
            // If the open succeeds, the failure is recorded and the document is discarded.
            auto document = createPropertyReader()->getdocumentproperties(path);
            ADD_FAILURE() << "opened";
            document->discard();
        } catch (const PropertyError &e) {
            EXPECT_FALSE(e.text().isEmpty());
            // The error text is printed so each message can be read in the test log.
            std::fprintf(stderr, "%s: %s\n", c.what, qPrintable(e.text()));
        }
        EXPECT_EQ(fileBytes(path), c.bytes);
    }
}

TEST(PropertyStoreBadInput, MissingFile)
{
    EXPECT_THROW(createPropertyReader()->getdocumentproperties("/nonexistent/folder/x.doc"), PropertyError);
    // An empty path must also throw PropertyError.
    EXPECT_THROW(createPropertyReader()->getdocumentproperties(""), PropertyError);
}

TEST(PropertyStoreBadInput, OnlyRegularFilesAreOpened)
{
    // A FIFO would block the open for ever; a device or a folder is no document either.
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.doc");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath("folder.doc");
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const QString &path : {fifo, folder, QStringLiteral("/dev/null"), QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        try {
            createPropertyReader()->getdocumentproperties(path);
            ADD_FAILURE() << "opened";
        } catch (const PropertyError &e) {
            // Each error must name the path it refused.
            EXPECT_TRUE(e.text().contains(path)) << e.text().toStdString();
        }
    }
}

} // namespace
