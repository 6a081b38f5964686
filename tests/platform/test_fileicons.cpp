#include "platform/fileicons.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Never destroyed: Qt's own caches are gone by the time static objects end.
QApplication &app()
{
    static int argc = 1;
    static char name[] = "test_platform_fileicons";
    static char *argv[] = {name, nullptr};
    static QApplication *application = new QApplication(argc, argv);
    return *application;
}

QImage imageOf(const QIcon &icon, int size) { return icon.pixmap(size, size).toImage(); }

} // namespace

// Without an icon theme (as under the offscreen platform) every kind still has a picture
// at every view size, and the document kinds can be told apart.
TEST(FileIcons, EveryKindHasItsOwnPictureWithoutATheme)
{
    app();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    struct Case { const char *name; FileIconProvider::Kind kind; } cases[] = {
        {"sub", FileIconProvider::Kind::Folder}, {"a.doc", FileIconProvider::Kind::Doc},
        {"B.DOC", FileIconProvider::Kind::Doc},  {"c.xls", FileIconProvider::Kind::Xls},
        {"d.Ppt", FileIconProvider::Kind::Ppt},  {"e.txt", FileIconProvider::Kind::File},
        {"noext", FileIconProvider::Kind::File},
    };
    FileIconProvider provider;
    for (const Case &c : cases) {
        const QFileInfo info(dir.filePath(c.name));
        if (!info.exists() && QString(c.name) != "sub") {
            QFile f(info.filePath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(FileIconProvider::kindOf(QFileInfo(info.filePath())), c.kind) << c.name;
        const QIcon icon = provider.icon(QFileInfo(info.filePath()));
        for (int size : {16, 32}) {
            const QImage image = imageOf(icon, size);
            ASSERT_FALSE(image.isNull()) << c.name << " at " << size;
            // Not an empty square: some pixel is drawn.
            bool drawn = false;
            for (int y = 0; y < image.height() && !drawn; ++y)
                for (int x = 0; x < image.width() && !drawn; ++x)
                    drawn = qAlpha(image.pixel(x, y)) != 0;
            EXPECT_TRUE(drawn) << c.name << " at " << size;
        }
    }
    const FileIconProvider::Kind kinds[] = {FileIconProvider::Kind::Folder, FileIconProvider::Kind::Doc,
                                            FileIconProvider::Kind::Xls, FileIconProvider::Kind::Ppt,
                                            FileIconProvider::Kind::File};
    for (auto a : kinds)
        for (auto b : kinds)
            if (a != b) {
                EXPECT_NE(imageOf(FileIconProvider::fallbackIcon(a), 32), imageOf(FileIconProvider::fallbackIcon(b), 32));
            }
    EXPECT_FALSE(provider.icon(QAbstractFileIconProvider::Folder).isNull());
}

namespace {

// Counts the opens of files in one folder, as the kernel reports them.
class OpenCounter {
public:
    explicit OpenCounter(const QString &folder)
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            m_watch = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
    }
    ~OpenCounter()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool valid() const { return m_fd >= 0 && m_watch >= 0; }
    // The names opened or read since the last call.
    QStringList take()
    {
        QStringList names;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (char *p = buffer; p < buffer + n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(p);
                if (event->len > 0)
                    names << QFile::decodeName(event->name);
                p += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int m_fd = -1;
    int m_watch = -1;
};

} // namespace

// A file view asks the provider for every file of a folder each time the folder changes;
// the answer comes from the name, never from reading the file. Contents that say another
// kind than the name (a PDF named .doc) change nothing.
TEST(FileIcons, IconAndTypeComeFromTheNameWithoutOpeningTheFile)
{
    app();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    struct Case { const char *name; QByteArray content; const char *type; } cases[] = {
        {"report.doc", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n", "Microsoft Word Document"},
        {"SHEET.XLS", QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8), "Microsoft Excel Worksheet"},
        {"slides.ppt", "plain text", "Microsoft PowerPoint Presentation"},
        {"notes.txt", "\x89PNG\r\n\x1a\n", "TXT File"},
        {"README", "#!/bin/sh\n", "File"},
        {"sub", {}, "Folder"},
    };
    for (const Case &c : cases)
        if (!c.content.isEmpty()) {
            QFile f(dir.filePath(c.name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
    OpenCounter opens(dir.path());
    ASSERT_TRUE(opens.valid());
    opens.take();
    FileIconProvider ours;
    const QAbstractFileIconProvider &provider = ours; // as the file system model asks
    for (const Case &c : cases) {
        const QFileInfo info(dir.filePath(c.name));
        EXPECT_FALSE(provider.icon(info).isNull()) << c.name;
        EXPECT_EQ(provider.type(info).toStdString(), c.type) << c.name;
        EXPECT_EQ(opens.take().join(QStringLiteral(", ")).toStdString(), "") << c.name << " was opened";
    }
}
