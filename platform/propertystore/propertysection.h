#pragma once
// One section of a property set: its properties kept as stored, so that an unchanged
// property, and an unchanged section, is written back byte for byte.
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

class PropertySection {
public:
    // `data` of an unchanged entry views the section's bytes: copy it to keep it beyond the
    // section's life.
    struct Entry {
        quint32 id = 0;
        QByteArray data; // as stored: type, value and padding (for id 0 the dictionary)
    };
    static constexpr quint32 DictionaryId = 0;
    static constexpr quint32 CodePageId = 1;

    // Parses the section at `offset` of `stream`. Throws PropertyError on a damaged section.
    // Unchanged values are views into the stream, which the section keeps alive: a large
    // thumbnail is never copied.
    static PropertySection parse(const QByteArray &fmtid, const QByteArray &stream, quint32 offset);
    // A section of a format this program does not read: kept as stored, its size checked.
    static PropertySection opaque(const QByteArray &fmtid, const QByteArray &stream, quint32 offset);
    static PropertySection create(const QByteArray &fmtid, int codePage);

    QByteArray fmtid() const { return m_fmtid; }
    int codePage() const { return m_codePage; }
    bool isModified() const { return m_modified; }
    const std::vector<Entry> &entries() const { return m_entries; }
    const Entry *find(quint32 id) const;
    void set(quint32 id, const QByteArray &data); // replaces in place or appends
    bool remove(quint32 id);

    // The dictionary: property names of the user-defined section, in stored order.
    const std::vector<std::pair<quint32, QString>> &names() const { return m_names; }
    // Adds or renames; switches the section to code page 1200 when the name does not fit its
    // code page. Throws PropertyError when it cannot.
    void setName(quint32 id, const QString &name);
    void removeName(quint32 id);

    QByteArray serialize() const;
    qsizetype serializedSize() const;
    void appendTo(QByteArray &out) const;

private:
    std::vector<Entry> layout() const; // the entries as written, with the dictionary brought up to date
    void parseDictionary(const QByteArray &data);
    QByteArray dictionaryBytes() const;
    void switchToUnicode();

    QByteArray m_fmtid;
    int m_codePage = 1252;
    std::vector<Entry> m_entries;
    std::vector<std::pair<quint32, QString>> m_names;
    QByteArray m_stream;   // owns the bytes m_original and unchanged entries view
    QByteArray m_original; // this section as stored
    bool m_modified = false;
    bool m_namesModified = false;
};
