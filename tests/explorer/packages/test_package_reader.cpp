// The package reader on real packages (the LibreOffice-made documents as Base64, plain,
// zipped and zipped with a password) and on damaged and hostile ones.
#include "packagetestfiles.h"

#include "explorer/packages/base64decoder.h"
#include "explorer/packages/packagelog.h"
#include "explorer/packages/packagescan.h"
#include "explorer/packages/xmlpack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Joins with '\n' so that several consecutive log lines can be matched by one contains(), as in
// "Error Code: 1\nInvalid Base64 character at position 5." further down.
QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

// Lists `package` and extracts every entry (with `password` appended) into `folder`.
struct ExtractRun {
    // The listing exactly as ListPackageFiles returned it. The password goes only into a copy, so
    // this list stays comparable with expected listings.
    QStringList entries;
    // One log serves both steps, so listing lines come before extraction lines and a test can
    // search the whole run at once.
    RecordingPackageLog log;
    ExtractionCounters counters;
    // Return values of the two calls. listed is recorded but not acted on, so extraction still
    // runs after a failed listing, with whatever entries came back.
    bool listed = false;
    bool extracted = false;
};

// Each listed entry has four '|' fields with the last one empty (identifier|offset|protection|),
// so appending the password fills that fourth field. For example
// "C:\locked\sample.xls|<offset>|protected=\"Yes\"|" ends in "|secret". Entries marked "No" or
// unmarked pass unchanged, and an empty password leaves the fourth field blank.
ExtractRun listAndExtract(const QString &package, const QString &folder, bool useFolderNames, const QString &password = {})
{
    ExtractRun run;
    run.listed = ListPackageFiles(package, run.log, run.entries);
    // A copy, so the passwords never reach run.entries.
    QStringList chosen = run.entries;
    for (QString &entry : chosen) {
        if (entry.contains(QLatin1String("protected=\"Yes\"")))
            entry += password;
    }
    run.extracted = ExtractPackageFiles(package, folder, chosen, run.log, run.counters, useFolderNames);
    return run;
}

// EXPECT_TRUE rather than ASSERT_TRUE, because an ASSERT cannot be used in a function that returns
// a value. A failed write is reported, but the path is still handed back. Calls with the default
// name in one folder overwrite the previous p.xml.
QString writePackage(const QTemporaryDir &dir, const QByteArray &xml, const QString &name = QStringLiteral("p.xml"))
{
    const QString path = dir.filePath(name);
    EXPECT_TRUE(putBytes(path, xml));
    return path;
}

// Every file below `root`, as paths relative to it.
QStringList filesUnder(const QString &root)
{
    QStringList found;
    QDir dir(root);
    // Hidden entries are included, so a leftover dot-file would show up. Directories add only the
    // files beneath them, so an empty directory never appears in the result.
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (info.isDir()) {
            // The recursion prefixes each inner path with its folder name, giving '/'-separated
            // paths such as "reports/2024/sample.xls".
            for (const QString &inner : filesUnder(info.filePath()))
                found << info.fileName() + QLatin1Char('/') + inner;
        } else {
            found << info.fileName();
        }
    }
    // Sorting makes comparisons with literal lists independent of directory order.
    // "reports/2024/sample.xls" sorts before "reports/sample.doc" because '2' precedes 's'.
    found.sort();
    return found;
}

} // namespace

TEST(Base64Decoder, DecodesInChunksOfAnySplit)
{
    // 1000 bytes plus "xy" make 1002 bytes, a multiple of three, so the plain encoding is 1336
    // characters with no padding.
    const QByteArray original = fileBytes(fixture("sample.xls")).left(1000) + QByteArray("xy");
    const QList<QByteArray> encodings = {
        wrappedBase64(original),                 // CR LF every 76
        " \t" + original.toBase64() + "\n\n  ",  // blanks around
    };
    for (const QByteArray &text : encodings) {
        // Chunks of 1, 3 and 7 split groups of four across feeds. 77 passes one 76-character
        // wrapped line, and 4096 is longer than the whole text, so one feed takes it all.
        for (int chunk : {1, 3, 4, 7, 77, 4096}) {
            Base64Decoder decoder;
            QByteArray out;
            // The last slice is cut to what remains, so it may be shorter than chunk.
            for (qsizetype i = 0; i < text.size(); i += chunk)
                ASSERT_TRUE(decoder.feed(QByteArrayView(text).sliced(i, qMin<qsizetype>(chunk, text.size() - i)), out)) << chunk;
            // finish() runs once after every feed has succeeded, and only after it is the output
            // compared with the original.
            ASSERT_TRUE(decoder.finish(out));
            EXPECT_EQ(out, original) << "chunk " << chunk;
        }
    }
}

TEST(Base64Decoder, RefusesDamagedText)
{
    // Each damaged text is paired with the error the decoder must report. "QUJDR" leaves one
    // character in its last group, and "QUJDREU\r\n" shows that a trailing line break does not
    // complete a short group. "Q===" is reported as an invalid character, not as truncation.
    const struct {
        QByteArray text;
        Base64Decoder::Error error;
    } cases[] = {
        {"QUJD*REVG", Base64Decoder::InvalidCharacter},
        {"QUJDREVG<", Base64Decoder::InvalidCharacter},
        {"QQ==QUJD", Base64Decoder::DataAfterPadding},
        {"QUJDR", Base64Decoder::Truncated},
        {"QQ=", Base64Decoder::Truncated},
        // The encoder always completes its last group: without its "=" it was cut short.
        {"QUJDRA", Base64Decoder::Truncated},
        {"QUJDREU", Base64Decoder::Truncated},
        {"QUJDREU\r\n", Base64Decoder::Truncated},
        {"Q===", Base64Decoder::InvalidCharacter},
    };
    for (const auto &c : cases) {
        Base64Decoder decoder;
        QByteArray out;
        // feed and finish are chained, so finish runs only when feed accepted the text. error() is
        // checked in both outcomes, whichever call failed.
        const bool ok = decoder.feed(c.text, out) && decoder.finish(out);
        EXPECT_FALSE(ok) << c.text.constData();
        EXPECT_EQ(decoder.error(), c.error) << c.text.constData();
        EXPECT_FALSE(decoder.errorText().isEmpty());
    }
}

