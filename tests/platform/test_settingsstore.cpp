/*
 * Tests SettingsStore, a store of registry-like keys and typed values kept in one INI-style text
 * file, and RegistryKey, which works on the values of one key. The checks cover string and integer
 * round-trips with escaping, and names that compare without case but keep their first spelling.
 * They also cover absent versus empty values, type mismatches, and reads that see other stores'
 * and processes' writes. Damaged files must be moved aside to numbered .damaged copies. Write
 * failures must be reported while reads go on, and appSettings must warn once about a damaged
 * file.
 */
#include "platform/messages.h"
#include "platform/settingsstore.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <climits>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

// Each test gets its own temporary folder, so registry.ini starts absent.
class Settings : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath("registry.ini"); }
};

TEST_F(Settings, ValuesKeepTheirTypeAndTextAcrossAReRead)
{
    const QString key = "\\Software\\BRCT\\Tessaly";
    // Leading and trailing blanks, INI syntax characters, line breaks, a percent sign, a backslash
    // path, non-ASCII text and a lone surrogate must each come back unchanged.
    const QString strings[] = {
        "", " lead", "trail ", "a=b", "%41", "line1\r\nline2\n", "[x]", ";c", "#d", "tab\there",
        QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"), QString(QChar(0xD800)) + "lone", "C:\\Temp\\",
    };
    const int integers[] = {0, 1, -1, INT_MAX, INT_MIN};
    {
        SettingsStore s(file());
        for (int i = 0; i < int(std::size(strings)); ++i)
            s.writeString(key, QString("s%1").arg(i), strings[i]);
        for (int i = 0; i < int(std::size(integers)); ++i)
            s.writeInteger(key, QString("i%1").arg(i), integers[i]);
        // A value name holding =, brackets and ; must still be stored, and it is read back below
        // in upper case.
        s.writeString(key, "we=ird [name];", "v");
    }
    // A fresh store reads everything back from the file the first store wrote.
    SettingsStore again(file());
    EXPECT_FALSE(again.damaged()) << again.damageText().toStdString();
    for (int i = 0; i < int(std::size(strings)); ++i) {
        EXPECT_EQ(again.valueType(key, QString("s%1").arg(i)), SettingsStore::Type::String);
        EXPECT_EQ(again.readString(key, QString("s%1").arg(i)), strings[i]) << i;
    }
    for (int i = 0; i < int(std::size(integers)); ++i) {
        EXPECT_EQ(again.valueType(key, QString("i%1").arg(i)), SettingsStore::Type::Integer);
        EXPECT_EQ(again.readInteger(key, QString("i%1").arg(i)), integers[i]);
    }
    EXPECT_EQ(again.readString(key, "WE=IRD [NAME];"), "v");
    // One readable line per value.
    const QString text = readTextFile(file());
    // The leading backslash is dropped from the section name. Integers are written as i:<n> and
    // strings as s:<text>, with CR and LF percent-encoded, and every line ends in CRLF.
    EXPECT_TRUE(text.contains("[Software\\BRCT\\Tessaly]")) << text.toStdString();
    EXPECT_TRUE(text.contains("i1=i:1\r\n"));
    EXPECT_TRUE(text.contains("s5=s:line1%0D%0Aline2%0A\r\n"));
}

TEST_F(Settings, NamesCompareWithoutCaseAndKeepTheirFirstSpelling)
{
    SettingsStore s(file());
    s.writeString("\\Software\\BRCT\\Tessaly", "iFile", "one");
    // A key name with no leading backslash and in other case names the same key and value. The
    // write changes the value, but the name stays iFile as first written.
    s.writeString("SOFTWARE\\brct\\TESSALY", "IFILE", "two");
    s.writeString("\\software\\BRCT\\Tessaly\\Siftmoor", "bPath", "/x");
    EXPECT_EQ(s.valueNames("\\software\\brct\\tessaly"), QStringList{"iFile"});
    EXPECT_EQ(s.readString("\\Software\\BRCT\\Tessaly", "ifile"), "two");
    EXPECT_EQ(s.readString("\\SOFTWARE\\BRCT\\TESSALY\\SIFTMOOR", "bpath"), "/x");
    // subKeyNames gives the stored spelling, BRCT and Siftmoor, whatever case the query uses.
    EXPECT_EQ(s.subKeyNames("\\SOFTWARE"), QStringList{"BRCT"});
    EXPECT_EQ(s.subKeyNames("\\Software\\brct\\tessaly"), QStringList{"Siftmoor"});
    EXPECT_TRUE(s.keyExists("\\software\\brct"));
}

