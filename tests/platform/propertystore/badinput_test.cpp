// Damaged and foreign files: opening fails with a clear error, nothing is written.
#include "platform/propertystore/compoundfile.h"
#include "tests/testfiles.h"
#include "platform/propertystore/propertystore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

QByteArray sampleDoc()
{
    return fileBytes(qEnvironmentVariable("BRCT_SOURCE_DIR") + QStringLiteral("/tests/fixtures/sample.doc"));
}

QByteArray withSummary(const QByteArray &stream)
{
    return CompoundFile::rebuild(sampleDoc(), {{CompoundFile::summaryStreamName(), stream}});
}

QByteArray summaryStream()
{
    return *CompoundFile::readPropertyStreams(sampleDoc()).summary;
}

QByteArray patched(QByteArray bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
    return bytes;
}

QByteArray cyclicFat()
{
    // The directory's first sector points to itself in the FAT.
    QByteArray doc = sampleDoc();
    const quint32 dirStart = qFromLittleEndian<quint32>(doc.constData() + 0x30);
    const quint32 fatSector = qFromLittleEndian<quint32>(doc.constData() + 0x4C);
    return patched(doc, 512 + qsizetype(fatSector) * 512 + dirStart * 4, dirStart);
}

TEST(PropertyStoreBadInput, OpenFailsAndNothingIsWritten)
{
    const QByteArray doc = sampleDoc();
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
    };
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
            auto document = createPropertyReader()->getdocumentproperties(path);
            ADD_FAILURE() << "opened";
            document->discard();
        } catch (const PropertyError &e) {
            EXPECT_FALSE(e.text().isEmpty());
            std::fprintf(stderr, "%s: %s\n", c.what, qPrintable(e.text()));
        }
        EXPECT_EQ(fileBytes(path), c.bytes);
    }
}

TEST(PropertyStoreBadInput, MissingFile)
{
    EXPECT_THROW(createPropertyReader()->getdocumentproperties("/nonexistent/folder/x.doc"), PropertyError);
    EXPECT_THROW(createPropertyReader()->getdocumentproperties(""), PropertyError);
}

} // namespace
