/*
 * Supplies icons and type names to the file views, from a kind that kindOf() picks from the folder
 * flag and the lower-cased suffix. iconOf() caches one icon per kind behind a mutex: the theme's
 * icon, or else a drawn one that fallbackIcon() makes and caches in the same way. shared() fills
 * the cache for every kind on its first call, then hands out one provider that is never deleted.
 */
#include "platform/fileicons.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Draws a tab and a body in proportions of `size`; the pen is s/32 wide but at least 1, so 1 at 16
// pixels and 2 at 64.
QPixmap drawFolder(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    p.setPen(QPen(QColor(150, 110, 30), qMax<qreal>(1, s / 32)));
    p.setBrush(QColor(224, 176, 72));
    p.drawRoundedRect(QRectF(s * 0.08, s * 0.18, s * 0.38, s * 0.2), s * 0.04, s * 0.04); // tab
    p.setBrush(QColor(240, 200, 96));
    p.drawRoundedRect(QRectF(s * 0.06, s * 0.28, s * 0.88, s * 0.58), s * 0.06, s * 0.06);
    return pixmap;
}

// Draws a page with a folded corner (a fifth of the size). A valid `band` colour draws a coloured
// band with the letter in it; an invalid one draws four grey text lines instead, which is how
// Kind::File is drawn.
QPixmap drawPage(int size, const QColor &band, QChar letter)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QRectF page(s * 0.16, s * 0.06, s * 0.68, s * 0.88);
    const qreal fold = s * 0.2;
    QPainterPath outline;
    outline.moveTo(page.topLeft());
    outline.lineTo(page.right() - fold, page.top());
    outline.lineTo(page.right(), page.top() + fold);
    outline.lineTo(page.bottomRight());
    outline.lineTo(page.bottomLeft());
    outline.closeSubpath();
    p.setPen(QPen(QColor(110, 110, 110), qMax<qreal>(1, s / 32)));
    p.setBrush(Qt::white);
    p.drawPath(outline);
    if (band.isValid()) {
        const QRectF mark(page.left() - s * 0.08, page.top() + s * 0.4, page.width() * 0.78, s * 0.34);
        p.setPen(Qt::NoPen);
        p.setBrush(band);
        p.drawRoundedRect(mark, s * 0.04, s * 0.04);
        QFont font;
        font.setBold(true);
        // Floor of 6 pixels: at size 16, 0.28 × 16 = 4.48 truncates to 4 and is raised to 6; at 64
        // it is 17.
        font.setPixelSize(qMax(6, int(s * 0.28)));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(mark, Qt::AlignCenter, QString(letter));
    } else {
        p.setPen(QPen(QColor(170, 170, 170), qMax<qreal>(1, s / 32)));
        for (int i = 0; i < 4; ++i) {
            const qreal y = page.top() + s * (0.3 + 0.14 * i);
            p.drawLine(QPointF(page.left() + s * 0.1, y), QPointF(page.right() - s * 0.1, y));
        }
    }
    return pixmap;
}

QIcon drawIcon(FileIconProvider::Kind kind)
{
    QIcon icon;
    // Several sizes are added, so QIcon can pick the pixmap nearest to the size a view asks for.
    for (int size : {16, 24, 32, 48, 64}) {
        switch (kind) {
        case FileIconProvider::Kind::Folder: icon.addPixmap(drawFolder(size)); break;
        case FileIconProvider::Kind::Doc: icon.addPixmap(drawPage(size, QColor(43, 87, 154), QLatin1Char('W'))); break;
        case FileIconProvider::Kind::Xls: icon.addPixmap(drawPage(size, QColor(33, 115, 70), QLatin1Char('X'))); break;
        case FileIconProvider::Kind::Ppt: icon.addPixmap(drawPage(size, QColor(200, 75, 40), QLatin1Char('P'))); break;
        case FileIconProvider::Kind::File: icon.addPixmap(drawPage(size, QColor(), QChar())); break;
        }
    }
    return icon;
}

// The names asked of the desktop theme; the return after the switch covers values outside the
// enum.
const char *themeName(FileIconProvider::Kind kind)
{
    switch (kind) {
    case FileIconProvider::Kind::Folder: return "folder";
    case FileIconProvider::Kind::Doc: return "x-office-document";
    case FileIconProvider::Kind::Xls: return "x-office-spreadsheet";
    case FileIconProvider::Kind::Ppt: return "x-office-presentation";
    case FileIconProvider::Kind::File: return "text-x-generic";
    }
    return "text-x-generic";
}

} // namespace

QIcon FileIconProvider::fallbackIcon(Kind kind)
{
    // Drawn once per kind; the views ask for an icon per row.
    static QMutex mutex;
    static QHash<int, QIcon> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.find(int(kind));
    if (it == cache.end())
        it = cache.insert(int(kind), drawIcon(kind));
    return *it;
}

QIcon FileIconProvider::iconOf(Kind kind)
{
    // The theme is asked once per kind; the model's thread asks too, hence the lock.
    static QMutex mutex;
    static QHash<int, QIcon> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.find(int(kind));
    if (it == cache.end()) {
        const QIcon themed = QIcon::fromTheme(QString::fromLatin1(themeName(kind)));
        // fallbackIcon() locks its own mutex, not this one, so calling it here while holding this
        // lock does not block.
        it = cache.insert(int(kind), themed.isNull() ? fallbackIcon(kind) : themed);
    }
    return *it;
}

FileIconProvider::Kind FileIconProvider::kindOf(const QFileInfo &info)
{
    if (info.isDir())
        return Kind::Folder;
    // suffix() is the text after the last dot, lower-cased: "REPORT.DOC" and "a.tar.doc" are both
    // Doc.
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("doc"))
        return Kind::Doc;
    if (suffix == QLatin1String("xls"))
        return Kind::Xls;
    if (suffix == QLatin1String("ppt"))
        return Kind::Ppt;
    return Kind::File;
}

FileIconProvider *FileIconProvider::shared()
{
    // Made on the GUI thread, before a model's thread asks: pixmaps belong to that thread.
    static FileIconProvider *provider = [] {
        for (Kind kind : {Kind::Folder, Kind::Doc, Kind::Xls, Kind::Ppt, Kind::File})
            iconOf(kind);
        return new FileIconProvider;
    }();
    return provider;
}

QIcon FileIconProvider::icon(IconType type) const
{
    switch (type) {
    // Every location type shows the folder icon.
    case Folder:
    case Drive:
    case Computer:
    case Desktop:
    case Trashcan:
    case Network:
        return iconOf(Kind::Folder);
    case File:
        return iconOf(Kind::File);
    }
    return iconOf(Kind::File);
}

QIcon FileIconProvider::icon(const QFileInfo &info) const
{
    return iconOf(kindOf(info));
}

QString FileIconProvider::type(const QFileInfo &info) const
{
    switch (kindOf(info)) {
    case Kind::Folder: return QStringLiteral("Folder");
    case Kind::Doc: return QStringLiteral("Microsoft Word Document");
    case Kind::Xls: return QStringLiteral("Microsoft Excel Worksheet");
    case Kind::Ppt: return QStringLiteral("Microsoft PowerPoint Presentation");
    case Kind::File: break;
    }
    // Any other file is named by its upper-cased suffix: "notes.txt" gives "TXT File",
    // "archive.tar.gz" gives "GZ File" and "Makefile" gives "File".
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("File") : suffix.toUpper() + QStringLiteral(" File");
}
