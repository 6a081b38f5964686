#pragma once
// Files shared by the profile builder's tests.
#include <QByteArray>
#include "tests/testfiles.h"

#include <QFile>
#include <QString>

// False when the file could not be written.
// A profile as the search window writes one: captions, a multi-line value, commas.
inline const QByteArray RealProfile = "2,4\r\ncw 0,150\r\ncw 1,443\r\n"
                                      "0,0,Meta Property \r\n1,0,Search Value\r\n"
                                      "0,1,Author\r\n1,1,Smith\t\bJones, A.\r\n"
                                      "0,2,Keywords\r\n1,2,budget, 2004\r\n"
                                      "1,3,value without a name\r\n";
