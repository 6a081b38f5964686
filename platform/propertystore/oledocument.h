#pragma once
// A document's properties, parsed once when opened; reads are lookups, changes stay in memory
// until commit() or release. The property sets view bytes this object owns, and no others.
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
    OleDocument(const QString &path, CompoundFile::Properties read);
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

    // The property streams a commit would write, by stream name (changed ones only). Of a
    // document read in part, only once a commit has filled in what was not read.
    std::map<QByteArray, QByteArray> pendingStreams() const;

private:
    struct Custom {
        QString name;
        quint32 id;
        std::optional<QString> text;
    };
    void load();
    // Fills in the bytes of the streams not read from `whole`, the same file read whole; throws
    // PropertyError when the bytes that were read differ from it.
    void fillUnread(const OleContainer &whole);
    // Throws: the file is no longer the one read, or the one the last commit wrote.
    [[noreturn]] void refuseChanged() const;
    PropertySection &writableSection(bool documentSummary, const QByteArray &fmtid);
    int findCustom(const QString &name) const; // -1 when missing
    const Custom &custom(const QString &name) const;

    QString m_path;
    bool m_hasFile = false;
    bool m_committed = false;
    CompoundFile::Identity m_identity; // of the file read, or the one the last commit wrote
    // The streams as read (declared before the sets, which view them).
    std::optional<CompoundFile::PropertyStream> m_summaryStream;
    std::optional<CompoundFile::PropertyStream> m_documentSummaryStream;
    std::optional<PropertySet> m_summary;
    std::optional<PropertySet> m_documentSummary;
    std::array<QString, 10> m_builtIns;
    std::vector<Custom> m_customs;
    // Built on the first lookup in a document with many customs; the first of equal names wins.
    mutable QHash<QString, int> m_exactIndex;
    mutable QHash<QString, int> m_foldedIndex;
    mutable bool m_indexed = false;
};
