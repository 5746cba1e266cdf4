#pragma once
#include <QString>
#include <QStringList>

class A2lLexer;
class Node;

// Builds the root of one parsed file on a lexer that stands at the start of the file. The root takes over the
// lexer and the error list (it deletes them) and reads the whole file in its constructor.
Node* createA2lRoot(A2lLexer* lexer, QStringList* errorList, const QString& fileName);
