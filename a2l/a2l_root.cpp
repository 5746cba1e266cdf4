#include "a2l_root.h"

#include "a2l_lexer.h"
#include "node.h"

#include <memory>

namespace {

// Stands in for the root keyword class (A2LFILE) until it lands: it owns the lexer and the error list as the
// root does and reads every token of the file, but builds no tree below itself.
class TokenDrainRoot final : public Node {
public:
    TokenDrainRoot(A2lLexer* lexer, QStringList* errorList, const QString& fileName)
        : Node(nullptr, lexer, errorList, "A2LFILE"), ownedLexer_(lexer), ownedErrors_(errorList),
          fileName_(fileName)
    {
        while (nextToken() != A2lToken::Eof || !lexer->atEnd()) {
        }
    }
    QString fileName() const override { return fileName_; }

private:
    std::unique_ptr<A2lLexer> ownedLexer_;
    std::unique_ptr<QStringList> ownedErrors_;
    QString fileName_;
};

} // namespace

Node* createA2lRoot(A2lLexer* lexer, QStringList* errorList, const QString& fileName)
{
    return new TokenDrainRoot(lexer, errorList, fileName);
}