TEST(PackageListing, FixturesListTheirDocuments)
{
    // For each fixture: the expected identifiers, the protection attribute text as it appears in
    // each entry (empty when the document carries none), and whether the package uses the vers:
    // prefix.
    const struct {
        const char *package;
        QStringList identifiers;
        QStringList protection;
        bool vers;
    } cases[] = {
        {"own.xml", {"C:\\reports\\sample.doc", "C:\\reports\\2024\\sample.xls", "D:\\unicode.doc"}, {"", "", ""}, false},
        {"vers.xml", {"C:\\records\\embedded.doc", "C:\\records\\nocustom.xls"}, {"", ""}, true},
        {"zipped.xml", {"C:\\docs\\sample.doc"}, {"protected=\"No\""}, false},
        {"protected.xml", {"C:\\locked\\sample.xls", "C:\\locked\\unicode.doc"}, {"protected=\"Yes\"", "protected=\"Yes\""}, false},
        {"referenced.xml", {"C:\\mixed\\sample.doc", "C:\\mixed\\nocustom.xls"}, {"", ""}, false},
    };
    for (const auto &c : cases) {
        const QString path = packageFixture(c.package);
        PackageInfo info;
        // DetectPackage must report embedded data for every fixture, including referenced.xml,
        // whose referenced document is skipped.
        ASSERT_TRUE(DetectPackage(path, info)) << c.package;
        EXPECT_TRUE(info.hasEmbeddedData);
        EXPECT_EQ(info.isVers, c.vers);

        RecordingPackageLog log;
        QStringList entries;
        ASSERT_TRUE(ListPackageFiles(path, log, entries)) << c.package;
        ASSERT_EQ(entries.size(), c.identifiers.size()) << c.package;
        const QByteArray bytes = fileBytes(path);
        // Offsets point at the opening data tag, which in VERS packages carries the vers: prefix.
        const QByteArray dataTag = c.vers ? "<vers:DocumentData>" : "<DocumentData>";
        for (int i = 0; i < entries.size(); ++i) {
            // An entry reads identifier|offset|protection| and so splits into four parts, the last
            // one empty.
            const QStringList parts = entries[i].split('|');
            ASSERT_EQ(parts.size(), 4) << entries[i].toStdString();
            EXPECT_EQ(parts[0], c.identifiers[i]);
            // The offset is a byte position in the file itself: reading the tag's length from
            // there must give the tag.
            EXPECT_EQ(bytes.mid(parts[1].toLongLong(), dataTag.size()), dataTag) << entries[i].toStdString();
            EXPECT_EQ(parts[2], c.protection[i]);
            EXPECT_EQ(parts[3], QString());
        }
        // The final log line counts the entries, for example "2 Packaged files found." for
        // vers.xml.
        EXPECT_EQ(log.lines.last(), QString::number(entries.size()) + " Packaged files found.");
    }
}

TEST(PackageListing, ReferencedDocumentIsSkippedWithALogLine)
{
    RecordingPackageLog log;
    QStringList entries;
    ASSERT_TRUE(ListPackageFiles(packageFixture("referenced.xml"), log, entries));
    // The skipped line names the referenced document, which the listing leaves out while keeping
    // the other two.
    EXPECT_TRUE(joined(log.lines).contains("skipped: C:\\mixed\\elsewhere.doc")) << joined(log.lines).toStdString();

    // A package whose first document is referenced counts as having none embedded.
    QTemporaryDir dir;
    // The BCFILEINCLUDE comment as data makes the first document a reference. The second document
    // has real data, yet the whole listing fails, so the first document alone decides this
    // outcome.
    const QString path = writePackage(dir, ownPackage({{"C:\\a.doc", "<!--BCFILEINCLUDE|FILEID=1|C:\\a.doc-->"},
                                                       {"C:\\b.doc", "QUJD"}}));
    log.clear();
    EXPECT_FALSE(ListPackageFiles(path, log, entries));
    EXPECT_EQ(log.lines, QStringList({"*** Error: Cannot obtain file names from package.",
                                      path + " is a Package File but has no embedded files."}));
}

TEST(PackageListing, NotAPackage)
{
    // Each text is paired with the root name DetectPackage records. An empty file gives an empty
    // name. "<>" means no usable opening element, also when a closing tag comes first. Otherwise
    // the element name is kept as written. The lowercase root is refused, and a correct root
    // without a DocumentEncoding still fails.
    const struct {
        QByteArray text;
        QString rootName;
    } cases[] = {
        {"", ""},
        {"plain text without tags", "<>"},
        {"<?xml version=\"1.0\"?><Other><DocumentEncoding/></Other>", "Other"},
        {"<crateloom><DocumentEncoding><DocumentData>QUJD</DocumentData></DocumentEncoding></crateloom>", "crateloom"},
        {"</Crateloom><Crateloom><DocumentEncoding><DocumentData>QUJD</DocumentData></DocumentEncoding>", "<>"},
        {"<Crateloom></Crateloom>", "Crateloom"},
        {"<vers:VERSEncapsulatedObject></vers:VERSEncapsulatedObject>", "vers:VERSEncapsulatedObject"},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        // Every case writes the same p.xml in one folder, each replacing the last.
        const QString path = writePackage(dir, c.text);
        PackageInfo info;
        EXPECT_FALSE(DetectPackage(path, info)) << c.text.constData();
        EXPECT_EQ(info.rootName, c.rootName) << c.text.constData();
        RecordingPackageLog log;
        QStringList entries;
        EXPECT_FALSE(ListPackageFiles(path, log, entries));
        EXPECT_EQ(log.lines, QStringList({"*** Error: Cannot obtain file names from package.",
                                          "Source file is not a package: " + path}));
    }
}

TEST(PackageListing, VersFileObjects)
{
    QTemporaryDir dir;
    // The leading comment and the attribute on the root show that neither one stops VERS
    // detection.
    const QByteArray head = "<!-- x --><vers:VERSEncapsulatedObject a=\"1\">";
    const QString outside = writePackage(dir, head + "<vers:File>x</vers:File></vers:VERSEncapsulatedObject>", "o.xml");
    RecordingPackageLog log;
    // Starting with a stale entry proves that a successful listing clears the list rather than
    // appending to it.
    QStringList entries{"stale"};
    EXPECT_TRUE(ListPackageFiles(outside, log, entries));
    EXPECT_TRUE(entries.isEmpty());
    // A vers:File directly under the root is a valid package with nothing embedded: success, no
    // entries, one log line.
    EXPECT_EQ(log.lines, QStringList({outside + " is a VERS File Package and has no embedded files."}));

    const QString inside = writePackage(dir, head + "<vers:Record><vers:File>x</vers:File></vers:Record>", "i.xml");
    PackageInfo info;
    // Nested inside vers:Record, the same element makes DetectPackage throw. ListPackageFiles
    // catches the throw, returns false and logs the exception text as its third line.
    EXPECT_THROW(DetectPackage(inside, info), PackageError);
    log.clear();
    EXPECT_FALSE(ListPackageFiles(inside, log, entries));
    EXPECT_EQ(log.lines, QStringList({"*** Error: Cannot obtain file names from package.",
                                      "Failed to determine package file type: " + inside,
                                      "Invalid VERS Record, <vers:File> element found inside <vers:Record> element."}));
}

