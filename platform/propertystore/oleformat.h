#pragma once
// Fixed values of the compound file format, shared by its reader and its patcher.
#include <QtGlobal>

namespace OleFormat {
constexpr quint32 FreeSector = 0xFFFFFFFFu;
constexpr quint32 EndOfChain = 0xFFFFFFFEu;
constexpr quint32 FatSector = 0xFFFFFFFDu;
constexpr quint32 NoStream = 0xFFFFFFFFu; // no sibling or child in the directory tree
constexpr int EntrySize = 128;            // bytes of a directory entry
constexpr int MiniShift = 6;              // mini sectors of 64 bytes
constexpr int MiniSize = 1 << MiniShift;
constexpr int HeaderDifatSlots = 109; // FAT sectors the header lists itself
} // namespace OleFormat