TEST_F(Settings, AbsentIsToldFromEmptyAndTypesAreChecked)
{
    SettingsStore s(file());
    RegistryKey key(s, "\\Software\\BRCT\\KOVAMSO");
    EXPECT_TRUE(s.keyExists("\\Software\\BRCT\\KOVAMSO")); // created on open
    EXPECT_TRUE(QFile::exists(file()));
    // An absent value is an empty optional. After an empty string is written, the optional holds
    // an empty QString.
    EXPECT_FALSE(key.readString("loc").has_value());
    EXPECT_FALSE(key.valueExists("loc"));
    key.writeString("loc", "");
    EXPECT_TRUE(key.valueExists("loc"));
    EXPECT_EQ(key.readString("loc"), QString(""));
    key.writeInteger("filetype", 3);
    // Reading a value as the other type throws SettingsError instead of converting. A missing
    // value read as either type gives no value.
    EXPECT_THROW(key.readString("filetype"), SettingsError);
    EXPECT_THROW(key.readInteger("loc"), SettingsError);
    EXPECT_FALSE(key.readInteger("missing").has_value());
    // A write of the other type replaces the value and its type.
    key.writeString("filetype", "3");
    EXPECT_EQ(s.valueType("\\Software\\BRCT\\KOVAMSO", "FileType"), SettingsStore::Type::String);
    // deleteValue matches the name without case and reports whether it removed anything.
    EXPECT_TRUE(key.deleteValue("FILETYPE"));
    EXPECT_FALSE(key.deleteValue("filetype"));
    EXPECT_EQ(key.valueNames(), QStringList{"loc"});
    s.createKey("\\Software\\BRCT\\KOVAMSO\\sub\\deeper");
    // deleteKey removes the key with all its subkeys but leaves its parent.
    EXPECT_TRUE(s.deleteKey("\\software\\brct\\kovamso"));
    EXPECT_FALSE(s.keyExists("\\Software\\BRCT\\KOVAMSO\\sub"));
    EXPECT_TRUE(s.keyExists("\\Software\\BRCT"));
}

TEST_F(Settings, AnotherWriterIsSeenOnTheNextRead)
{
    SettingsStore a(file());
    SettingsStore b(file());
    a.writeString("\\K", "v", "from a");
    // b sees a's write without being reopened, so reads reflect the file as it is now.
    EXPECT_EQ(b.readString("\\k", "V"), "from a");
    b.writeInteger("\\K", "n", 7);
    // a's write keeps b's n, so writes merge into the file's current contents. The names then list
    // in the order they were first written.
    a.writeString("\\K", "w", "again");
    SettingsStore c(file());
    EXPECT_EQ(c.valueNames("\\K"), (QStringList{"v", "n", "w"}));
    // A person editing the file by hand.
    writeTextFile(file(), "[K]\r\nv=s:edited\r\n");
    EXPECT_EQ(a.readString("\\K", "v"), "edited");
    // The hand edit dropped n, and a's next read reflects that.
    EXPECT_FALSE(a.valueExists("\\K", "n"));
}

