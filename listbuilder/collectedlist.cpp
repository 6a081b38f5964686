#include "listbuilder/collectedlist.h"

#include <algorithm>
#include <iterator>

CollectedList::CollectedList(QObject *parent)
    : QAbstractListModel(parent)
{
}

int CollectedList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_paths.size());
}

QVariant CollectedList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_paths.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_paths.at(index.row());
    return {};
}

bool CollectedList::lessThan(const QString &a, const QString &b)
{
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

int CollectedList::AddItemsToListView(const QStringList &batch)
{
    QStringList fresh;
    for (const QString &path : batch) {
        auto it = m_held.find(path);
        if (it != m_held.end())
            continue;
        m_held.insert(path, 1);
        fresh.append(path);
    }
    const int added = int(fresh.size());
    mergeIn(std::move(fresh));
    return added;
}

void CollectedList::appendAll(const QStringList &entries)
{
    for (const QString &path : entries)
        ++m_held[path];
    mergeIn(entries);
}

void CollectedList::mergeIn(QStringList fresh)
{
    if (fresh.isEmpty())
        return;
    std::stable_sort(fresh.begin(), fresh.end(), lessThan);
    QStringList merged;
    merged.reserve(m_paths.size() + fresh.size());
    std::merge(m_paths.cbegin(), m_paths.cend(), fresh.cbegin(), fresh.cend(),
               std::back_inserter(merged), lessThan);
    beginResetModel();
    m_paths = std::move(merged);
    endResetModel();
}

void CollectedList::removeRowsAt(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty())
        return;
    QStringList kept;
    kept.reserve(m_paths.size() - rows.size());
    auto next = rows.cbegin();
    for (int i = 0; i < m_paths.size(); ++i) {
        if (next != rows.cend() && *next == i) {
            ++next;
            auto it = m_held.find(m_paths.at(i));
            if (it != m_held.end() && --it.value() <= 0)
                m_held.erase(it);
            continue;
        }
        kept.append(m_paths.at(i));
    }
    beginResetModel();
    m_paths = std::move(kept);
    endResetModel();
}

void CollectedList::clear()
{
    beginResetModel();
    m_paths.clear();
    m_held.clear();
    endResetModel();
}
