#pragma once
// Packages for tests: the committed fixtures (tests/fixtures/packages, made by
// make-packages.sh from the LibreOffice-made documents) and small ones built here.
#include "tests/testfiles.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QString>

inline QString fixturesDir()
{
    return QString::fromLocal8Bit(qgetenv("BRCT_SOURCE_DIR")) + QStringLiteral("/tests/fixtures");
}
inline QString fixture(const QString &name)
{
    return fixturesDir() + QLatin1Char('/') + name;
}
inline QString packageFixture(const QString &name)
{
    return fixturesDir() + QStringLiteral("/packages/") + name;
}
inline QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}
inline QByteArray fileSha256(const QString &path)
{
    return sha256(fileBytes(path));
}

// Base64 in lines of 76 characters ended by CR LF, as packages carry it.
inline QByteArray wrappedBase64(const QByteArray &bytes)
{
    const QByteArray text = bytes.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); i += 76)
        out += text.mid(i, 76) + "\r\n";
    return out;
}

struct PackagedDoc {
    QByteArray identifier;
    QByteArray data; // placed as is between the data tags
    QByteArray mark = {}; // compression mark content, e.g. protected="Yes"
    QByteArray head = {}; // extra text between the encoding tag and the metadata
};

inline QByteArray ownPackage(const QList<PackagedDoc> &docs, const QByteArray &root = "Crateloom")
{
    QByteArray xml = "<?xml version=\"1.0\"?>\r\n<" + root + ">\r\n";
    for (const PackagedDoc &d : docs) {
        xml += "<DocumentEncoding>" + d.head;
        if (!d.mark.isEmpty())
            xml += "<?zkcompression " + d.mark + "?>";
        xml += "<EncodingMetadata><FileIdentifier>" + d.identifier + "</FileIdentifier></EncodingMetadata>\r\n";
        xml += "<DocumentData>" + d.data + "</DocumentData></DocumentEncoding>\r\n";
    }
    return xml + "</" + root + ">\r\n";
}
