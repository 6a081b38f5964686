/*
 * Reads and writes subject trees as indented text, and copies them to and from a tree widget.
 * decode walks the lines once. It takes each line's leading TABs and blanks as the line's depth,
 * then appends the node to the children list reached by following the last node at each level.
 * encode reverses this with a pre-order walk. load and save put file reading and atomic writing
 * around decode and encode. toTreeWidget, fromTreeWidget and pathOf move the same SubjectNode
 * shape into and out of column 0 of a QTreeWidget.
 */
#include "explorer/vocabulary/subjecttreefile.h"

#include "platform/textfile.h"

#include <QStringList>
#include <QTreeWidget>

namespace SubjectTreeFile {

namespace {

// Splits like the reader of the Windows programs: every line, empty ones included;
// a final line end adds none.
QStringList linesOf(const QString &text) { return splitLines(text); }

// Pre-order: a node's own line is written before any of its children, so each child line follows a
// line exactly one level above it, which is the shape decode accepts.
void encodeNode(const SubjectNode &n, int depth, QByteArray &out)
{
    out += QByteArray(depth, '\t');
    out += encodeText(n.text);
    out += "\r\n";
    for (const SubjectNode &c : n.children)
        encodeNode(c, depth + 1, out);
}

// The list that receives a node at `depth` below the chain of last nodes.
QList<SubjectNode> *childrenAt(QList<SubjectNode> &roots, int depth)
{
    QList<SubjectNode> *list = &roots;
    // Follows the last node at each level. Depth 2 reaches roots.last().children.last().children.
    // decode only asks for a depth at most one past the previous line's depth, so each last()
    // along the way has an element; for the first line the depth is 0 and the loop does not run.
    for (int d = 0; d < depth; ++d)
        list = &list->last().children;
    return list;
}

void addItems(const QList<SubjectNode> &nodes, QTreeWidgetItem *parent, QTreeWidget &tree)
{
    for (const SubjectNode &n : nodes) {
        QTreeWidgetItem *item = makeItem(n.text);
        if (parent)
            parent->addChild(item);
        else
            tree.addTopLevelItem(item);
        addItems(n.children, item, tree);
    }
}

SubjectNode nodeOf(const QTreeWidgetItem *item)
{
    SubjectNode n{item->text(0), {}};
    for (int i = 0; i < item->childCount(); ++i)
        n.children << nodeOf(item->child(i));
    return n;
}

} // namespace

SubjectTree decode(const QString &text)
{
    SubjectTree tree;
    int previous = -1;
    for (const QString &line : linesOf(text)) {
        int depth = 0;
        while (depth < line.size() && (line.at(depth) == QLatin1Char('\t') || line.at(depth) == QLatin1Char(' ')))
            ++depth;
        const QString nodeText = line.mid(depth);
        if (previous < 0) {
            depth = 0;
        } else if (depth > previous + 1) {
            tree.error = QStringLiteral("Invalid level (%1) for item \"%2\"").arg(depth).arg(nodeText);
            return tree;
        }
        childrenAt(tree.roots, depth)->append(SubjectNode{nodeText, {}});
        previous = depth;
    }
    return tree;
}

QByteArray encode(const QList<SubjectNode> &roots)
{
    QByteArray out;
    for (const SubjectNode &n : roots)
        encodeNode(n, 0, out);
    return out;
}

SubjectTree load(const QString &path) { return decode(readTextFile(path)); }

void save(const QList<SubjectNode> &roots, const QString &path) { writeFileAtomic(path, encode(roots)); }

QTreeWidgetItem *makeItem(const QString &text)
{
    auto *item = new QTreeWidgetItem(QStringList{text});
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

void toTreeWidget(const QList<SubjectNode> &roots, QTreeWidget &tree) { addItems(roots, nullptr, tree); }

QList<SubjectNode> fromTreeWidget(const QTreeWidget &tree)
{
    QList<SubjectNode> roots;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        roots << nodeOf(tree.topLevelItem(i));
    return roots;
}

QString pathOf(const QTreeWidgetItem *item, const QString &separator)
{
    QStringList parts;
    for (const QTreeWidgetItem *i = item; i; i = i->parent())
        parts.prepend(i->text(0));
    return parts.join(separator);
}

} // namespace SubjectTreeFile
