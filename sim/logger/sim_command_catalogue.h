#pragma once
#include "sim_knobs.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The text commands the simulated logger understands, with the replies a logger gives.
// A command is "<name>(<args>)" with an optional line end; arguments are split at ",".
class SimCommandCatalogue {
public:
    struct Command {
        QString name;
        QStringList args;
        QByteArray raw_args; // the bytes between the brackets, as sent
    };

    // Splits a command text into name and arguments. A text without brackets is all name.
    static Command parse(const QByteArray& text);

    // The reply to a command; an empty array means the logger does not answer it.
    QByteArray reply(const Command& cmd, const SimKnobs& knobs);

    // What the logger was asked to do, for tests and for the log of the executable.
    QByteArray lte_config;
    QList<QByteArray> can_messages_sent; // the bytes between the brackets of each write_can_N_msg

    // The names of every command in the catalogue, for --help.
    static QStringList command_names();
};
