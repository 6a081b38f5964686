#include "listbuilder/collectedlist.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <ranges>
#include <vector>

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

namespace {
// Display order without materialising keys: a case-folded compare that folds only where
// the two texts differ. Raw units that are equal fold alike, so the long common prefixes of
// paths are skipped four units at a time; a pair of surrogates (rare in names) is compared
// by folding both texts whole.
int compareFoldedWhole(QStringView a, QStringView b)
{
    const QString fa = a.toString().toCaseFolded(), fb = b.toString().toCaseFolded();
    return QStringView(fa).compare(QStringView(fb));
}

int compareFolded(QStringView a, QStringView b)
{
    const char16_t *p = a.utf16(), *q = b.utf16();
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n) {
        if (i + 4 <= n) {
            quint64 x, y;
            std::memcpy(&x, p + i, 8);
            std::memcpy(&y, q + i, 8);
            if (x == y) {
                i += 4;
                continue;
            }
        }
        const char16_t u = p[i], v = q[i];
        ++i;
        if (u == v)
            continue;
        if (u < 0x80 && v < 0x80) {
            const char16_t fu = (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
            const char16_t fv = (v >= u'A' && v <= u'Z') ? char16_t(v + 32) : v;
            if (fu != fv)
                return fu < fv ? -1 : 1;
            continue;
        }
        if (QChar::isSurrogate(u) || QChar::isSurrogate(v))
            return compareFoldedWhole(a, b);
        const char32_t fu = QChar::toCaseFolded(char32_t(u)), fv = QChar::toCaseFolded(char32_t(v));
        if (fu > 0xFFFF || fv > 0xFFFF)
            return compareFoldedWhole(a, b);
        if (fu != fv)
            return fu < fv ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The order is total: texts that fold alike are ordered by their exact text.
bool displayLess(const QString &a, const QString &b)
{
    const int c = compareFolded(a, b);
    return c != 0 ? c < 0 : a < b;
}
// The display order of a folder walk's paths, built folder by folder: each folder's files
// are sorted by name alone, its subfolders by name, and the two merged, a subfolder standing
// for all of its paths (they follow one another in the order, as "name/" would). A sort then
// costs what a folder's names cost, however large the tree. False, with `paths` untouched,
// when the paths are not such a walk (not absolute, a folder's files not together, two
// subfolders whose names fold alike, whose paths interleave): a plain sort is needed then.
bool sortByFolders(QStringList &paths)
{
    struct Folder {
        QString key;                  // its name and "/", for ordering among its siblings
        std::vector<int> folders;     // subfolders
        std::vector<qsizetype> files; // its files, as indices into paths
        bool hasFiles = false;
    };
    std::vector<Folder> folders(1); // [0] is "/"
    QHash<QStringView, int> byPath;
    byPath.insert(QStringView(), 0);
    // The folder of a path ("" for the root), made with every folder above it.
    const auto folderOf = [&](QStringView dir) -> int {
        std::vector<QStringView> missing;
        int at = -1;
        for (QStringView d = dir;;) {
            if (const auto it = byPath.constFind(d); it != byPath.cend()) {
                at = it.value();
                break;
            }
            missing.push_back(d);
            d = d.left(d.lastIndexOf(u'/'));
        }
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            const QStringView name = it->mid(it->lastIndexOf(u'/') + 1);
            if (name.isEmpty())
                return -1; // "//"
            folders.push_back({name.toString() + u'/', {}, {}, false});
            const int made = int(folders.size() - 1);
            folders[size_t(at)].folders.push_back(made);
            byPath.insert(*it, made);
            at = made;
        }
        return at;
    };
    int current = -1;
    QStringView currentDir;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QStringView p = paths.at(i);
        const qsizetype slash = p.lastIndexOf(u'/');
        if (!p.startsWith(u'/') || slash == p.size() - 1)
            return false;
        const QStringView dir = p.left(slash);
        if (current < 0 || dir != currentDir) {
            current = folderOf(dir);
            if (current < 0 || folders[size_t(current)].hasFiles)
                return false; // a folder's files apart
            folders[size_t(current)].hasFiles = true;
            currentDir = dir;
        }
        folders[size_t(current)].files.push_back(i);
    }
    const auto nameOf = [&](qsizetype i) {
        const QString &p = paths.at(i);
        return QStringView(p).mid(p.lastIndexOf(u'/') + 1);
    };
    for (Folder &f : folders) {
        std::sort(f.files.begin(), f.files.end(), [&](qsizetype a, qsizetype b) {
            const QStringView na = nameOf(a), nb = nameOf(b);
            const int c = compareFolded(na, nb);
            return c != 0 ? c < 0 : na < nb;
        });
        std::sort(f.folders.begin(), f.folders.end(),
                  [&](int a, int b) { return compareFolded(folders[size_t(a)].key, folders[size_t(b)].key) < 0; });
        for (size_t k = 1; k < f.folders.size(); ++k) {
            if (compareFolded(folders[size_t(f.folders[k - 1])].key, folders[size_t(f.folders[k])].key) == 0)
                return false;
        }
    }
    // Each folder's files and subfolders merged, a subfolder's paths where it stands.
    QStringList out;
    out.reserve(paths.size());
    struct Cursor {
        int folder;
        size_t file = 0, sub = 0;
    };
    std::vector<Cursor> stack{{0}};
    while (!stack.empty()) {
        Cursor &c = stack.back();
        const Folder &f = folders[size_t(c.folder)];
        const bool fileLeft = c.file < f.files.size(), subLeft = c.sub < f.folders.size();
        if (!fileLeft && !subLeft) {
            stack.pop_back();
            continue;
        }
        if (fileLeft && (!subLeft || compareFolded(nameOf(f.files[c.file]), folders[size_t(f.folders[c.sub])].key) < 0)) {
            out.append(std::move(paths[f.files[c.file++]])); // compared no more
        } else {
            const int sub = f.folders[c.sub++];
            stack.push_back({sub}); // `c` is not used after this
        }
    }
    paths = std::move(out);
    return true;
}

void sortDisplay(QStringList &paths)
{
    if (!sortByFolders(paths))
        std::sort(paths.begin(), paths.end(), displayLess);
}
} // namespace

