/*
 * Answers one command text: a replacement reply for the parsed name wins over the forced error
 * code, which wins over the table.
 */
#include "sim_command_catalogue.h"

QByteArray SimCommandCatalogue::reply(const QByteArray& text, const SimKnobs& knobs)
{
    SimCommand cmd = SimCommand::parse(text);
    const auto over = knobs.reply_overrides.constFind(cmd.name);
    if (over != knobs.reply_overrides.constEnd())
        return *over;
    if (knobs.error_code != 0)
        return QByteArrayLiteral("ERROR=") + QByteArray::number(knobs.error_code);
    // Also sets cmd.number, which the handler reads through the context.
    const SimCommandRow* row = SimCommandTable::standard().find(cmd.name, &cmd.number);
    if (!row)
        return SimCommandTable::unknownCommand();
    SimCommandContext context{cmd, knobs, family_state, config, system, files_dir};
    return row->handler(context);
}
