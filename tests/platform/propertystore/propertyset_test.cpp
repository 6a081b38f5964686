// The property-set codec: text forms, code pages, padding and byte-for-byte round trips.
#include "platform/propertystore/compoundfile.h"
#include "platform/propertystore/oledocument.h"
#include "platform/propertystore/propertyset.h"
#include "platform/propertystore/propertyvalue.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Resolves a fixture file under the source tree named by BRCT_SOURCE_DIR.
QString fixture(const QString &name)
{
    return qEnvironmentVariable("BRCT_SOURCE_DIR") + QStringLiteral("/tests/fixtures/") + name;
}

// A typed value as a property set holds it: the 16-bit type, two zero padding bytes, then the
// value, e.g. stored(I4, le32(5)) is 8 bytes.
QByteArray stored(quint16 type, const QByteArray &value)
{
    QByteArray out(4, '\0');
    qToLittleEndian(type, out.data());
    return out + value;
}
// Little-endian 64-bit encoding, for FILETIME, doubles, currency and I8 values.
QByteArray le64(quint64 v)
{
    QByteArray b(8, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
// Little-endian 32-bit encoding, used for sizes, counts and 4-byte values.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

TEST(PropertyValueText, StoredValuesReadAsTheirTextForm)
{
    // The doubles are copied bit for bit so the R8 and Date cases hold their IEEE encodings.
    double r = 3.5;
    quint64 rbits;
    std::memcpy(&rbits, &r, 8);
    double oleDate = 45443.5; // 2024-05-31 12:00
    quint64 dbits;
    std::memcpy(&dbits, &oleDate, 8);
    // Worked cases: FileTime counts 100 ns ticks, so 1234500 extra ticks show as .12345 s with
    // trailing zeros dropped; Currency is scaled by 10000, so -125000 reads as -12.5; nullopt
    // stands for a value with no text form or one that overruns its bytes.
    const struct {
        QByteArray data;
        std::optional<QString> text;
    } cases[] = {
        {stored(PropertyValue::I4, le32(quint32(-12))), "-12"},
        {stored(PropertyValue::R8, le64(rbits)), "3.5"},
        {stored(PropertyValue::Bool, QByteArray("\xff\xff\0\0", 4)), "True"},
        {stored(PropertyValue::Bool, QByteArray(4, '\0')), "False"},
        {stored(PropertyValue::FileTime, le64(133616377800000000ULL)), "2024-05-31T14:03:00Z"},
        {stored(PropertyValue::FileTime, le64(133616377801234500ULL)), "2024-05-31T14:03:00.12345Z"},
        {stored(PropertyValue::Date, le64(dbits)), "2024-05-31T12:00:00Z"},
        {stored(PropertyValue::Currency, le64(quint64(-125000))), "-12.5"},
        {stored(PropertyValue::I8, le64(1ULL << 40)), "1099511627776"},
        {stored(PropertyValue::R4, le32(0x3DCCCCCD)), "0.1"}, // 0.1f, not 0.100000001
        {stored(PropertyValue::LpStr, le32(4) + QByteArray("caf\xe9", 4)), "café"}, // no terminator: tolerated
        {stored(PropertyValue::LpWStr, le32(2) + QByteArray("\xa9\x03\0\0", 4)), "Ω"},
        {stored(PropertyValue::LpStr, le32(1000) + QByteArray("ab\0\0", 4)), std::nullopt}, // size past the end
        {stored(PropertyValue::Blob, le32(0)), std::nullopt},
        {stored(PropertyValue::ClassId, QByteArray(16, 'x')), std::nullopt},
        {QByteArray("\x03\0", 2), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.data.toHex().toStdString());
        // Every case is decoded with code page 1252.
        EXPECT_EQ(PropertyValue::toText(c.data, 1252), c.text);
    }
}

// Only a text that reads back exactly as given is accepted: "042", "3.50", "true", a 29 February
// in a non-leap year and a date without the T and Z are all refused.
TEST(PropertyValueText, TypedWritesAcceptOnlyTheCanonicalForm)
{
    const struct {
        quint16 type;
        const char *text;
        bool accepted;
    } cases[] = {
        {PropertyValue::I4, "42", true},        {PropertyValue::I4, "042", false},
        {PropertyValue::I4, "4.5", false},      {PropertyValue::R8, "3.5", true},
        {PropertyValue::R8, "3.50", false},     {PropertyValue::R8, "1e+20", true},
        {PropertyValue::Bool, "True", true},    {PropertyValue::Bool, "true", false},
        {PropertyValue::FileTime, "2024-02-29T00:00:00Z", true},
        {PropertyValue::FileTime, "2023-02-29T00:00:00Z", false},
        {PropertyValue::FileTime, "2024-05-31T14:03:00.5Z", true},
        {PropertyValue::FileTime, "2024-05-31 14:03:00", false},
        {PropertyValue::Date, "2024-05-31T12:00:00Z", true},
        {PropertyValue::Currency, "-12.5", true}, {PropertyValue::Currency, "12.50", false},
        {PropertyValue::Blob, "x", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto data = PropertyValue::fromTextAs(c.type, QString::fromUtf8(c.text));
        ASSERT_EQ(data.has_value(), c.accepted);
        if (data) {
            // Each accepted value comes out padded to a multiple of 4 bytes.
            EXPECT_EQ(data->size() % 4, 0);
            // Decoding the produced value must give back the input text exactly.
            EXPECT_EQ(PropertyValue::toText(*data, 1252), QString::fromUtf8(c.text));
        }
    }
}

TEST(PropertySetCodec, UnchangedStreamsSerializeByteForByte)
{
    // Each fixture's two property streams must parse and serialize back to the very same bytes.
    for (const char *file : {"sample.doc", "sample.xls", "sample.ppt", "unicode.doc", "embedded.doc", "nocustom.xls"}) {
        SCOPED_TRACE(file);
        const auto streams = CompoundFile::readPropertyStreams(fixture(file));
        for (const auto *s : {&streams.summary, &streams.documentSummary}) {
            // A fixture missing either stream stops that fixture's checks.
            ASSERT_TRUE(s->has_value());
            EXPECT_EQ(PropertySet::parse(**s).serialize(), **s);
        }
    }
}

// A Windows-1252 document: text that fits stays in the code page, other text never loses a character.
QByteArray westernDocumentSummary()
{
    // The built-ins section is left empty; the user-defined section holds one custom, "Ville",
    // under id 2, both the name in the dictionary and its value.
    PropertySet set = PropertySet::create();
    set.addSection(PropertySet::documentSummaryFmtid(), 1252);
    PropertySection &user = set.addSection(PropertySet::userDefinedFmtid(), 1252);
    user.setName(2, QStringLiteral("Ville"));
    user.set(2, PropertyValue::fromText(QStringLiteral("Besançon"), 1252));
    return set.serialize();
}

TEST(PropertySetCodec, TextThatDoesNotFitTheCodePageIsKept)
{
    OleDocument doc(QString(), std::nullopt, westernDocumentSummary());
    // "café €" fits Windows-1252 whole, while the Greek, CJK and emoji text does not.
    doc.addCustom("Plain", "café €");
    doc.addCustom("Greek", "Καλημέρα 日本 😀");
    doc.setBuiltIn("Company", "Ωmega ✓");
    doc.setBuiltIn("Manager", "Zoë");
    const auto streams = doc.pendingStreams();
    const QByteArray dsi = streams.at(CompoundFile::documentSummaryStreamName());
    const PropertySet set = PropertySet::parse(dsi);
    const PropertySection *user = set.section(PropertySet::userDefinedFmtid());
    const PropertySection *builtIns = set.section(PropertySet::documentSummaryFmtid());
    // The values do not fit but every name does, so the section keeps code page 1252.
    EXPECT_EQ(user->codePage(), 1252); // every name fits: the code page stays
    // The checks take ids 3 and 4, the next after Ville's 2, as Plain (a code-page string) and
    // Greek (a UTF-16 string).
    EXPECT_EQ(PropertyValue::type(user->find(3)->data), PropertyValue::LpStr);
    EXPECT_EQ(PropertyValue::type(user->find(4)->data), PropertyValue::LpWStr);
    // Company (15) holds Ω and ✓ and so is stored as UTF-16; Manager (14) fits 1252 and stays a
    // code-page string.
    EXPECT_EQ(PropertyValue::type(builtIns->find(15)->data), PropertyValue::LpWStr);
    EXPECT_EQ(PropertyValue::type(builtIns->find(14)->data), PropertyValue::LpStr);
    for (const auto &e : user->entries())
        EXPECT_EQ(e.data.size() % 4, 0);
    // The written bytes were already taken into dsi; discard drops the pending changes.
    doc.discard();

    OleDocument back(QString(), std::nullopt, dsi);
    // Custom lookups ignore case: "plain" and "GREEK" reach the customs added as "Plain" and
    // "Greek".
    EXPECT_EQ(back.customValue("plain"), "café €");
    EXPECT_EQ(back.customValue("GREEK"), "Καλημέρα 日本 😀");
    EXPECT_EQ(back.customValue("Ville"), "Besançon");
    EXPECT_EQ(back.builtIn("Company"), "Ωmega ✓");
    EXPECT_EQ(back.builtIn("Manager"), "Zoë");
}

TEST(PropertySetCodec, NameOutsideTheCodePageMovesTheSectionToUnicode)
{
    OleDocument doc(QString(), std::nullopt, westernDocumentSummary());
    doc.addCustom("Γλώσσα", "ελληνικά");
    const QByteArray dsi = doc.pendingStreams().at(CompoundFile::documentSummaryStreamName());
    doc.discard();
    const PropertySet set = PropertySet::parse(dsi);
    const PropertySection *user = set.section(PropertySet::userDefinedFmtid());
    // 1200 is the UTF-16 code page, so the name "Γλώσσα" forces the whole section, dictionary
    // included, to Unicode.
    EXPECT_EQ(user->codePage(), 1200);
    // Each UTF-16 dictionary entry is padded to 4 bytes: "Ville" (6 units, 12 bytes) then the next id.
    const QByteArray dict = user->find(0)->data;
    // Offset 24 traced: a 4-byte entry count, then Ville's 4-byte id and 4-byte length, then its
    // 12 bytes of UTF-16; the next entry's id, 3, starts there.
    EXPECT_EQ(qFromLittleEndian<quint32>(dict.constData() + 4 + 8 + 12), 3u);
    EXPECT_EQ(dict.size() % 4, 0);
    OleDocument back(QString(), std::nullopt, dsi);
    EXPECT_EQ(back.customValue("Ville"), "Besançon");
    EXPECT_EQ(back.customValue("γλώσσα"), "ελληνικά");
    // Names are listed in id order, spelled as stored.
    EXPECT_EQ(back.customNames(), QStringList({"Ville", "Γλώσσα"}));
}

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
// Appends zero bytes up to a multiple of 4, e.g. 5 bytes become 8 and 8 stay 8.
QByteArray pad4(QByteArray b)
{
    while (b.size() % 4)
        b.append('\0');
    return b;
}
// The count includes the terminator and nothing is padded: "alpha" gives le32(6), five letters and
// a zero, 10 bytes.
QByteArray lpstr(const QByteArray &utf8) { return le32(quint32(utf8.size() + 1)) + utf8 + QByteArray(1, '\0'); }
// The count is in UTF-16 units, terminator included, and the result is padded to 4: "Ω" is 4+2+2 =
// 8 bytes, "de" is 4+4+2 = 10, padded to 12.
QByteArray lpwstr(const QString &text)
{
    return pad4(le32(quint32(text.size() + 1)) + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)
                + QByteArray(2, '\0'));
}

TEST(PropertyValueText, VectorsOfTextsReadAsOneText)
{
    const quint16 vector = PropertyValue::Vector;
    // Text elements are joined with "; ". In a vector of variants each element carries its own
    // 4-byte type and is padded to 4, while LpStr elements of a plain vector are not. One non-text
    // element makes the whole value lack a text form.
    const struct {
        const char *what;
        QByteArray data;
        std::optional<QString> text;
    } cases[] = {
        {"code-page strings", stored(vector | PropertyValue::LpStr, le32(2) + lpstr("alpha") + lpstr("beta")),
         "alpha; beta"},
        {"UTF-16 strings", stored(vector | PropertyValue::LpWStr, le32(3) + lpwstr("Ω") + lpwstr("de") + lpwstr("é")),
         "Ω; de; é"},
        {"variants", stored(vector | PropertyValue::Variant,
                            le32(2) + le32(PropertyValue::LpStr) + pad4(lpstr("one")) + le32(PropertyValue::LpWStr)
                                + lpwstr("two")),
         "one; two"},
        {"one element", stored(vector | PropertyValue::LpStr, le32(1) + lpstr("solo")), "solo"},
        {"no element", stored(vector | PropertyValue::LpStr, le32(0)), ""},
        {"numbers have no text form", stored(vector | PropertyValue::I4, le32(2) + le32(1) + le32(2)), std::nullopt},
        {"a number among variants", stored(vector | PropertyValue::Variant,
                                           le32(2) + le32(PropertyValue::LpStr) + pad4(lpstr("one"))
                                               + le32(PropertyValue::I4) + le32(7)),
         std::nullopt},
        {"element past the end", stored(vector | PropertyValue::LpStr, le32(2) + lpstr("alpha") + le32(50) + "be"),
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Code page 65001 (UTF-8) decodes the code-page strings.
        EXPECT_EQ(PropertyValue::toText(c.data, 65001), c.text);
    }
}

TEST(PropertyValueText, StoredSizeIsBoundByTheBytesGiven)
{
    // Sizes include the 4-byte type header, e.g. "text" is 4 + 4 (count) + 4 ("abc" and its
    // terminator) = 12, and three I2 elements give 4 + 4 + 6 = 14, unpadded; a size, count or
    // length past the bytes given yields Overrun, a type not handled yields Unknown.
    const struct {
        const char *what;
        QByteArray data;
        qsizetype size;
    } cases[] = {
        {"number", stored(PropertyValue::I4, le32(5)), 8},
        {"number cut short", stored(PropertyValue::R8, le32(5)), PropertyValue::Overrun},
        {"text", stored(PropertyValue::LpStr, lpstr("abc")), 12},
        {"text longer than its place", stored(PropertyValue::LpStr, le32(0x7FFFFFF0) + "abc"), PropertyValue::Overrun},
        {"UTF-16 text longer than its place", stored(PropertyValue::LpWStr, le32(0x40000000) + "ab"),
         PropertyValue::Overrun},
        {"vector count beyond its place", stored(PropertyValue::Vector | PropertyValue::LpStr, le32(0x7FFFFFFF) + lpstr("a")),
         PropertyValue::Overrun},
        {"vector of numbers", stored(PropertyValue::Vector | PropertyValue::I2, le32(3) + le16(1) + le16(2) + le16(3)), 14},
        {"vector of numbers cut short", stored(PropertyValue::Vector | PropertyValue::I4, le32(3) + le32(1)),
         PropertyValue::Overrun},
        {"blob longer than its place", stored(PropertyValue::Blob, le32(100) + "xy"), PropertyValue::Overrun},
        {"type not known here", stored(0x0049, le32(100)), PropertyValue::Unknown},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The bound is the length passed in, not any size claimed inside the value.
        EXPECT_EQ(PropertyValue::storedSize(c.data.constData(), c.data.size(), 65001), c.size);
    }
}

// The fixture's DocumentSummaryInformation with a third section of a format we do not read.
QByteArray withThirdSection(const QByteArray &dsi, QByteArray *third)
{
    // Header layout read here: the section count at offset 24, then from offset 28 one 20-byte
    // entry per section, a 16-byte format id followed by a 4-byte offset.
    const char *p = dsi.constData();
    // The fixture must hold exactly two sections, built-ins and user-defined.
    EXPECT_EQ(qFromLittleEndian<quint32>(p + 24), 2u);
    std::vector<QByteArray> ids, bodies;
    for (int i = 0; i < 2; ++i) {
        const quint32 offset = qFromLittleEndian<quint32>(p + 28 + 20 * i + 16);
        ids.push_back(dsi.mid(28 + 20 * i, 16));
        // A section's first 4 bytes give its size, so each body is copied whole.
        bodies.push_back(dsi.mid(offset, qFromLittleEndian<quint32>(p + offset)));
    }
    // A format id no reader here knows.
    ids.push_back(QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10"));
    // The third body is a copy of the first section's bytes; it is also returned through third so
    // the test can look for it later.
    bodies.push_back(bodies.front());
    *third = bodies.back();
    // The first 24 header bytes are kept as they are; the count becomes 3.
    QByteArray out = dsi.left(24) + le32(3);
    // The bodies follow the three entries directly, so the first starts at 28 + 3 × 20 = 88.
    quint32 offset = 28 + 3 * 20;
    for (int i = 0; i < 3; ++i) {
        out += ids[size_t(i)] + le32(offset);
        offset += quint32(bodies[size_t(i)].size());
    }
    for (const QByteArray &b : bodies)
        out += b;
    return out;
}

TEST(PropertySetCodec, SectionsOfOtherFormatsAreKeptByteForByte)
{
    const auto streams = CompoundFile::readPropertyStreams(fixture("sample.doc"));
    QByteArray third;
    const QByteArray dsi = withThirdSection(*streams.documentSummary, &third);
    // Unedited, the stream with the unknown section round-trips byte for byte.
    EXPECT_EQ(PropertySet::parse(dsi).serialize(), dsi);
    OleDocument doc(QString(), streams.summary, dsi);
    EXPECT_EQ(doc.customValue("Language"), "en-us");
    doc.setCustomValue("Language", "fr-fr");
    doc.setBuiltIn("Company", "BRCT");
    const QByteArray written = doc.pendingStreams().at(CompoundFile::documentSummaryStreamName());
    doc.discard();
    // After edits to both known sections, all three sections remain, and the unknown one is
    // written last with its bytes unchanged.
    EXPECT_EQ(qFromLittleEndian<quint32>(written.constData() + 24), 3u);
    EXPECT_TRUE(written.endsWith(third));
    OleDocument back(QString(), streams.summary, written);
    EXPECT_EQ(back.customValue("Language"), "fr-fr");
    EXPECT_EQ(back.builtIn("Company"), "BRCT");
}

TEST(PropertySetCodec, ClearingABuiltInStoresTheEmptyText)
{
    const auto streams = CompoundFile::readPropertyStreams(fixture("sample.doc"));
    const struct {
        const char *name;
        quint32 id;
    } cases[] = {{"Keywords", 5}, {"Title", 2}, {"Comments", 6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OleDocument doc(QString(), streams.summary, streams.documentSummary);
        // Clearing keeps the entry and stores an empty text; the entry must still be present in
        // the written stream.
        doc.setBuiltIn(c.name, QString());
        EXPECT_EQ(doc.builtIn(c.name), "");
        const QByteArray written = doc.pendingStreams().at(CompoundFile::summaryStreamName());
        doc.discard();
        const PropertySet set = PropertySet::parse(written);
        const PropertySection::Entry *e = set.section(PropertySet::summaryFmtid())->find(c.id);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(PropertyValue::toText(e->data, 65001), QString());
    }
}

// sample.doc with customs whose names differ only in case, and `extra` more customs.
QByteArray mixedCaseDocumentSummary(int extra)
{
    const auto streams = CompoundFile::readPropertyStreams(fixture("sample.doc"));
    PropertySet set = PropertySet::parse(*streams.documentSummary);
    PropertySection *user = set.section(PropertySet::userDefinedFmtid());
    const struct {
        quint32 id;
        const char *name, *value;
    } named[] = {{100, "MixedCase", "upper"}, {101, "mixedCase", "lower"}};
    for (const auto &n : named) {
        // Ids 100 and 101 get names differing only in case; the extras take ids from 200.
        user->setName(n.id, n.name);
        // Values are encoded in the section's own code page.
        user->set(n.id, PropertyValue::fromText(n.value, user->codePage()));
    }
    for (int i = 0; i < extra; ++i) {
        user->setName(200 + i, QStringLiteral("Extra %1").arg(i));
        user->set(200 + i, PropertyValue::fromText(QStringLiteral("x"), user->codePage()));
    }
    return set.serialize();
}

TEST(PropertySetCodec, NamesDifferingOnlyInCaseEachStayReachable)
{
    for (int extra : {0, 40}) { // few customs are scanned, many are looked up in an index
        SCOPED_TRACE(extra);
        const QByteArray dsi = mixedCaseDocumentSummary(extra);
        OleDocument doc(QString(), std::nullopt, dsi);
        const struct {
            const char *name, *value;
        } reads[] = {{"MixedCase", "upper"}, {"mixedCase", "lower"}, {"MIXEDCASE", "upper"}, {"Description", "A sample document for the property store"}, {"DESCRIPTION", "A sample document for the property store"}};
        // An exact spelling finds its own custom; a spelling that matches neither exactly, like
        // "MIXEDCASE", resolves to MixedCase here.
        for (const auto &r : reads)
            EXPECT_EQ(doc.customValue(r.name), r.value) << r.name;
        // Writing by exact name changes only that custom; its case-variant keeps its value.
        doc.setCustomValue("mixedCase", "changed");
        EXPECT_EQ(doc.customValue("MixedCase"), "upper");
        // Taken before the removal, so written still holds both customs.
        const QByteArray written = doc.pendingStreams().at(CompoundFile::documentSummaryStreamName());
        doc.removeCustom("MixedCase");
        // With MixedCase removed, both spellings now reach the only custom left of that name.
        EXPECT_EQ(doc.customValue("mixedCase"), "changed");
        EXPECT_EQ(doc.customValue("MIXEDCASE"), "changed");
        doc.discard();
        // The written bytes keep the two customs apart, each with its own value.
        OleDocument back(QString(), std::nullopt, written);
        EXPECT_EQ(back.customValue("MixedCase"), "upper");
        EXPECT_EQ(back.customValue("mixedCase"), "changed");
    }
}

} // namespace
