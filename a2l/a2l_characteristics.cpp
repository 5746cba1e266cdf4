/*
 * Builds the axis and adjustable-object nodes from the text: each constructor hands its static
 * description to Block, then runs parseBlock, which does the reading. What is left here is the
 * work around it: CHARACTERISTIC steers its axes into a group as blocks arrive, and finished
 * children are sorted afterwards. The function link plays no part in parsing and stays null until
 * it is set.
 */
#include "a2l_characteristics.h"

namespace {

using B = A2lBlockEntry;
using Naming = BlockClass::Naming;
using Form = BlockClass::Form;
using Repeat = BlockClass::Repeat;
using A2lOccurs::Any;
using A2lOccurs::Once;

const A2lOccurrenceTable kCharacteristicTable{{"IF_DATA", Any},
                                              {"ANNOTATION", Any},
                                              {"AXIS_DESCR", Any},
                                              {"FUNCTION_LIST", Once},
                                              {"BIT_MASK", Once},
                                              {"BYTE_ORDER", Once},
                                              {"FORMAT", Once},
                                              {"EXTENDED_LIMITS", Once},
                                              {"NUMBER", Once},
                                              {"READ_ONLY", Once},
                                              {"MAX_REFRESH", Once},
                                              {"DISPLAY_IDENTIFIER", Once},
                                              {"ECU_ADDRESS_EXTENSION", Once},
                                              {"MATRIX_DIM", Once}};

} // namespace

QString FunctionLink::getFunctionName() const
{
    // Both the link and the linked node's name may be null, and either gives an empty string. The
    // bytes are taken as Latin-1, one character for each byte.
    return function_ && function_->name ? QString::fromLatin1(function_->name) : QString();
}

const BlockClass AXIS_DESCR::info = [] {
    BlockClass c{"AXIS_DESCR", "AXIS_DESCR", B::kAXIS_DESCR, Naming::FirstParameter, "axis_descr"};
    return c;
}();

AXIS_DESCR::AXIS_DESCR(Node* parent) : Block(parent, info)
{
    parseBlock();
}

const BlockClass AXIS_PTS::info = [] {
    BlockClass c{"AXIS_PTS", "AXIS_PTS", B::kAXIS_PTS, Naming::FirstParameter, "axis_pts"};
    return c;
}();

AXIS_PTS::AXIS_PTS(Node* parent) : Block(parent, info)
{
    parseBlock();
    sortChildren();
}

const BlockClass CHARACTERISTIC::info = [] {
    BlockClass c{"CHARACTERISTIC", "CHARACTERISTIC", B::kCHARACTERISTIC, Naming::FirstParameter, "characteristic"};
    c.occurrences = &kCharacteristicTable;
    c.form = Form::TableFirst;
    c.repeat = Repeat::DeclaredOnce;
    c.icon = ":/icones/CHAR.bmp";
    return c;
}();

CHARACTERISTIC::CHARACTERISTIC(Node* parent) : Block(parent, info)
{
    // The level below the children is sorted after a good end line only, the block's own level in
    // any case. Sorting inside each child is what orders the axes within their group.
    if (parseBlock()) {
        for (Node* child : children())
            child->sortChildren();
    }
    sortChildren();
}

void CHARACTERISTIC::addOptionalBlock(const A2lOptional<Node>& row)
{
    if (std::string_view(row.keyword) == "AXIS_DESCR")
        addToGroup(row);
    else
        Block::addOptionalBlock(row);
}

QMap<QString, QString> CHARACTERISTIC::optionalItemsParameterMap() const
{
    QMap<QString, QString> merged;
    // If one item gives a key the value 1 and a later item gives it 2, the second insert replaces
    // the first and 2 remains.
    for (const Item* item : optionalItems()) {
        // The named copy keeps begin and end on one map: parameterMap returns by value, so calling
        // it for each would give iterators of two different maps.
        const A2lParameterMap map = item->parameterMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            merged.insert(QString::fromLatin1(it.key().data(), int(it.key().size())),
                          QString::fromLatin1(it.value().data(), int(it.value().size())));
    }
    return merged;
}