int CollectedList::AddItemsToListView(const QStringList &batch)
{
    return mergeIn(batch, true);
}

void CollectedList::appendAll(const QStringList &entries)
{
    mergeIn(entries, false);
}

int CollectedList::mergeIn(const QStringList &fresh, bool skipHeld)
{
    if (fresh.isEmpty())
        return 0;
    QStringList sorted = fresh;
    sortDisplay(sorted);
    // The list stays sorted, so a path it holds lies next to where the path would go: no
    // table of what is held is needed (nor grown, nor walked at random).
    if (skipHeld)
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());

    // First of the first `end` held rows that `path` goes before (held rows go first on
    // ties), `end` when none. Galloping from the end: a batch landing in a few places costs a
    // few searches, not a compare per held row.
    const auto insertionPoint = [&](qsizetype end, const QString &path) {
        const auto goesBefore = [&](qsizetype i) { return displayLess(path, m_paths.at(i)); };
        qsizetype lo = 0, hi = end;
        for (qsizetype step = 1;; step *= 2) {
            const qsizetype probe = end - step;
            if (probe < 0)
                break;
            if (!goesBefore(probe)) {
                lo = probe + 1;
                break;
            }
            hi = probe;
        }
        while (lo < hi) {
            const qsizetype mid = lo + (hi - lo) / 2;
            if (goesBefore(mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    // Where each new row goes, from the back; -1 for a path the list holds.
    qsizetype held = m_paths.size();
    std::vector<qsizetype> places(size_t(sorted.size()));
    qsizetype added = 0;
    for (qsizetype b = sorted.size(); b > 0; --b) {
        const QString &path = sorted.at(b - 1);
        const qsizetype to = insertionPoint(held, path);
        held = to;
        if (skipHeld && to > 0 && m_paths.at(to - 1) == path) {
            places[size_t(b - 1)] = -1;
            continue;
        }
        places[size_t(b - 1)] = to;
        ++added;
    }
    if (added == 0)
        return 0;

    // Merged from the back into the list grown in place: rows before the first insertion
    // point are not touched, so adding behind a large list costs what the batch costs.
    beginResetModel();
    held = m_paths.size();
    m_paths.resize(held + added);
    qsizetype out = held + added;
    for (qsizetype b = sorted.size(); b > 0; --b) {
        const qsizetype to = places[size_t(b - 1)];
        if (to < 0)
            continue;
        if (to < held) {
            std::move_backward(m_paths.begin() + to, m_paths.begin() + held, m_paths.begin() + out);
            out -= held - to;
            held = to;
        }
        --out;
        m_paths[out] = std::move(sorted[b - 1]);
    }
    endResetModel();
    return int(added);
}

bool CollectedList::contains(const QString &path) const
{
    const auto at = std::partition_point(m_paths.cbegin(), m_paths.cend(),
                                         [&](const QString &held) { return displayLess(held, path); });
    return at != m_paths.cend() && *at == path;
}

void CollectedList::sortPaths(QStringList &paths)
{
    sortDisplay(paths);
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
    endResetModel();
}
