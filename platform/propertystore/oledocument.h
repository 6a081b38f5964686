#pragma once
// A document's properties, parsed once when opened; reads are lookups, changes stay in memory
// until commit() or release.
#include "compoundfile.h"
#include "propertyset.h"
#include "propertystore.h"

#include <QHash>
#include <array>
#include <map>
#include <optional>
#include <vector>

class OleDocument : public PropertyDocument {
public:
    // Parses the property streams of a document read from `path`; throws PropertyError when
    // they are damaged.
    OleDocument(const QString &path, CompoundFile::File file);
    // Property streams alone, with no file to commit to.
    OleDocument(const QString &path, std::optional<QByteArray> summary, std::optional<QByteArray> documentSummary);
    ~OleDocument() override;

    QString path() const override { return m_path; }
    QString builtIn(const QString &name) const override;
    void setBuiltIn(const QString &name, const QString &value) override;
    QStringList customNames() const override;
    bool hasCustom(const QString &name) const override;
    QString customValue(const QString &name) const override;
    void setCustomValue(const QString &name, const QString &value) override;
    void addCustom(const QString &name, const QString &value) override;
    void removeCustom(const QString &name) override;
    bool isDirty() const override;
    void commit() override;
    void discard() override;

    // The property streams a commit would write, by stream name (changed ones only).
    std::map<QByteArray, QByteArray> pendingStreams() const;

private:
    struct Custom {
        QString name;
        quint32 id;
        std::optional<QString> text;
    };
    void load();
    void takeStreams();
    PropertySection &writableSection(bool documentSummary, const QByteArray &fmtid);
    int findCustom(const QString &name) const; // -1 when missing
    const Custom &custom(const QString &name) const;

    QString m_path;
    std::optional<CompoundFile::File> m_file;
    bool m_stale = false;           // committed since m_file was read
    CompoundFile::Identity m_written; // of the file the last commit wrote
    std::optional<QByteArray> m_summaryBytes;
    std::optional<QByteArray> m_documentSummaryBytes;
    std::optional<PropertySet> m_summary;
    std::optional<PropertySet> m_documentSummary;
    std::array<QString, 10> m_builtIns;
    std::vector<Custom> m_customs;
    // Built on the first lookup in a document with many customs; the first of equal names wins.
    mutable QHash<QString, int> m_exactIndex;
    mutable QHash<QString, int> m_foldedIndex;
    mutable bool m_indexed = false;
};
