#include "block.h"

#include "a2l_lexer.h"
#include "latin1_key.h"

using namespace A2lToken;

Block::Block(Node* parent, const BlockClass& cls) : Block(parent, parent->lexer, cls) {}

Block::Block(Node* parent, A2lLexer* lexer, const BlockClass& cls)
    : Node(parent, lexer, parent ? parent->errorList : nullptr, cls.className), cls_(&cls),
      syntax_(&lexer->grammar().block(cls.entry))
{
    icon = "";
    line = lexer->getLine();
    source = lexer->sourceLabel();
}

bool Block::parseBlock()
{
    parseFixPar();
    setName();
    return checkEnd(parseOptionalKeywords());
}

void Block::parseFixPar()
{
    parameters_.read(*this, *syntax_, cls_->rule, [this](const QString& message) { showError(message); });
}

void Block::setName()
{
    name = cls_->naming == BlockClass::Naming::FirstParameter && parameters_.count() > 0 ? parameters_.at(0)
                                                                                         : cls_->literal;
}

QString Block::keywordRefused(std::string_view keyword, bool isBlock) const
{
    // The other wording is for one-line keywords only: a block keyword again keeps the usual one.
    const bool declaredOnce = !isBlock && cls_->repeat == BlockClass::Repeat::DeclaredOnce;
    return QLatin1String(" Keyword : ") + latin1Text(keyword)
           + QLatin1String(declaredOnce ? " can only be declared once" : " can only be once declared");
}

int Block::droppedTokens(std::string_view keyword) const
{
    for (const DroppedKeyword* d = cls_->dropped; d && d->keyword; ++d)
        if (keyword == d->keyword)
            return d->tokens;
    return -1;
}

TokenKind Block::parseOptionalKeywords()
{
    return parseOptionalKeywords(cls_->occurrences ? *cls_->occurrences : syntax_->occurrences);
}

TokenKind Block::parseOptionalKeywords(const A2lOccurrenceTable& table)
{
    return optionalKeywordLoop(table, 0);
}

TokenKind Block::parseOptionalKeywordsFrom(TokenKind first)
{
    return optionalKeywordLoop(cls_->occurrences ? *cls_->occurrences : syntax_->occurrences, first);
}

TokenKind Block::optionalKeywordLoop(const A2lOccurrenceTable& table, TokenKind first)
{
    A2lOccurrences occurrences(table);
    TokenKind t = first ? first : nextToken();
    if (occurrences.isEmpty())
        return t;
    for (;;) {
        if (t == Identifier && cls_->flagWords) {
            const char* flag = flagOf(lexer->lexeme());
            if (!flag) {
                // The two pieces join without a blank.
                showError(QLatin1String("Failed to parse unknown Identifier : ") + latin1Text(lexer->lexeme())
                          + QLatin1String("tried to parse it as optional parameter.."));
                return Identifier;
            }
            addFlag(flag);
            t = nextToken();
            continue;
        }
        if (t != BlockBegin && t != Keyword)
            return t;
        const bool isBlock = t == BlockBegin;
        if (isBlock) {
            t = nextToken();
            if (t != Keyword) {
                if (cls_->skipsForeignBlocks && t != Eof && skipTo(lexer->lexeme())) {
                    t = nextToken();
                    continue;
                }
                if (cls_->foreignBlockPrefix) {
                    showError(QLatin1String(cls_->foreignBlockPrefix) + latin1Text(lexer->lexeme()));
                    return t;
                }
                showError(QLatin1String("expected token : BlockBegin or Keyword\nfind token : ")
                          + QLatin1String(A2lToken::name(cls_->skipsForeignBlocks ? Eof : t)));
                return cls_->skipsForeignBlocks ? Eof : t;
            }
        }
        const int id = lexer->wordId();
        const A2lOptional<Node>* blockRow = nullptr;
        const A2lOptional<Item>* itemRow = nullptr;
        auto findFactory = [&] {
            if (isBlock)
                blockRow = syntax_->optionalBlockFactories.rowOf(id);
            else
                itemRow = syntax_->optionalItemFactories.rowOf(id);
            return (blockRow && blockRow->factory) || (itemRow && itemRow->factory);
        };
        auto unknown = [&] {
            showError(QLatin1String("unknown Keyword : ") + latin1Text(lexer->lexeme()));
            return Keyword;
        };
        // The first check of a block keyword, where a class words its refusal in its own way.
        auto unknownBlock = [&] {
            if (!isBlock || !cls_->unknownBlockPrefix)
                return unknown();
            showError(QLatin1String(cls_->unknownBlockPrefix) + latin1Text(lexer->lexeme())
                      + QLatin1String(cls_->unknownBlockSuffix));
            return Keyword;
        };
        if (cls_->form == BlockClass::Form::FactoryFirst) {
            if (!findFactory())
                return unknownBlock();
            if (occurrences.take(id) != A2lOccurrences::Allowed) {
                showError(keywordRefused(lexer->lexeme(), isBlock));
                return Keyword;
            }
        } else {
            const A2lOccurrences::Answer answer = occurrences.take(id);
            if (answer == A2lOccurrences::Absent) {
                const int drop = isBlock ? -1 : droppedTokens(lexer->lexeme());
                if (drop < 0)
                    return unknownBlock();
                for (int i = 0; i < drop; ++i)
                    nextToken();
                t = nextToken();
                continue;
            }
            if (answer == A2lOccurrences::Used) {
                showError(keywordRefused(lexer->lexeme(), isBlock));
                return Keyword;
            }
            if (!findFactory())
                return unknown();
        }
        if (blockRow)
            addOptionalBlock(*blockRow);
        else
            addOptionalItem(itemRow->factory->createInstance(this));
        t = nextToken();
    }
}

