#pragma once
// "Build HTML" of the contents index: the category list and the category sections
// of the checked documents, in one index page or an index page with one page per
// category, from the built-in HTML or from the user's templates.
#include "explorer/contentsindex/categoryindex.h"
#include "explorer/contentsindex/indexentrywriter.h"
#include "explorer/contentsindex/indexsettings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Messages;

struct IndexHtmlInput {
    QString startFolder;
    IndexOutputSettings output;
    QString classificationTag;
    QList<IndexTreeNode> nodes;
    const CategoryIndex *index = nullptr;
    IndexLinkSettings readLinks; // the link settings the entries were read with
};

struct IndexHtmlReport {
    enum class Result { Written, Stopped, Failed };
    Result result = Result::Stopped;
    QString indexPage;        // the index page's file
    QStringList pages;        // every page written, the index page last
    QStringList failedPages;  // category pages that could not be written
    bool complete() const { return result == Result::Written && failedPages.isEmpty(); }
};

class IndexHtmlBuilder {
public:
    static const QString CategoryListMarker; // "<!--TFBT CATEGORYLIST-->"
    static const QString IndexDetailMarker;  // "<!--TFBT INDEXDETAIL-->"
    static const QString CategoryTitleMarker; // "<!--TFBT CATTITLE-->"
    static const QString NoFilesNode;        // "No Files Found..."

    // Saves one page; throws FileError. The default writes through a temporary file and a rename
    // that replaces a link at the page's name, never its target.
    using PageWriter = std::function<void(const QString &path, const QByteArray &bytes)>;

    explicit IndexHtmlBuilder(Messages &messages, PageWriter writer = {});

    // Writes the pages and says what went wrong; opens nothing.
    IndexHtmlReport build(const IndexHtmlInput &input);

    // The built-in HTML, lines without their ends.
    static QStringList AddDefaultHeader();
    static QStringList AddDefaultFooter();
    static QStringList SetDefaultCategoryTemplate();
    static QStringList SetDefaultSinglePageTemplate();
    static QStringList SetDefaultDetailTemplate(const QString *category);

    // A template made to declare UTF-8, the encoding the pages are written in.
    static QString declareUtf8(const QString &html);

private:
    bool prepareMultiPageTemplates(const QString &mptc, const QString &mptd);
    bool prepareSinglePageTemplate(const QString &spt);
    bool loadTemplate(const QString &file, QString &buffer);
    // Empty when every level of the sub folder is a folder (made where missing), else a line
    // that says which level is not.
    QString subFolderProblem() const;
    void WriteCategoryPages(const IndexHtmlInput &input, IndexHtmlReport &report);
    void finishCategoryPage(QStringList &sections, const QString &category, const QString &pageName,
                            IndexHtmlReport &report);

    Messages &m_messages;
    PageWriter m_write;
    QString m_root;
    QString m_indexFile;
    QStringList m_subLevels;
    QString m_subFolder; // levels joined, with a trailing separator; empty for none
    bool m_multiPage = true;
    int m_columns = 2;
    QString m_backAddress;
    QString m_backText;
    QString m_main;   // the index page: template, then the page
    QString m_detail; // the category page template
    bool m_useTemplates = false;
};