TEST_F(Settings, TwoProcessesWritingAtOnceKeepEachOthersValues)
{
    constexpr int Count = 25;
    pid_t children[2];
    for (int p = 0; p < 2; ++p) {
        // Two forked children each write 25 integers under one key through their own store. The
        // parent then expects all 50 names, so writes made at once must not lose each other's
        // values.
        children[p] = ::fork();
        ASSERT_GE(children[p], 0);
        if (children[p] == 0) {
            // The child ends with _exit, which skips atexit handlers and static destructors it
            // shares with the parent's test program.
            int rc = 0;
            try {
                SettingsStore s(file());
                for (int i = 0; i < Count; ++i)
                    s.writeInteger("\\Software\\BRCT\\Shared", QString("p%1_%2").arg(p).arg(i), i);
            } catch (...) {
                // Any exception gives exit status 1, which the parent counts as a failed child.
                rc = 1;
            }
            ::_exit(rc);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    SettingsStore s(file());
    EXPECT_EQ(s.valueNames("\\Software\\BRCT\\Shared").size(), 2 * Count);
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < Count; ++i)
            EXPECT_EQ(s.readInteger("\\Software\\BRCT\\Shared", QString("p%1_%2").arg(p).arg(i)), i);
}

TEST_F(Settings, DamagedFileStartsEmptyAndIsKeptAside)
{
    // Each case breaks one rule of the format: a value outside any section, a type letter other
    // than s or i, a non-number after i:, a % without two hex digits, or bytes that are not text.
    const struct { const char *what; QByteArray bytes; } cases[] = {
        {"value before any key", "x=s:1\r\n"},
        {"unknown type", "[K]\r\nx=q:1\r\n"},
        {"bad integer", "[K]\r\nx=i:12ab\r\n"},
        {"bad escape", "[K]\r\nx=s:%G1\r\n"},
        {"binary junk", QByteArray("\x00\x01\x02garbage", 10)},
    };
    for (const auto &c : cases) {
        QFile::remove(file());
        QFile::remove(file() + ".damaged");
        writeFileAtomic(file(), c.bytes);
        SettingsStore s(file());
        // A damaged file is read as empty. The first write saves a new file, clears damaged and
        // keeps the old bytes in file.damaged.
        EXPECT_TRUE(s.damaged()) << c.what;
        EXPECT_TRUE(s.damageText().contains(file())) << c.what;
        EXPECT_FALSE(s.keyExists("\\K")) << c.what;
        s.writeString("\\K", "fresh", "1");
        EXPECT_FALSE(s.damaged());
        EXPECT_EQ(readBinaryFile(file() + ".damaged"), c.bytes) << c.what;
        EXPECT_EQ(SettingsStore(file()).readString("\\K", "fresh"), "1");
    }
    // An earlier damaged copy is never overwritten.
    writeFileAtomic(file(), "junk again");
    SettingsStore s(file());
    s.writeString("\\K", "v", "2");
    // With .damaged left by the last loop case, the next copy goes to .damaged2.
    EXPECT_EQ(readBinaryFile(file() + ".damaged2"), QByteArray("junk again"));
}

TEST_F(Settings, WriteFailureIsReportedAndReadsGoOn)
{
    // A plain file named notafolder stands where the settings folder must be, so no file can be
    // created under it.
    QFile blocker(dir.filePath("notafolder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsStore s(dir.filePath("notafolder/registry.ini"));
    RegistryKey key(s, "\\Software\\BRCT\\Tessaly"); // opening does not throw
    // Only the write throws. The failed write leaves no value behind and does not mark the store
    // damaged.
    EXPECT_THROW(key.writeString("v", "x"), SettingsError);
    EXPECT_FALSE(key.readString("v").has_value());
    EXPECT_FALSE(s.damaged());
}

TEST_F(Settings, AppSettingsSaysOnceThatTheFileIsDamaged)
{
    // A section header with no closing bracket makes the file damaged.
    writeFileAtomic(file(), "[K\r\n");
    // BRCT_REGISTRY chooses the file that appSettings opens.
    qputenv("BRCT_REGISTRY", file().toLocal8Bit());
    RecordingMessages messages;
    Messages *previous = setAppMessages(&messages);
    SettingsStore &s = appSettings();
    // A second call gives the same store and no second warning, so exactly one message is
    // recorded.
    appSettings();
    setAppMessages(previous);
    ASSERT_EQ(messages.entries.size(), 1);
    EXPECT_EQ(messages.entries.first().kind, Messages::Kind::Warning);
    EXPECT_TRUE(messages.entries.first().text.contains(file()));
    EXPECT_EQ(s.filePath(), file());
    s.writeInteger("\\K", "n", 1);
    // The first write moves the damaged bytes aside to .damaged before the file is replaced.
    EXPECT_EQ(readBinaryFile(file() + ".damaged"), QByteArray("[K\r\n"));
}
