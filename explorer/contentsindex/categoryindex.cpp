/*
 * Keeps categories in the order first met, matched by name without regard to case. Each category's
 * document list is kept sorted on insert by a case-insensitive collator, by link text and then
 * path. treeNodes builds a display order without touching the stored lists: categories ordered by
 * nodeLess with any "unknown" last, each followed by its documents ordered by path the same way.
 * Each document node carries its stored index plus one, so a node maps back to its list entry.
 */
#include "explorer/contentsindex/categoryindex.h"

#include <algorithm>

namespace {

bool isUnknown(const QString &name)
{
    return name.compare(QStringLiteral("unknown"), Qt::CaseInsensitive) == 0;
}

} // namespace

CategoryIndex::CategoryIndex()
{
    // The one collator serves both documentLess and nodeLess.
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

int CategoryIndex::documentCount() const
{
    int count = 0;
    for (const IndexCategory &category : m_categories)
        count += int(category.documents.size());
    return count;
}

int CategoryIndex::find(const QString &name) const
{
    for (int i = 0; i < m_categories.size(); ++i)
        if (m_categories.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool CategoryIndex::documentLess(const IndexDocument &a, const IndexDocument &b) const
{
    const int byTitle = m_collator.compare(a.linkText, b.linkText);
    if (byTitle != 0)
        return byTitle < 0;
    return m_collator.compare(a.path, b.path) < 0;
}

void CategoryIndex::add(const QString &category, IndexDocument document)
{
    // The search is linear and ignores case, so "Tools" and a later "tools" share one category
    // under the first spelling.
    int at = find(category);
    if (at < 0) {
        m_categories.append({category, {}});
        at = int(m_categories.size()) - 1;
    }
    QList<IndexDocument> &documents = m_categories[at].documents;
    // upper_bound puts a new document after any equal ones, so equal documents keep their arrival
    // order.
    const auto place = std::upper_bound(documents.begin(), documents.end(), document,
                                        [this](const IndexDocument &a, const IndexDocument &b) { return documentLess(a, b); });
    documents.insert(place, std::move(document));
}

void CategoryIndex::moveUnknownLast()
{
    // The loop stops before the last slot, so an "unknown" already at the end is not moved; only
    // the first match is moved.
    for (int i = 0; i + 1 < m_categories.size(); ++i) {
        if (isUnknown(m_categories.at(i).name)) {
            m_categories.move(i, m_categories.size() - 1);
            return;
        }
    }
}

bool CategoryIndex::nodeLess(const QString &a, const QString &b) const
{
    // When a is unknown the result is false, so two unknown names compare equal and stable_sort
    // keeps their order.
    if (isUnknown(a))
        return false;
    if (isUnknown(b))
        return true;
    return m_collator.compare(a, b) < 0;
}

QList<IndexTreeNode> CategoryIndex::treeNodes() const
{
    QList<int> order;
    for (int c = 0; c < m_categories.size(); ++c)
        order << c;
    // Indices are sorted rather than the categories, so the stored order stays as it is, and
    // stable_sort keeps that order among ties.
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return nodeLess(m_categories.at(a).name, m_categories.at(b).name); });
    QList<IndexTreeNode> nodes;
    // The list reserves one node per category plus one per document, which is exactly what gets
    // appended.
    nodes.reserve(m_categories.size() + documentCount());
    for (const int c : order) {
        const IndexCategory &category = m_categories.at(c);
        nodes.append({true, category.name, Qt::Checked, 0});
        QList<int> documents;
        for (int d = 0; d < category.documents.size(); ++d)
            documents << d;
        std::stable_sort(documents.begin(), documents.end(), [&](int a, int b) {
            return nodeLess(category.documents.at(a).path, category.documents.at(b).path);
        });
        for (const int d : documents)
            nodes.append({false, category.documents.at(d).path, Qt::Checked, d + 1});
    }
    return nodes;
}