const char* Block::flagOf(std::string_view word) const
{
    for (const char* const* flag = cls_->flagWords; flag && *flag; ++flag)
        if (word == *flag)
            return *flag;
    return nullptr;
}

void Block::addFlag(const char*) {}

bool Block::checkEnd(TokenKind t)
{
    if (t == BlockEnd) {
        const TokenKind u = nextToken();
        if (u == Keyword && lexer->lexeme() == cls_->keyword)
            return true;
        QString message = QLatin1String("expected token : BlockEnd ") + QLatin1String(cls_->keyword)
                          + QLatin1String("\nfind token : ") + QLatin1String(A2lToken::name(u));
        if (cls_->endReportNamesLexeme)
            message += QLatin1Char(' ') + latin1Text(lexer->lexeme());
        showError(message);
        return false;
    }
    showError(QLatin1String("expected end ") + QLatin1String(cls_->keyword) + QLatin1String("\nfind : ")
              + QLatin1String(A2lToken::name(t)) + QLatin1Char(' ') + latin1Text(lexer->lexeme()));
    return false;
}

bool Block::skipTo(std::string_view name)
{
    // name may be the lexer's current lexeme, which the next token replaces.
    const std::string wanted(name);
    const A2lLexer::QuietScope quiet(lexer);
    for (;;) {
        const TokenKind t = nextToken();
        if (t == Eof)
            return false;
        if (t == BlockEnd) {
            const TokenKind u = nextToken();
            if (u == Eof)
                return false;
            if (lexer->lexeme() == wanted)
                return true;
        }
    }
}

void Block::addOptionalBlock(const A2lOptional<Node>& row)
{
    addChildNode(row.factory->createInstance(this));
}

void Block::addToGroup(const A2lOptional<Node>& row)
{
    Node* group = findChild(row.keyword, false);
    if (!group) {
        group = new Node(this, lexer, errorList);
        group->name = row.keyword;
        addChildNode(group);
    }
    group->addChildNode(row.factory->createInstance(group));
}

const char* Block::parameterByName(std::string_view name) const
{
    return parameters_.byName(name);
}

A2lParameterMap Block::parameterMap() const
{
    return cls_->mapsParameters ? parameters_.map() : A2lParameterMap();
}

const char* Block::parameterValue(std::string_view name) const
{
    return cls_->mapsParameters ? parameterByName(name) : nullptr;
}

std::string Block::iconPath() const
{
    return cls_->icon ? std::string(cls_->icon) : std::string();
}
