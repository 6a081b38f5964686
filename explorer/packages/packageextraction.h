#pragma once
// One call of ExtractPackageFiles: the package's checks, then each entry in its steps
// (parse, destination, locate, copy, decode), with the counters and the package's bound.
#include "explorer/packages/packagescan.h"
#include "explorer/packages/xmlpack.h"

#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>

class PackageLog;
class PackageTarget;
class QFileDevice;

class PackageExtraction {
public:
    PackageExtraction(const QString &packageFile, const QString &destinationFolder, PackageLog &log,
                      bool useFolderNames);
    bool run(const QStringList &entries, ExtractionCounters &counters);

private:
    struct Entry {
        QString identifier;
        qint64 offset = -1; // -1: not a number
        bool compressed = false;
        QString password;
    };
    static Entry parse(const QString &text);

    bool open();
    const PackageTags *validate();
    void listDocuments(const PackageTags &tags);
    bool extractAll(const QStringList &entries, const PackageTags &tags);
    bool extractEntry(const QString &text, int number, int total, const PackageTags &tags);
    QString nearestExisting(const QString &folder) const;
    void refuseLink(const Entry &entry);
    bool makeFolder(const Entry &entry, const QString &target);
    bool locate(const Entry &entry, const PackageTags &tags);
    bool copyData(const Entry &entry, const PackageTags &tags, QFileDevice &copy);
    bool decode(const Entry &entry, const QString &copy, const QString &target);
    void refuse(const QString &identifier, const QStringList &lines, const QString &why);
    void logSummary(int total);

    const QString m_packageFile;
    const QString m_folder;
    PackageLog &m_log;
    const bool m_useFolderNames;
    QFile m_package;
    qint64 m_size = 0;
    QSet<QString> m_listed; // identifier + "|" + offset of every document the listing shows
    qint64 m_limit = 0;     // bytes all documents may take
    qint64 m_bytesWritten = 0;
    ExtractionCounters m_counts;
};