TEST(PackageListing, TagsAnyDistanceApartAndAcrossReads)
{
    // Padding moves every tag across the reader's chunk boundaries, and the head of the
    // document grows past a whole read.
    QTemporaryDir dir;
    // The pads sit on both sides of 65536 (65516, 65530, 70000), and 140000 is past twice that. 0,
    // 1 and 17 shift the tags by small amounts.
    for (int pad : {0, 1, 17, 65530, 65536 - 20, 70000, 140000}) {
        const QByteArray filler(pad, ' ');
        // The filler goes in as each document's fourth field. The second document also carries
        // protected="No", to check that the attribute survives the padding.
        const QByteArray xml = ownPackage({{"C:\\one\\a.doc", wrappedBase64("first"), {}, filler},
                                           {"C:\\two\\b.doc", wrappedBase64("second"), "protected=\"No\"", filler}});
        const QString path = writePackage(dir, xml);
        RecordingPackageLog log;
        QStringList entries;
        ASSERT_TRUE(ListPackageFiles(path, log, entries)) << pad;
        ASSERT_EQ(entries.size(), 2) << pad;
        EXPECT_TRUE(entries[0].startsWith("C:\\one\\a.doc|"));
        EXPECT_TRUE(entries[1].startsWith("C:\\two\\b.doc|"));
        // The protection text sits between the offset and the empty last field.
        EXPECT_TRUE(entries[1].endsWith("|protected=\"No\"|"));
        for (const QString &entry : entries)
            EXPECT_EQ(xml.mid(entry.section('|', 1, 1).toLongLong(), 14), "<DocumentData>") << pad;
    }
}

TEST(PackageListing, DocumentWithoutDataDoesNotTakeTheNextOnesData)
{
    // A document with an identifier but no DocumentData. Each case inserts it with a different
    // ending in front of the second document.
    const QByteArray noData = "<DocumentEncoding><EncodingMetadata><FileIdentifier>C:\\empty.doc</FileIdentifier>"
                              "</EncodingMetadata>";
    const QString skipped = QStringLiteral("No document data, skipped: C:\\empty.doc");
    const struct {
        const char *name;
        QByteArray inserted; // before the second document
        QString logged;
    } cases[] = {
        {"closed", noData + "</DocumentEncoding>\r\n", skipped},
        // Neither data nor closing tag: the next document's start ends the search.
        {"open", noData + "\r\n", skipped},
        // Data never closed: the next document's start ends it too, and that document stays.
        {"data open", noData + "<DocumentData>QUJD\r\n",
         QStringLiteral("The document data has no closing tag, skipped: C:\\empty.doc")},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        QByteArray xml = ownPackage({{"C:\\first.doc", "Zmlyc3Q="}, {"C:\\real.doc", "cmVhbA=="}});
        // The insertion point is the second "<DocumentEncoding>", found by searching after the
        // first closing tag, so the faulty block sits between the two good documents.
        xml.insert(xml.indexOf("<DocumentEncoding>", xml.indexOf("</DocumentEncoding>")), c.inserted);
        const QString path = writePackage(dir, xml);
        RecordingPackageLog log;
        QStringList entries;
        ASSERT_TRUE(ListPackageFiles(path, log, entries)) << c.name;
        // There must be exactly two entries: the inserted document adds none and must not borrow
        // the next document's data.
        ASSERT_EQ(entries.size(), 2) << c.name << joined(entries).toStdString();
        EXPECT_TRUE(entries[1].startsWith("C:\\real.doc|")) << c.name;
        // 22 bytes are "<DocumentData>" (14) plus "cmVhbA==" (8), so the offset points at
        // real.doc's own data, not at anything inserted.
        EXPECT_EQ(xml.mid(entries[1].section('|', 1, 1).toLongLong(), 22), "<DocumentData>cmVhbA==") << c.name;
        EXPECT_TRUE(log.lines.contains(c.logged)) << c.name << joined(log.lines).toStdString();

        ASSERT_TRUE(QDir().mkpath(dir.filePath("out")));
        // The package is listed again inside listAndExtract, and both remaining documents are
        // written under flat names.
        const ExtractRun run = listAndExtract(path, dir.filePath("out"), false);
        EXPECT_TRUE(run.extracted) << c.name;
        EXPECT_EQ(filesUnder(dir.filePath("out")), QStringList({"first.doc", "real.doc"})) << c.name;
        EXPECT_EQ(fileBytes(dir.filePath("out/real.doc")), "real") << c.name;
    }
}

TEST(PackageListing, IdentifierWithABarIsLeftOutAndItsOffsetNeverRead)
{
    // The first identifier ends in the second document's offset, as a listing entry would.
    auto build = [](qint64 offset) {
        // The identifier carries a '|' followed by an 8-digit offset and "||x". Split as a listing
        // entry, it would read as a valid entry pointing at the second document's data; for an
        // offset of 412 the tail is "|00000412||x". The \x01 byte checks that the log escapes
        // control characters.
        const QByteArray bar = "C:\\docs\\a\x01.doc|" + QByteArray::number(offset).rightJustified(8, '0') + "||x";
        return ownPackage({{bar, "Zmlyc3Q="}, {"C:\\second.doc", "c2Vjb25k"}});
    };
    // A first build with offset 0 finds where the second document's data sits. The offset is
    // always padded to eight digits, so the rebuilt package has the same length and that position
    // stays right.
    const QByteArray probe = build(0);
    const qint64 second = probe.indexOf("<DocumentData>", probe.indexOf("C:\\second.doc"));
    const QByteArray xml = build(second);
    const qint64 first = xml.indexOf("<DocumentData>");
    QTemporaryDir dir;
    const QString path = writePackage(dir, xml);
    // The QString form of the same identifier, used to build hand-made entries below.
    const QString barred = "C:\\docs\\a\x01.doc|" + QString::number(second).rightJustified(8, '0') + "||x";

    RecordingPackageLog log;
    QStringList entries;
    ASSERT_TRUE(ListPackageFiles(path, log, entries));
    // Only the second document is listed, with its true offset. The barred identifier yields no
    // entry at all.
    EXPECT_EQ(entries, QStringList{"C:\\second.doc|" + QString::number(second) + "||"});
    // The control byte reaches the log as the four characters \x01.
    const QString line = "The identifier holds a \"|\", which a listing cannot carry, skipped: C:\\docs\\a\\x01.doc|" +
                         QString::number(second).rightJustified(8, '0') + "||x";
    EXPECT_TRUE(log.lines.contains(line)) << joined(log.lines).toStdString();

    // Entries handed in by hand: only a listed document's own offset is read.
    const struct {
        QString entry;
        bool extracted;
    } cases[] = {
        {barred.left(barred.indexOf('|')) + "|" + QString::number(second) + "||x|" + QString::number(first) + "||", false},
        {"C:\\docs\\a.doc|" + QString::number(second) + "||", false},
        {"C:\\second.doc|" + QString::number(first) + "||", false},
        {"C:\\second.doc|" + QString::number(second) + "||", true},
    };
    for (const auto &c : cases) {
        QTemporaryDir out;
        RecordingPackageLog extractLog;
        ExtractionCounters counters;
        // Each case gets a fresh folder and log. A refused entry must leave the folder empty and
        // log "File cannot be located.".
        EXPECT_EQ(ExtractPackageFiles(path, out.path(), {c.entry}, extractLog, counters, false), c.extracted)
            << c.entry.toStdString() << "\n" << joined(extractLog.lines).toStdString();
        EXPECT_EQ(filesUnder(out.path()), c.extracted ? QStringList{"second.doc"} : QStringList()) << c.entry.toStdString();
        EXPECT_EQ(extractLog.lines.contains("File cannot be located."), !c.extracted) << c.entry.toStdString();
    }
}

