#pragma once
// Test helper: every stream and storage of a compound file, walked with libgsf.
#include <QByteArray>
#include <QString>
#include <map>

struct OleNode {
    bool storage = false;
    QByteArray classId; // storages only
    QByteArray bytes;   // streams only
    bool operator==(const OleNode &) const = default;
};

// Keys are paths like "ObjectPool/_123/\001CompObj"; "" is the root storage. Throws on failure.
std::map<QString, OleNode> readOleTree(const QString &path);
// Writes a compound file holding the given tree (classes ids kept), with sectors of 512 or
// 4096 bytes; for deriving test documents.
void writeOleTree(const QString &path, const std::map<QString, OleNode> &tree, int sectorSize = 512);
