#pragma once
// Where the profile builder keeps its profiles, and loading and saving one with the
// messages the window shows.
#include "explorer/shared/gridmodel.h"

#include <QString>

class Messages;

namespace ProfileFile {
// <program folder>profiles, without a trailing separator.
QString profilesFolder(const QString &programFolder);
// The template that "New" loads: <program folder>profiles/new.
QString templatePath(const QString &programFolder);
// Adds ".mdpf" to a name typed without an extension.
QString withProfileExtension(const QString &path);

// Empties every cell, captions included, then loads `path` as a multi-line grid.
// On failure shows "Error Loading Profile", leaves the grid empty and returns false.
bool load(GridModel &grid, const QString &path, Messages &messages);

// Runs the blank-row sweep on `grid`, then writes it to `path` through a temporary file,
// so a failed write keeps the old file. Shows the success message or
// "Error Saving profile: " + path; returns whether the file was written.
bool save(GridModel &grid, const QString &path, Messages &messages);
} // namespace ProfileFile
