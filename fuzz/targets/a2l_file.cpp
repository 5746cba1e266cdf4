// Whole A2L files from any bytes: the root reads the file as the parser front does, then the finished tree is
// walked and queried as the import walks it.
#include "a2l_blocks.h"
#include "a2l_lexer.h"
#include "fuzz_target.h"

#include <QStringList>

namespace {

void walk(const Node& node, int depth)
{
    for (const Item* item : node.optionalItems()) {
        const A2lParameterMap map = item->parameterMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            item->parameterByName(it.key());
    }
    const A2lParameterMap map = node.parameterMap();
    for (auto it = map.begin(); it != map.end(); ++it)
        node.getParameter(QString::fromStdString(it.key()));
    node.getItem(QStringLiteral("ecu_address"));
    node.getNode(QStringLiteral("MEASUREMENT"));
    if (depth < 64)
        for (const Node* child : node.children())
            walk(*child, depth + 1);
}

} // namespace

VKD_FUZZ_TARGET(a2l_file)
{
    vkdfuzz::quietMessages();
    auto* lexer = new A2lLexer(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    lexer->resetLine();
    A2LFILE root(nullptr, lexer, new QStringList, QStringLiteral("fuzz.a2l"));
    walk(root, 0);
    if (root.getProject())
        root.getProject()->getModules();
    return 0;
}