TEST(PackageListing, IdentifiersOnOneLineAndMissingOnesStopTheListing)
{
    QTemporaryDir dir;
    RecordingPackageLog log;
    QStringList entries;
    // The identifier has whitespace at both ends, a tab and a CR LF inside. The result "C:\a
    // b\c.doc" shows that the tab became a space, the line break vanished and the ends were
    // trimmed.
    const QString spaced = writePackage(dir, ownPackage({{"\r\n  C:\\a\tb\r\n\\c.doc ", "QUJD"}}), "s.xml");
    ASSERT_TRUE(ListPackageFiles(spaced, log, entries));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].startsWith("C:\\a b\\c.doc|"));

    // The second document has an empty identifier.
    const QString missing = writePackage(dir, ownPackage({{"C:\\ok.doc", "QUJD"}, {"", "QUJD"}}), "m.xml");
    log.clear();
    // An empty identifier aborts the listing with PackageAbort instead of a false return.
    EXPECT_THROW(ListPackageFiles(missing, log, entries), PackageAbort);
    EXPECT_EQ(entries.size(), 1); // what was listed before the error stays
    // Only the last two log lines are compared, since the earlier ones come from the first
    // document.
    EXPECT_EQ(log.lines.mid(log.lines.size() - 2),
              QStringList({"*** Error: Cannot obtain file names from package.", "Invalid File Identifier"}));
}

TEST(PackageExtraction, EveryFixtureGivesBackTheOriginalDocuments)
{
    // folderNames decides whether the identifier's folders, minus the drive, are rebuilt under the
    // target. files and originals are paired by index in filesUnder's sorted order.
    const struct {
        const char *package;
        bool folderNames;
        QString password;
        QStringList files;    // what lands in the folder
        QStringList originals; // the documents they must equal
    } cases[] = {
        {"own.xml", true, {}, {"reports/2024/sample.xls", "reports/sample.doc", "unicode.doc"},
         {"sample.xls", "sample.doc", "unicode.doc"}},
        {"own.xml", false, {}, {"sample.doc", "sample.xls", "unicode.doc"}, {"sample.doc", "sample.xls", "unicode.doc"}},
        {"vers.xml", true, {}, {"records/embedded.doc", "records/nocustom.xls"}, {"embedded.doc", "nocustom.xls"}},
        // The member keeps its stored name, not the identifier's.
        {"zipped.xml", true, {}, {"docs/stored-name.doc"}, {"sample.doc"}},
        {"protected.xml", false, "secret", {"sample.xls", "unicode.doc"}, {"sample.xls", "unicode.doc"}},
        {"referenced.xml", false, {}, {"nocustom.xls", "sample.doc"}, {"nocustom.xls", "sample.doc"}},
    };
    for (const auto &c : cases) {
        QTemporaryDir out;
        // The password is filled in only for entries marked protected="Yes", so it matters only
        // for protected.xml.
        const ExtractRun run = listAndExtract(packageFixture(c.package), out.path(), c.folderNames, c.password);
        ASSERT_TRUE(run.listed) << c.package;
        EXPECT_TRUE(run.extracted) << c.package << "\n" << joined(run.log.lines).toStdString();
        EXPECT_EQ(filesUnder(out.path()), c.files) << c.package;
        for (int i = 0; i < c.files.size(); ++i)
            EXPECT_EQ(fileSha256(out.filePath(c.files[i])), fileSha256(fixture(c.originals[i]))) << c.package;
        // counters.extracted counts the files written, and failed must stay zero.
        EXPECT_EQ(run.counters.extracted, c.files.size());
        EXPECT_EQ(run.counters.failed, 0);
        EXPECT_TRUE(run.log.lines.contains("File extract successful."));
        // No extracted file may carry any execute bit.
        for (const QString &file : c.files)
            EXPECT_FALSE(QFileInfo(out.filePath(file)).permissions() &
                         (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther));
    }
}

TEST(PackageExtraction, WrongOrMissingPasswordSkipsTheFile)
{
    // A wrong password and an empty one. The empty one leaves the fourth field of each protected
    // entry blank.
    for (const QString &password : {QStringLiteral("wrong"), QString()}) {
        QTemporaryDir out;
        const ExtractRun run = listAndExtract(packageFixture("protected.xml"), out.path(), false, password);
        EXPECT_FALSE(run.extracted);
        EXPECT_EQ(filesUnder(out.path()), QStringList());
        // The index is looked up first, and value(at + 1) then returns an empty string, not an
        // out-of-range read, if the skip message is missing.
        const int at = int(run.log.lines.indexOf("Error Code: -1"));
        ASSERT_GE(at, 0) << joined(run.log.lines).toStdString();
        EXPECT_EQ(run.log.lines.value(at + 1),
                  "Skipped File. Incorrect password, file not compressed, or other error encountered.");
        // Both protected documents fail. The first failure record starts with its identifier and
        // the error code.
        EXPECT_EQ(run.counters.failed, 2);
        EXPECT_FALSE(run.log.lines.contains("File extract successful."));
        EXPECT_TRUE(run.log.lines.contains("File extract failed for 2 of 2 file(s):"));
        ASSERT_EQ(run.counters.failures.size(), 2);
        EXPECT_TRUE(run.counters.failures[0].startsWith("C:\\locked\\sample.xls: not decoded (Error Code: -1)"));
    }
}

