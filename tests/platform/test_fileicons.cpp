#include "platform/fileicons.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
