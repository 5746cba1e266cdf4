/*
 * Creates the root of the tree, an A2LFILE without parent.
 */
#include "a2l_root.h"

#include "a2l_blocks.h"

Node* createA2lRoot(A2lLexer* lexer, QStringList* errorList, const QString& fileName)
{
    return new A2LFILE(nullptr, lexer, errorList, fileName);
}