TEST(PackageExtraction, HostileIdentifiersStayInsideTheFolder)
{
    // An empty lands means the entry must be refused and nothing written anywhere. Paths climbing
    // above the drive with "..", absolute Unix paths, names ending in a separator and a bare ".."
    // are refused. Repeated separators collapse, and '/' also counts as a separator.
    const struct {
        QByteArray identifier;
        bool folderNames;
        QString lands; // relative to the extraction folder; empty: refused
    } cases[] = {
        {"C:\\..\\..\\etc\\x.doc", true, {}},
        {"C:\\..\\..\\etc\\x.doc", false, {}},
        {"C:\\a\\..\\..\\x.doc", true, {}},
        {"/etc/cron.d/x", true, {}},
        {"C:\\dir\\", false, {}},
        {"C:\\..", true, {}},
        {"C:\\\\\\deep\\\\x.doc", true, "deep/x.doc"},
        {"C:/fwd/slash.doc", true, "fwd/slash.doc"},
        {"C:\\reports\\q1.doc", true, "reports/q1.doc"},
        // Two separators first: a share or a device path, absolute like "/x".
        {"\\\\server\\share\\x.doc", false, {}},
        {"\\\\server\\share\\x.doc", true, {}},
        {"\\\\?\\C:\\x\\a.doc", false, {}},
        {"\\\\?\\C:\\x\\a.doc", true, {}},
        {"//server/share/x.doc", true, {}},
        // Control characters of a refused name reach the log escaped, never raw.
        {"C:\\..\\\x1b[2Jx.doc", true, {}},
    };
    for (const auto &c : cases) {
        QTemporaryDir root;
        // The target is two levels below root, so an escape of one or two levels would land in out
        // or root, where the full listing of root catches it.
        const QString folder = root.filePath("out/in");
        ASSERT_TRUE(QDir().mkpath(folder));
        // Each case writes its package as p.xml in root, which is why the expected root listing
        // starts with that name.
        const QString package = writePackage(root, ownPackage({{c.identifier, wrappedBase64("payload")}}));
        const ExtractRun run = listAndExtract(package, folder, c.folderNames);
        // The listing accepts every identifier; refusal happens only during extraction.
        ASSERT_EQ(run.entries.size(), 1);
        const QStringList expected = c.lands.isEmpty() ? QStringList() : QStringList{c.lands};
        EXPECT_EQ(filesUnder(folder), expected) << c.identifier.constData();
        // Everything under root must be the package plus at most the one landed file.
        QStringList everything{"p.xml"};
        for (const QString &f : expected)
            everything << "out/in/" + f;
        everything.sort();
        EXPECT_EQ(filesUnder(root.path()), everything) << c.identifier.constData();
        if (c.lands.isEmpty()) {
            EXPECT_EQ(run.counters.failed, 1);
            // escapedForLog gives the expected form of the refused name. The log must contain that
            // form and never the raw ESC byte (0x1b).
            const QString shown = escapedForLog(QString::fromLatin1(c.identifier));
            EXPECT_FALSE(joined(run.log.lines).contains(QChar(0x1b)));
            EXPECT_TRUE(joined(run.log.lines).contains("Unsafe file name refused: " + shown))
                << joined(run.log.lines).toStdString();
        } else {
            EXPECT_EQ(fileBytes(folder + "/" + c.lands), "payload");
        }
    }
}

TEST(PackageExtraction, LinkInTheFolderDoesNotLeadOut)
{
    QTemporaryDir root;
    const QString folder = root.filePath("out");
    const QString elsewhere = root.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(elsewhere));
    // reports is a link to a folder outside the target.
    ASSERT_TRUE(QFile::link(elsewhere, folder + "/reports"));
    // victim.doc is a link to a file that does not exist in elsewhere.
    ASSERT_TRUE(QFile::link(elsewhere + "/victim.doc", folder + "/victim.doc"));
    // A folder still to be made below the link is not made through it either.
    const QString package = writePackage(root, ownPackage({{"C:\\reports\\q1.doc", "QUJD"},
                                                           {"C:\\reports\\new\\deeper\\q2.doc", "QUJD"},
                                                           {"C:\\victim.doc", "QUJD"}}));
    // Folder names are on, so q1.doc and q2.doc would have to go through the reports link.
    const ExtractRun run = listAndExtract(package, folder, true);
    EXPECT_EQ(filesUnder(elsewhere), QStringList());
    // filesUnder would not show an empty folder made through the link, so the raw entry list of
    // elsewhere is checked as well.
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_EQ(run.counters.failed, 2); // the linked folder; the link in the file's place stays and is passed by
    EXPECT_TRUE(QFileInfo(folder + "/victim.doc").isSymLink());
    // The link holds victim.doc's name, so the document takes the next free name, victim1.doc.
    EXPECT_EQ(fileBytes(folder + "/victim1.doc"), "ABC");
}

TEST(PackageExtraction, DamagedDataLeavesTheExistingFileWhole)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(folder));
    // An older file with the first document's name is placed beforehand.
    ASSERT_TRUE(putBytes(folder + "/old.doc", "the earlier document"));
    // '*' is the fifth character of "QUJD*REVG", which matches "position 5" in the log. The second
    // document decodes to ABCDEF.
    const QString package = writePackage(dir, ownPackage({{"C:\\old.doc", "QUJD*REVG"}, {"C:\\good.doc", "QUJDREVG"}}));
    const ExtractRun run = listAndExtract(package, folder, false);
    EXPECT_EQ(run.counters.extracted, 1);
    EXPECT_EQ(fileBytes(folder + "/old.doc"), "the earlier document");
    EXPECT_EQ(fileBytes(folder + "/good.doc"), "ABCDEF");
    EXPECT_EQ(filesUnder(folder), QStringList({"good.doc", "old.doc"})); // no temporary file left
    const QString log = joined(run.log.lines);
    // A decode failure writes a block of lines: header, code with message, then the identifier
    // with the skip notice.
    EXPECT_TRUE(log.contains("**** Error Decoding File ****\nFailed to Decode file: ")) << log.toStdString();
    EXPECT_TRUE(log.contains("Error Code: 1\nInvalid Base64 character at position 5."));
    EXPECT_TRUE(log.contains("File : C:\\old.doc\ncould not be decoded and will be skipped."));
    EXPECT_FALSE(log.contains("File extract successful."));
    EXPECT_TRUE(run.extracted); // the last entry was extracted
}

