#pragma once
// A property set stream ("\005SummaryInformation", "\005DocumentSummaryInformation"):
// header and sections. An unchanged stream serializes to its original bytes.
#include "propertysection.h"

#include <QByteArray>
#include <functional>
#include <vector>

class PropertySet {
public:
    static const QByteArray &summaryFmtid();          // F29F85E0-4FF9-1068-AB91-08002B27B3D9
    static const QByteArray &documentSummaryFmtid();  // D5CDD502-2E9C-101B-9397-08002B2CF9AE
    static const QByteArray &userDefinedFmtid();      // D5CDD505-2E9C-101B-9397-08002B2CF9AE

    // Throws PropertyError on a damaged stream.
    static PropertySet parse(const QByteArray &stream);

    using Range = std::pair<quint32, quint32>; // offset, length
    // Brings into `image`, a stream of `size` bytes, the bytes a read of its properties needs:
    // all that parse() reads and every value that has a text form. Left out are the data of
    // values of more than `large` bytes that have none (a thumbnail, a blob: their type and
    // size are read) and of sections of other formats larger than that. `load` brings ranges
    // of the stream into `image`; it is called once per step, with all that step needs. A stream
    // that does not lay out as parse() wants is brought whole. Returns the ranges left out.
    static std::vector<Range> loadNeeded(const char *image, quint32 size, quint32 large,
                                         const std::function<void(const std::vector<Range> &)> &load);
    static PropertySet create();

    PropertySection *section(const QByteArray &fmtid);
    const PropertySection *section(const QByteArray &fmtid) const;
    // Adds a new section (by default code page 1200, so that any text fits); the user-defined
    // one goes second, as the format wants it.
    PropertySection &addSection(const QByteArray &fmtid, int codePage = 1200);

    bool isModified() const;
    QByteArray serialize() const;
    // The same into `out`, whose buffer is used when it is large enough and not shared.
    void serializeInto(QByteArray &out) const;

private:
    QByteArray m_header; // byte order, version, system identifier, class id
    std::vector<PropertySection> m_sections;
    QByteArray m_original;
    bool m_structureModified = false;
};
