#pragma once
#include <QString>
#include <QStringList>

// General text routines.
namespace zorv {

// Replace-all: occurrences of `find` from character position `start` (1-based), at most `count`
// of them, left to right without overlap; compare mode 0 is exact, any other ignores case.
QString FastReplace(const QString& text, const QString& find, const QString& replacement, int start = 1,
                    int count = 2147483647, int compareMode = 0);

// Line arrays: texts split at CR LF, indexed from 0.
QStringList JoinLinesRange(int first, int last, const QStringList& lines);
int LastEmptyLine(const QStringList& lines);
int NextEmptyLine(int index, const QStringList& lines);
int FindLine(int start, const QString& text, const QStringList& lines, int mode);
QString HeaderParameterValue(int index, const QString& key, const QStringList& lines);
int LastLineContaining(const QString& text, const QStringList& lines);
int FindWholeWord(const QString& text, const QString& word);
bool IsWordDelimiter(QChar c);
void MoveArrayRange(QStringList& source, QStringList& destination, int first, int last);

} // namespace zorv
