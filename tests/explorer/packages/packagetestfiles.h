#pragma once
// Packages for tests: the committed fixtures (tests/fixtures/packages, made by
// make-packages.sh from the LibreOffice-made documents) and small ones built here.
#include "tests/testfiles.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QString>

#include <zip.h>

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

struct ZipMember {
    QByteArray name;
    QByteArray data;
    bool aes = false;
};

// Writes a zip archive of `members` with libzip; AES members get the password "secret".
inline bool makeZip(const QString &path, const QList<ZipMember> &members)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const ZipMember &m : members) {
        zip_source_t *source = zip_source_buffer(archive, m.data.constData(), zip_uint64_t(m.data.size()), 0);
        const zip_int64_t index = zip_file_add(archive, m.name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        if (m.aes && zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256, "secret") != 0) {
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}
