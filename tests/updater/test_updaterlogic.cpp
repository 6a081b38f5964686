// The updater's version files and product catalog.
#include "platform/settingsstore.h"
#include "platform/textfile.h"
#include "testfiles.h"
#include "updater/productcatalog.h"
#include "updater/versionfile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Each case checks the problem parse reports. Version and package are compared only when the
// problem is not WrongContent. The cases show that CR, LF, CR LF and CR CR LF all end a line, and
// that lines after the second are ignored. A trailing space stays in the version. A first line of
// lowercase "html" is refused while "HTML" passes. A missing or empty first or second line is
// WrongContent. A second line of blanks only is BlankPackageName, yet it is still returned.
TEST(VersionFile, ReadsTwoLinesInAnyLineEnds)
{
    using P = VersionFile::Problem;
    const struct {
        const char *text;
        P problem;
        const char *version;
        const char *package;
    } cases[] = {
        {"2.0\r\npkg.msi\r\n", P::None, "2.0", "pkg.msi"},
        {"2.0\npkg.msi", P::None, "2.0", "pkg.msi"},
        {"2.0\r\r\npkg.msi\r\r\n", P::None, "2.0", "pkg.msi"}, // CR LF sent through a text transfer
        {"2.0\rpkg.msi\r", P::None, "2.0", "pkg.msi"},
        {"2.0 \npkg.msi\nnotes\nmore\n", P::None, "2.0 ", "pkg.msi"},
        {"html\npkg.msi\n", P::WrongContent, "", ""},
        {"HTML\npkg.msi\n", P::None, "HTML", "pkg.msi"},
        {"\npkg.msi\n", P::WrongContent, "", ""},
        {"2.0\n\n", P::WrongContent, "", ""},
        {"2.0\r\n", P::WrongContent, "", ""},
        {"", P::WrongContent, "", ""},
        {"2.0\n   \n", P::BlankPackageName, "2.0", "   "},
        {"2.0\r\n \t \r\n", P::BlankPackageName, "2.0", " \t "},
        {"2.0\n../pkg.msi\n", P::UnsafePackageName, "2.0", "../pkg.msi"},
        {"2.0\nsub\\pkg.msi\n", P::UnsafePackageName, "2.0", "sub\\pkg.msi"},
        {"2.0\n..\n", P::UnsafePackageName, "2.0", ".."},
        {"2.0\n/etc/passwd\n", P::UnsafePackageName, "2.0", "/etc/passwd"},
    };
    for (const auto &c : cases) {
        P problem;
        const VersionFile v = VersionFile::parse(QString::fromLatin1(c.text), problem);
        EXPECT_EQ(problem, c.problem) << c.text;
        // On WrongContent the returned fields are not checked at all.
        if (problem != P::WrongContent) {
            EXPECT_EQ(v.version, QString::fromLatin1(c.version)) << c.text;
            EXPECT_EQ(v.package, QString::fromLatin1(c.package)) << c.text;
        }
    }
}

// The store is an INI file in a temporary folder, so each run starts with no keys.
TEST(ProductCatalog, ReadsEachProductKey)
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath("registry.ini"));
    EXPECT_TRUE(ProductCatalog::read(store).isEmpty());
    EXPECT_TRUE(store.keyExists("\\SOFTWARE\\BRCT\\Updater")); // opened with creation allowed

    const QString key = "\\SOFTWARE\\BRCT\\Updater\\";
    store.writeString(key + "Installed", "version1", "4.2");
    store.writeString(key + "Installed", "version2", "4.1");
    store.writeString(key + "Installed", "f", "inst");
    store.writeString(key + "Installed", "p", "v.txt");
    store.writeString(key + "Installed", "productcode", "{C}");
    // An integer value comes back as its decimal text, so fn 7 becomes package "7".
    store.writeInteger(key + "Numbered", "fn", 7);
    // An empty version1 counts as not installed, the same as a missing one.
    store.writeString(key + "Numbered", "version1", "");
    store.createKey(key + "Bare");
    // The sub-keys are created in the order Installed, Numbered, Bare but come back sorted by
    // name, so the expected order follows the store's listing.
    const QList<Product> list = ProductCatalog::read(store);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].name, "Bare");
    EXPECT_EQ(list[0].current, "Not Installed");
    EXPECT_EQ(list[1].name, "Installed");
    EXPECT_EQ(list[1].current, "4.2");
    EXPECT_EQ(list[1].available, ""); // version2 only stands in for a product not installed
    EXPECT_EQ(list[1].folder, "inst");
    EXPECT_EQ(list[1].versionFile, "v.txt");
    EXPECT_EQ(list[1].productCode, "{C}");
    EXPECT_EQ(list[2].current, "Not Installed");
    EXPECT_EQ(list[2].package, "7");
    // The size is never read from the store; it stays empty until a server listing fills it.
    EXPECT_TRUE(list[2].size.isEmpty());
}

// The second write must replace the file, not append to it. An empty list leaves an empty file.
// The directory listing, hidden files included, proves that no dot-named temporary file stays
// behind. A folder that does not exist makes the write throw.
TEST(ProductCatalog, VersionDumpReplacesTheFileAtomically)
{
    QTemporaryDir dir;
    QList<Product> list(2);
    list[0].current = "1.0";
    list[1].current = "Not Installed";
    ProductCatalog::writeVersionInfo(dir.path(), list);
    // Every version is followed by CR LF, the last one included.
    EXPECT_EQ(fileBytes(dir.filePath("regversioninfo.txt")), QByteArray("1.0\r\nNot Installed\r\n"));
    ProductCatalog::writeVersionInfo(dir.path(), {});
    EXPECT_EQ(fileBytes(dir.filePath("regversioninfo.txt")), QByteArray());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"regversioninfo.txt"});
    EXPECT_THROW(ProductCatalog::writeVersionInfo(dir.filePath("missing"), list), FileError);
}
