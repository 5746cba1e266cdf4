#pragma once
#include "sim_knobs.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

class SimConfigStore;
class SimSystemState;

// One text command as the program sends it: "<name>(<args>)" with an optional line end; the arguments are
// split at ",". `number` is the decimal number a row's "#" stood for (a channel or port), -1 for none.
struct SimCommand {
    QString name;
    QStringList args;
    QByteArray raw_args; // the bytes between the brackets, as sent
    int number = -1;

    // Splits a command text into name and arguments. A text without brackets is all name.
    static SimCommand parse(const QByteArray& text);
};

// What a family of commands remembers between commands, one object per type and simulated logger, made on
// first use. A family keeps its own state type in its own file, so no family edits a shared struct.
class SimCommandState {
public:
    template <typename T>
    T& of()
    {
        std::shared_ptr<void>& slot = states[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> states;
};

// Everything a handler may read or change. Handlers run in the simulated logger's thread.
struct SimCommandContext {
    const SimCommand& cmd;
    const SimKnobs& knobs;
    SimCommandState& state;
    SimConfigStore& config;
    SimSystemState& system;   // the logger's own settings and status, shared with its live-data service
    const QString& files_dir; // the folder the file service serves; empty: none
};

// A handler returns the reply text; an empty array means the logger does not answer.
using SimCommandHandler = QByteArray (*)(SimCommandContext& context);

// One row of the table: a command name and what answers it.
struct SimCommandRow {
    // The exact name, or a name with one "#" standing for a decimal number ("write_can_#_msg"); the number
    // reaches the handler as cmd.number.
    QString name;
    // How the command is written, for --help ("write_can_N_msg(ext29,rtr,id,len,hexdata)").
    QString usage;
    SimCommandHandler handler = nullptr;
};

// The text commands the simulated logger answers. Every family of commands lives in a file of its own,
// sim/logger/commands/sim_commands_<family>.cpp, that defines `void sim_commands_<family>(SimCommandTable&)`
// and adds its rows there; the build finds the files and calls every such function (nothing else to edit).
class SimCommandTable {
public:
    // Adds a row; a name given twice is a programming error and stops the program.
    void add(const QString& name, const QString& usage, SimCommandHandler handler);

    // The row that answers `name`, or null; *number gets the number of a "#" row (else -1).
    const SimCommandRow* find(const QString& name, int* number) const;

    // The usage of every row, in the order added.
    QStringList usages() const;

    // The table with every family's rows, built once.
    static const SimCommandTable& standard();

    // Replies the logger gives whatever the command.
    static QByteArray ok() { return QByteArrayLiteral("OK"); }
    static QByteArray unknownCommand() { return QByteArrayLiteral("ERROR=-1100"); }
    static QByteArray badArguments() { return QByteArrayLiteral("ERROR=-1103"); }

private:
    struct Pattern {
        QString prefix, suffix;
        int row;
    };
    std::vector<SimCommandRow> rows;
    QHash<QString, int> exact;
    std::vector<Pattern> patterns;
};
