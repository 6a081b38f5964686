#pragma once
// What the builder's step fields and custom-property rows hold, for the passes
// that read and write documents without a window.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct BuilderFields {
    QString keywords;       // edit22 (memo, lines joined by CR LF)
    QString description;    // edit1 (memo), custom "Description"
    QString title;          // Edit2
    QString category;       // edit3
    QString subject;        // subj
    QString company;        // Edit6
    QString author;         // Edit5
    QString copyright;      // Edit4, custom "Copyright"
    QString language;       // Edit7, custom "Language"
    QString comments;       // ComEdit (memo)
    QString documentNumber; // Edit8, custom "document number"

    // The built-in properties the fields write, in the order the passes write them.
    QList<QPair<QString, QString>> builtInFields() const
    {
        return {{QStringLiteral("Title"), title},       {QStringLiteral("Keywords"), keywords},
                {QStringLiteral("Category"), category}, {QStringLiteral("Subject"), subject},
                {QStringLiteral("Company"), company},   {QStringLiteral("Author"), author},
                {QStringLiteral("Comments"), comments}};
    }
    // The custom properties the fields write.
    QList<QPair<QString, QString>> customFields() const
    {
        return {{QStringLiteral("Description"), description},
                {QStringLiteral("Copyright"), copyright},
                {QStringLiteral("Language"), language},
                {QStringLiteral("document number"), documentNumber}};
    }
};

// One data row of grid1: name (column 0) and value (column 1), as typed.
struct BuilderRow {
    QString name;
    QString value;
};

// Grid names that stand for a built-in property: exact, case counts.
inline const QStringList &builderBuiltInNames()
{
    static const QStringList names {
        QStringLiteral("Author"), QStringLiteral("Manager"), QStringLiteral("Comments"), QStringLiteral("Keywords"),
        QStringLiteral("Subject"), QStringLiteral("Title"), QStringLiteral("LastEditedBy"), QStringLiteral("Category"),
        QStringLiteral("Version"), QStringLiteral("Company")};
    return names;
}

inline bool isBuilderBuiltInName(const QString &trimmedName)
{
    return builderBuiltInNames().contains(trimmedName, Qt::CaseSensitive);
}
