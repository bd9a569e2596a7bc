#pragma once

#include <QString>
#include <QTest>

#include <initializer_list>

// A one-column table of words, each row named after its word: for tests that branch on how
// something is done ("escape", "clic", ...), where a second name would only repeat the word.
inline void casos(const char *columna, std::initializer_list<const char *> palabras)
{
    QTest::addColumn<QString>(columna);
    for (const char *palabra : palabras)
        QTest::newRow(palabra) << QString::fromUtf8(palabra);
}
