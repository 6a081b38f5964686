#pragma once
// The property store: reads and writes the document properties (SummaryInformation,
// DocumentSummaryInformation and its user-defined section) of OLE2 compound files
// (.doc, .xls, .ppt). No GLib or libgsf type is visible here.
//
// Values cross as text:
//  - text: as stored;
//  - integers: decimal ("-12"); reals: shortest round-trip decimal with "." ("3.5");
//  - booleans: "True" / "False";
//  - dates (FILETIME, and VT_DATE): ISO 8601 in UTC, "2024-05-31T14:03:00Z" (seconds kept; no zone
//    shift); a FILETIME with a fraction of a second adds it, trailing zeros dropped: "...:00.25Z";
//  - currency: decimal with "." and at most four decimals ("-12.5");
//  - a vector of texts (some writers store Keywords so) reads as its elements joined by "; "
//    ("alpha; beta"); setting such a property stores one plain text;
//  - a value with no text form (binary, class id, ...) reads as an error, like a missing property.
// Setting a custom number, date or boolean keeps its type when the text is exactly that type's text
// form ("43", "2025-01-02T03:04:05Z", "True"); any other text makes it a text property. A text
// that the section's code page cannot hold is stored as UTF-16, so no character is ever lost.
// "Version" is the document's own version text (DocumentSummaryInformation id 29, PIDDSI_DOCVERSION),
// not the writing program's version number (id 23), which is kept as it is.
// Opening refuses anything that is not a regular file, and a compound file that is damaged in
// any way (its sector chains, directory or property sets): it is never written. A commit writes
// only the file that was read: when the path names another file by then, it refuses.
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

class PropertyError : public std::runtime_error {
public:
    explicit PropertyError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

class PropertyDocument {
public:
    virtual ~PropertyDocument() = default; // commits pending changes; never throws

    virtual QString path() const = 0;

    // The ten built-ins by name, without regard to case: Title, Subject, Author, Keywords,
    // Comments, LastEditedBy, Category, Manager, Company, Version.
    // Reading an absent one gives ""; setting "" clears it: a present one then holds the empty
    // text (it is not deleted), an absent one stays absent. An unknown name throws.
    virtual QString builtIn(const QString &name) const = 0;
    virtual void setBuiltIn(const QString &name, const QString &value) = 0;

    // Custom properties (user-defined section). A name matches a custom of exactly that name
    // first, then one that differs only in case, so that names differing only in case (as some
    // writers store them) each stay readable and writable.
    virtual QStringList customNames() const = 0;
    virtual bool hasCustom(const QString &name) const = 0;
    virtual QString customValue(const QString &name) const = 0;                // throws when missing or no text form
    virtual void setCustomValue(const QString &name, const QString &value) = 0; // throws when missing
    virtual void addCustom(const QString &name, const QString &value) = 0;      // text property; throws when it exists or the name is empty
    virtual void removeCustom(const QString &name) = 0;                         // throws when missing

    virtual bool isDirty() const = 0;
    // Writes pending changes to the file (temporary file, fsync, rename, folder flushed); throws
    // PropertyError.
    virtual void commit() = 0;
    // Forgets pending changes, so that release writes nothing.
    virtual void discard() = 0;
};

class PropertyReader {
public:
    virtual ~PropertyReader() = default;
    // Throws PropertyError when the document cannot be opened (not a compound file, damaged, missing).
    virtual std::unique_ptr<PropertyDocument> getdocumentproperties(const QString &path) = 0;
};

// Creates a reader; throws PropertyError when none can be made (callers then show
// "Unable To Launch Microsoft Office Application"). Tests may install a factory.
std::unique_ptr<PropertyReader> createPropertyReader();
using PropertyReaderFactory = std::unique_ptr<PropertyReader> (*)();
PropertyReaderFactory setPropertyReaderFactory(PropertyReaderFactory factory); // nullptr restores the real one