TEST(PackageExtraction, AnExistingFileIsNeverReplaced)
{
    // One rule for plain and zipped documents: the document takes the next free name.
    QTemporaryDir zips;
    const QString zip = zips.filePath("a.zip");
    // An archive holding a.doc with "new", base64-wrapped below for use as zipped document data.
    ASSERT_TRUE(makeZip(zip, {{"a.doc", "new"}}));
    const QByteArray zipped = wrappedBase64(fileBytes(zip));
    const struct {
        const char *name;
        PackagedDoc doc;
        QStringList existing;
        QString lands;
    } cases[] = {
        {"plain", {"C:\\a.doc", "bmV3"}, {"a.doc"}, "a1.doc"},
        {"plain, next taken too", {"C:\\a.doc", "bmV3"}, {"a.doc", "a1.doc"}, "a2.doc"},
        {"zipped", {"C:\\a.doc", zipped, "protected=\"No\""}, {"a.doc"}, "a1.doc"},
        {"zipped, next taken too", {"C:\\a.doc", zipped, "protected=\"No\""}, {"a.doc", "a1.doc"}, "a2.doc"},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString folder = dir.filePath("out");
        ASSERT_TRUE(QDir().mkpath(folder));
        // The existing files get execute bits, and the check further down shows that the written
        // file still carries none of them.
        for (const QString &name : c.existing) {
            ASSERT_TRUE(putBytes(folder + "/" + name, "old " + name.toUtf8()));
            ASSERT_TRUE(QFile::setPermissions(folder + "/" + name, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                       QFileDevice::ExeOwner | QFileDevice::ExeOther));
        }
        const ExtractRun run = listAndExtract(writePackage(dir, ownPackage({c.doc})), folder, false);
        EXPECT_TRUE(run.extracted) << c.name << "\n" << joined(run.log.lines).toStdString();
        for (const QString &name : c.existing)
            EXPECT_EQ(fileBytes(folder + "/" + name), "old " + name.toUtf8()) << c.name;
        EXPECT_EQ(fileBytes(folder + "/" + c.lands), "new") << c.name;
        // Appending lands keeps the list sorted, since "a1.doc" and "a2.doc" sort after the names
        // before them.
        EXPECT_EQ(filesUnder(folder), QStringList(c.existing) << c.lands) << c.name;
        EXPECT_FALSE(QFileInfo(folder + "/" + c.lands).permissions() &
                     (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther));
        // The log names both the taken name and the chosen one. The number goes before the
        // extension: a.doc gives a1.doc, then a2.doc when a1.doc is taken too.
        EXPECT_TRUE(run.log.lines.contains("A file named a.doc exists already; written as " + c.lands + " instead."))
            << c.name << "\n" << joined(run.log.lines).toStdString();
        // The zipped cases are unprotected, and the log must not mention a password.
        EXPECT_FALSE(joined(run.log.lines).contains("password")) << c.name;
        EXPECT_TRUE(run.log.lines.contains("File extract successful.")) << c.name;
        ASSERT_EQ(run.counters.written.size(), 1);
        // counters.written records the full path of the file actually written.
        EXPECT_EQ(run.counters.written[0].path, folder + "/" + c.lands);
    }
}

TEST(PackageExtraction, AReadOnlyFolderGetsNoDocument)
{
    // By its mode bits, so that it holds for root too; plain and zipped alike.
    QTemporaryDir zips;
    const QString zip = zips.filePath("a.zip");
    ASSERT_TRUE(makeZip(zip, {{"a.doc", "new"}}));
    const struct {
        const char *name;
        PackagedDoc doc;
    } cases[] = {
        {"plain", {"C:\\a.doc", "bmV3"}},
        {"zipped", {"C:\\a.doc", wrappedBase64(fileBytes(zip)), "protected=\"No\""}},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString folder = dir.filePath("out");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString package = writePackage(dir, ownPackage({c.doc}));
        // Write permission is removed only for the extraction and restored right after it, before
        // any check, so the temporary directory can still be removed when a check fails.
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const ExtractRun run = listAndExtract(package, folder, false);
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        EXPECT_FALSE(run.extracted) << c.name << "\n" << joined(run.log.lines).toStdString();
        // Nothing is left in the folder, not even a temporary file.
        EXPECT_EQ(filesUnder(folder), QStringList()) << c.name;
        EXPECT_TRUE(run.counters.written.isEmpty()) << c.name;
    }
}

TEST(PackageExtraction, Base64CutShortFailsAndLeavesNothing)
{
    // Characters cut from the end of the text, its closing tag kept: a last group of two or
    // three characters without its "=" is damage, not a shorter document.
    const QByteArray document = fileBytes(fixture("sample.doc")).left(4000);
    const struct {
        qsizetype length; // of the document
        int cut;          // characters removed before the closing tag
    } cases[] = {{4000, 10}, {3999, 10}, {3998, 10}, {4000, 1}, {4000, 2}, {3998, 5}, {3998, 3}};
    for (const auto &c : cases) {
        QTemporaryDir dir;
        QByteArray text = document.left(c.length).toBase64();
        // A cut that leaves a multiple of four would look like complete text, so such a case
        // counts as a setup error rather than a test.
        ASSERT_NE((text.size() - c.cut) % 4, 0) << "a case that the text alone cannot show";
        text.chop(c.cut);
        ASSERT_TRUE(QDir().mkpath(dir.filePath("out")));
        const ExtractRun run = listAndExtract(writePackage(dir, ownPackage({{"C:\\cut.doc", text}})),
                                              dir.filePath("out"), false);
        EXPECT_FALSE(run.extracted) << c.length << " " << c.cut;
        EXPECT_EQ(filesUnder(dir.filePath("out")), QStringList()) << c.length << " " << c.cut;
        const QString log = joined(run.log.lines);
        // Error Code 3 with this message marks base64 text that stops inside a group.
        EXPECT_TRUE(log.contains("Error Code: 3\nThe Base64 data ends inside a group of four characters."))
            << log.toStdString();
        EXPECT_FALSE(log.contains("File extract successful."));
    }
}

