#pragma once

#include <QString>

// The program's version, written once in project(VERSION). Every application that links a layer
// of the program (the program, its tests, the benchmarks) also has it as
// QCoreApplication::applicationVersion() from the moment it starts.
QString version_tikora();
