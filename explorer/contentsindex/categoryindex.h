#pragma once
// The categories of the contents index and their documents, filled by the reading
// pass. Categories keep the order in which they were first met; each one's documents
// stay sorted by link text, then path, without regard to case.
#include <QCollator>
#include <QList>
#include <QString>

struct IndexDocument {
    QString linkText;  // the title as the entry writer left it
    QString path;      // full path; the tree shows it
    QString entryText; // the entry's HTML lines, each ended by CR LF
};

// One node of the check tree, in display order.
struct IndexTreeNode {
    bool category = false;
    QString text;
    Qt::CheckState state = Qt::Checked;
    int data = 0; // document nodes: position in the category's document list + 1
};

struct IndexCategory {
    QString name; // in the letter case first met
    QList<IndexDocument> documents;
};

class CategoryIndex {
public:
    CategoryIndex();

    const QList<IndexCategory> &categories() const { return m_categories; }
    bool isEmpty() const { return m_categories.isEmpty(); }
    int documentCount() const;
    void clear() { m_categories.clear(); }

    // Position of the category, found without regard to case; -1 when absent.
    int find(const QString &name) const;
    // Files the document under the category (added at the end when new).
    void add(const QString &category, IndexDocument document);
    // Moves a category "Unknown" (any case) to the end.
    void moveUnknownLast();

    // The check tree: categories (ordered by nodeLess), each followed by its documents
    // (by path, in the same order), every node checked.
    QList<IndexTreeNode> treeNodes() const;

    // The order of the tree's nodes: "unknown" (any case) last, the rest without regard to case.
    bool nodeLess(const QString &a, const QString &b) const;

private:
    bool documentLess(const IndexDocument &a, const IndexDocument &b) const;

    QList<IndexCategory> m_categories;
    QCollator m_collator;
};
