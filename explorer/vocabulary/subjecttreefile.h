#pragma once
// Subject tree files (.bstf): one line per node in pre-order, the node's depth as
// that many TABs, then its text, CR LF after every line.
#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>

class QTreeWidget;
class QTreeWidgetItem;

struct SubjectNode {
    QString text;
    QList<SubjectNode> children;
    bool operator==(const SubjectNode &) const = default;
};

struct SubjectTree {
    QList<SubjectNode> roots;
    // Empty when the whole text was read; otherwise "Invalid level (D) for item "text""
    // and `roots` holds the nodes read before that line.
    QString error;
    bool ok() const { return error.isEmpty(); }
};

namespace SubjectTreeFile {
// Reading: the depth is the count of leading TABs and blanks; the first line is always
// top level; a line more than one level below the line before stops the reading.
SubjectTree decode(const QString &text);
QByteArray encode(const QList<SubjectNode> &roots);

// Throws FileError("Cannot open file " + path).
SubjectTree load(const QString &path);
// Through a temporary file and a rename; throws FileError.
void save(const QList<SubjectNode> &roots, const QString &path);

// Glue to a tree widget (column 0 holds the text).
void toTreeWidget(const QList<SubjectNode> &roots, QTreeWidget &tree);
QList<SubjectNode> fromTreeWidget(const QTreeWidget &tree);
QTreeWidgetItem *makeItem(const QString &text); // editable in place

// The texts of the item and its ancestors, top-level first, joined by `separator`.
QString pathOf(const QTreeWidgetItem *item, const QString &separator);
} // namespace SubjectTreeFile
