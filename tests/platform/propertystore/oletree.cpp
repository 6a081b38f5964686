/*
 * Reads a compound file into a flat map from slash-joined paths to nodes, and writes such a map
 * back out, both through libgsf. readOleTree records the root's class id under the empty key, then
 * walk descends storage by storage, reading each stream's bytes whole. writeOleTree walks the map
 * in key order, so each storage is created before anything inside it. It keeps every open storage
 * in a path-to-output lookup so that children find their parent. Streams are closed as soon as
 * they are written; storages are closed only after all entries, last-opened first, and the root
 * last.
 */
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include "oletree.h"

#include <QFile>
#include <stdexcept>

namespace {

// prefix is the parent's path followed by '/', or empty at the root, so a stream two levels down
// gets a key like "A/B/C".
void walk(GsfInfile *dir, const QString &prefix, std::map<QString, OleNode> &out)
{
    for (int i = 0; i < gsf_infile_num_children(dir); ++i) {
        const QString name = prefix + QString::fromUtf8(gsf_infile_name_by_index(dir, i));
        GsfInput *child = gsf_infile_child_by_index(dir, i);
        OleNode node;
        // A child is taken as a storage when libgsf reports a child count of zero or more for it.
        node.storage = gsf_infile_num_children(GSF_INFILE(child)) >= 0;
        if (node.storage) {
            guint8 clsid[16];
            gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child), clsid);
            node.classId = QByteArray(reinterpret_cast<char *>(clsid), 16);
            walk(GSF_INFILE(child), name + u'/', out);
        } else {
            const gsf_off_t size = gsf_input_size(child);
            node.bytes.resize(size);
            // A zero-length stream skips the read; a short or failed read throws.
            if (size && !gsf_input_read(child, size, reinterpret_cast<guint8 *>(node.bytes.data())))
                throw std::runtime_error("read failed");
        }
        // A storage's own entry is written after its whole subtree has been added.
        out[name] = node;
        g_object_unref(child);
    }
}

GsfOutfile *childFor(std::map<QString, GsfOutfile *> &dirs, const QString &path)
{
    // Drops the last path component, e.g. "A/B/C" gives "A/B" and "/X" gives "" (the root); throws
    // std::out_of_range when that storage was never opened.
    return dirs.at(path.section(u'/', 0, -2));
}

} // namespace

std::map<QString, OleNode> readOleTree(const QString &path)
{
    GsfInput *input = gsf_input_stdio_new(QFile::encodeName(path).constData(), nullptr);
    if (!input)
        throw std::runtime_error("cannot open");
    GsfInfile *ole = gsf_infile_msole_new(input, nullptr);
    g_object_unref(input);
    if (!ole)
        throw std::runtime_error("not OLE");
    std::map<QString, OleNode> tree;
    OleNode root;
    root.storage = true;
    guint8 clsid[16];
    gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(ole), clsid);
    root.classId = QByteArray(reinterpret_cast<char *>(clsid), 16);
    tree[QString()] = root;
    walk(ole, QString(), tree);
    g_object_unref(ole);
    return tree;
}

void writeOleTree(const QString &path, const std::map<QString, OleNode> &tree, int sectorSize)
{
    GsfOutput *sink = gsf_output_stdio_new(QFile::encodeName(path).constData(), nullptr);
    GsfOutfile *root = gsf_outfile_msole_new_full(sink, guint(sectorSize), 64);
    g_object_unref(sink);
    std::map<QString, GsfOutfile *> dirs{{QString(), root}};
    if (tree.count(QString()))
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(root), reinterpret_cast<const guint8 *>(tree.at(QString()).classId.constData()));
    std::vector<GsfOutput *> open;
    for (const auto &[name, node] : tree) { // map order puts a storage before its children
        if (name.isEmpty())
            continue;
        // Top-level names hold no '/', so one is prefixed to make childFor yield the root key:
        // "WordDocument" becomes "/WordDocument", giving "".
        GsfOutfile *parent = childFor(dirs, name.contains(u'/') ? name : u'/' + name);
        // The child is named by the last path component only.
        GsfOutput *child = gsf_outfile_new_child(parent, name.section(u'/', -1).toUtf8().constData(), node.storage);
        if (node.storage) {
            gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(child), reinterpret_cast<const guint8 *>(node.classId.constData()));
            dirs[name] = GSF_OUTFILE(child);
            open.push_back(child);
        } else {
            gsf_output_write(child, node.bytes.size(), reinterpret_cast<const guint8 *>(node.bytes.constData()));
            gsf_output_close(child);
            g_object_unref(child);
        }
    }
    // Reverse creation order closes a nested storage before the storage that holds it.
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        gsf_output_close(*it);
        g_object_unref(*it);
    }
    // The root is closed only after every child, which completes the file.
    gsf_output_close(GSF_OUTPUT(root));
    g_object_unref(root);
}