TEST(PackageExtraction, BoundOverTheWholePackage)
{
    // Each archive stays within its own bound; together they would pass the package's.
    QTemporaryDir dir;
    const QString zip = dir.filePath("z.zip");
    // Nine MiB of zeros make a small archive, and the same archive is embedded as three documents.
    ASSERT_TRUE(makeZip(zip, {{"zeros.doc", QByteArray(9 * 1024 * 1024, '\0')}}));
    const QByteArray zipped = wrappedBase64(fileBytes(zip));
    QList<PackagedDoc> docs;
    for (int i = 1; i <= 3; ++i)
        docs << PackagedDoc{"C:\\zeros" + QByteArray::number(i) + ".doc", zipped, "protected=\"No\""};
    const QString package = writePackage(dir, ownPackage(docs));
    // Keeps the package itself below one hundredth of 16 MiB.
    ASSERT_LT(100 * QFileInfo(package).size(), 16 * 1024 * 1024);
    ASSERT_TRUE(QDir().mkpath(dir.filePath("out")));
    const ExtractRun run = listAndExtract(package, dir.filePath("out"), false);
    EXPECT_FALSE(run.extracted);
    // The first copy is written. The second and third are each refused with Error Code 900, and
    // since all share the stored name, one zeros.doc results.
    EXPECT_EQ(run.counters.extracted, 1);
    EXPECT_EQ(run.counters.failed, 2);
    EXPECT_EQ(filesUnder(dir.filePath("out")), QStringList{"zeros.doc"});
    EXPECT_EQ(run.log.lines.count("Error Code: 900"), 2) << joined(run.log.lines).toStdString();
    EXPECT_EQ(run.log.lines.count("could not be decoded and will be skipped."), 2);
    EXPECT_FALSE(run.log.lines.contains("File extract successful."));
    EXPECT_TRUE(run.log.lines.contains("File extract failed for 2 of 3 file(s):"));
}

TEST(PackageExtraction, PlainDocumentsCountAgainstTheBoundToo)
{
    const struct {
        qint64 budget;
        bool decoded;
    } cases[] = {{-1, true}, {6, true}, {5, false}, {0, false}};
    for (const auto &c : cases) {
        QTemporaryDir dir;
        // The text decodes to the 6 bytes ABCDEF, with the line breaks ignored.
        ASSERT_TRUE(putBytes(dir.filePath("copy"), "QUJD\r\nREVG\r\n"));
        RecordingPackageLog log;
        DecodeTally tally;
        tally.budget = c.budget;
        int code = 0;
        QString message;
        // DecodePackagedFile is called directly, with no package, so the tally's budget is the
        // bound under test.
        EXPECT_EQ(DecodePackagedFile(dir.filePath("copy"), dir.filePath("a.doc"), log, false, {}, code, message, &tally),
                  c.decoded)
            << c.budget;
        EXPECT_EQ(QFileInfo::exists(dir.filePath("a.doc")), c.decoded) << c.budget;
        // On failure only the source file remains: no partial or temporary output.
        EXPECT_EQ(filesUnder(dir.path()).size(), c.decoded ? 2 : 1) << c.budget; // nothing half written stays
        // tally.written grows only by what was really written.
        EXPECT_EQ(tally.written, c.decoded ? 6 : 0);
        EXPECT_EQ(code, c.decoded ? 0 : 900) << c.budget;
    }
}

TEST(PackageExtraction, TruncatedPackage)
{
    QTemporaryDir dir;
    const QByteArray whole = fileBytes(packageFixture("own.xml"));
    const QString full = writePackage(dir, whole, "full.xml");
    RecordingPackageLog log;
    QStringList entries;
    ASSERT_TRUE(ListPackageFiles(full, log, entries));
    // Cut inside the second document's data.
    const qint64 second = entries[1].section('|', 1, 1).toLongLong();
    const QString cut = writePackage(dir, whole.left(second + 500), "cut.xml");
    log.clear();
    QStringList cutEntries;
    ASSERT_TRUE(ListPackageFiles(cut, log, cutEntries));
    // Listing still succeeds, with only the first document left.
    EXPECT_EQ(cutEntries, entries.mid(0, 1));
    EXPECT_TRUE(joined(log.lines).contains("The package ends inside the document data, skipped: C:\\reports\\2024\\sample.xls"));
    // Cut after the second document's name, before its data: that document is named too.
    const QString beforeData = writePackage(dir, whole.left(second - 2), "before.xml");
    log.clear();
    cutEntries.clear();
    ASSERT_TRUE(ListPackageFiles(beforeData, log, cutEntries));
    EXPECT_EQ(cutEntries, entries.mid(0, 1));
    EXPECT_TRUE(log.lines.contains("The package ends before the document data, skipped: C:\\reports\\2024\\sample.xls"))
        << joined(log.lines).toStdString();

    // The full listing against the cut file: the cut document and the one past the end fail.
    const QString folder = dir.filePath("out");
    QDir().mkpath(folder);
    RecordingPackageLog extractLog;
    ExtractionCounters counters;
    // The full three-entry listing from the uncut file is used against the cut one.
    EXPECT_FALSE(ExtractPackageFiles(cut, folder, entries, extractLog, counters, false));
    EXPECT_EQ(counters.extracted, 1);
    EXPECT_EQ(counters.failed, 2);
    // processed counts every entry tried, whether it succeeded or not.
    EXPECT_EQ(counters.processed, 3);
    EXPECT_EQ(filesUnder(folder), QStringList{"sample.doc"});
    const QString text = joined(extractLog.lines);
    // The cut document is no longer one the package lists: its offset is not read.
    EXPECT_TRUE(text.contains("Invalid Offset for file: C:\\reports\\2024\\sample.xls\nFile cannot be located."))
        << text.toStdString();
    // The third document's offset lies past the cut file's end and is reported as too large.
    EXPECT_TRUE(text.contains("Invalid Offset. Offset larger than file size.\nFile : D:\\unicode.doc"));
    EXPECT_TRUE(text.contains("Number of files to extract: 3\nNumber of files extracted: 1\n"
                              "Number of files that failed: 2\nNumber of files processed: 3"));
}

TEST(PackageExtraction, EntriesThatDoNotPointAtTheirData)
{
    QTemporaryDir dir;
    const QByteArray xml = ownPackage({{"C:\\a.doc", "QUJD"}});
    const QString package = writePackage(dir, xml);
    // The offset of the data tag, the only offset that is valid here.
    const qint64 at = xml.indexOf("<DocumentData>");
    const QString folder = dir.path();
    // at + 1 falls inside the tag, so the data cannot be located. An offset equal to the file size
    // already counts as larger than the file. A non-number, a negative number, or an entry with no
    // fields at all each give "Invalid Offset".
    const struct {
        QString entry;
        QString line;
    } cases[] = {
        {"C:\\a.doc|" + QString::number(at + 1) + "||", "File cannot be located."},
        {"C:\\a.doc|" + QString::number(xml.size()) + "||", "Invalid Offset. Offset larger than file size."},
        {"C:\\a.doc|x||", "Invalid Offset for file: C:\\a.doc"},
        {"C:\\a.doc|-1||", "Invalid Offset for file: C:\\a.doc"},
        {"C:\\a.doc", "Invalid Offset for file: C:\\a.doc"},
    };
    for (const auto &c : cases) {
        RecordingPackageLog log;
        ExtractionCounters counters;
        EXPECT_FALSE(ExtractPackageFiles(package, folder, {c.entry}, log, counters, false));
        EXPECT_TRUE(log.lines.contains(c.line)) << c.entry.toStdString() << "\n" << joined(log.lines).toStdString();
        EXPECT_EQ(counters.failed, 1);
        // The target folder is the package's own folder, where a.doc must not appear.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("a.doc")));
        EXPECT_FALSE(log.lines.contains("Number of files processed: 1")); // one entry: no summary
    }
}

