#pragma once
#include <QString>

// The folder of the running executable with a trailing separator;
// $BRCT_PROGRAM_FOLDER overrides it (tests and installs).
QString ProgramFolder();