TEST(PackageExtraction, PackageThatCannotBeExtracted)
{
    QTemporaryDir dir;
    // Hand-made entries for a package, none.xml, that is never written.
    const QStringList entries{"C:\\a.doc|10||", "C:\\b.doc|20||"};
    RecordingPackageLog log;
    ExtractionCounters counters;
    EXPECT_FALSE(ExtractPackageFiles(dir.filePath("none.xml"), dir.path(), entries, log, counters, false));
    // A missing package yields three lines ending in an empty one, and no summary.
    EXPECT_EQ(log.lines, QStringList({"**** Error Extracting File from Package ****",
                                      "Package " + dir.filePath("none.xml") + " does not exist.", ""}));

    // The root is named Other and holds data but no DocumentEncoding.
    const QString other = writePackage(dir, "<Other><DocumentData>QUJD</DocumentData></Other>");
    log.clear();
    EXPECT_FALSE(ExtractPackageFiles(other, dir.path(), entries, log, counters, false));
    // A package with the wrong root is validated first and refused, then still gets the summary,
    // with zero files processed rather than two failures.
    EXPECT_EQ(log.lines, QStringList({"Validating package.", "**** Error Extracting File from Package ****",
                                      "Package File is not a Crateloomer 2.0 package.", "",
                                      "Package: " + other + " done.", "Number of files to extract: 2",
                                      "Number of files extracted: 0", "Number of files that failed: 0",
                                      "Number of files processed: 0"}));
}

TEST(PackageExtraction, RootCheckOfTheExtractionIgnoresCase)
{
    // The listing refuses this root; an extraction handed its entries takes it.
    QTemporaryDir dir;
    // ownPackage's second argument sets the root name, here in lowercase.
    const QByteArray xml = ownPackage({{"C:\\a.doc", "QUJD"}}, "crateloom");
    const QString package = writePackage(dir, xml);
    // The entry is built by hand from the data tag's offset, since the listing refuses this
    // package.
    const QString entry = "C:\\a.doc|" + QString::number(xml.indexOf("<DocumentData>")) + "||";
    RecordingPackageLog log;
    ExtractionCounters counters;
    EXPECT_TRUE(ExtractPackageFiles(package, dir.path(), {entry}, log, counters, false)) << joined(log.lines).toStdString();
    EXPECT_EQ(fileBytes(dir.filePath("a.doc")), "ABC");
}

TEST(PackageExtraction, LargeDocumentCrossesManyReads)
{
    QTemporaryDir dir;
    // 6 MiB plus 7 bytes is neither a multiple of three nor of four.
    QByteArray document(6 * 1024 * 1024 + 7, Qt::Uninitialized);
    // A fixed seed gives the same data on every run.
    QRandomGenerator generator(42);
    // fillRange writes size / 4 32-bit words from the start of the buffer.
    generator.fillRange(reinterpret_cast<quint32 *>(document.data()), document.size() / 4);
    const QString package = writePackage(dir, ownPackage({{"C:\\big\\large.doc", wrappedBase64(document)},
                                                          {"C:\\big\\small.doc", "c21hbGw="}}));
    // out is not created beforehand. With folder names on, the documents land in out/big, so the
    // extraction creates the missing folders.
    const ExtractRun run = listAndExtract(package, dir.filePath("out"), true);
    ASSERT_TRUE(run.extracted) << joined(run.log.lines).toStdString();
    // The large document is compared by hash against the buffer it was encoded from.
    EXPECT_EQ(fileSha256(dir.filePath("out/big/large.doc")), sha256(document));
    EXPECT_EQ(fileBytes(dir.filePath("out/big/small.doc")), "small");
}

TEST(PackageText, ExtractBetweenAndUniqueNames)
{
    const struct {
        // Each case gives the text, the start and end markers, the expected result and the
        // expected end position.
        QByteArray text, start, end, result;
        int endPosition;
    } cases[] = {
        {"a<x>bc</x>d", "<x>", "</x>", "bc", 7},
        {"a<x>bc", "<x>", "</x>", "", -1},
        {"abc", "<x>", "", "", -1},
        {"abc", "", "c", "ab", 3},
        {"abc", "b", "", "c", 4},
        {"</x><x>q</x>", "<x>", "</x>", "q", 9},
    };
    // endPosition is the 1-based position of the end marker, searched only after the start marker.
    // In "a<x>bc</x>d", "</x>" begins at index 6, giving 7. In "</x><x>q</x>" the leading "</x>"
    // is passed by, and the one at index 8 gives 9. An empty end marker takes the rest of the text
    // and reports one past its end, 4 for "abc". An empty start marker begins at the front, and a
    // missing end marker gives "" and -1.
    for (const auto &c : cases) {
        // Starting from "stale" shows the result is always overwritten, and emptied when nothing
        // is found.
        QByteArray result = "stale";
        int end = 0;
        ExtractBetween(c.text, c.start, c.end, result, end);
        EXPECT_EQ(result, c.result) << c.text.constData();
        EXPECT_EQ(end, c.endPosition) << c.text.constData();
    }
    QTemporaryDir dir;
    // A free name comes back unchanged.
    EXPECT_EQ(MakeUniqueFileName(dir.filePath("~tmp")), dir.filePath("~tmp"));
    putBytes(dir.filePath("~tmp"), "x");
    putBytes(dir.filePath("~tmp1"), "x");
    // With ~tmp and ~tmp1 taken, the next name is ~tmp2. A name without an extension gets the
    // number at its end.
    EXPECT_EQ(MakeUniqueFileName(dir.filePath("~tmp")), dir.filePath("~tmp2"));
    putBytes(dir.filePath("a.doc"), "x");
    // With an extension, the number goes before it.
    EXPECT_EQ(MakeUniqueFileName(dir.filePath("a.doc")), dir.filePath("a1.doc"));
}
