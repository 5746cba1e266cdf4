#pragma once
#include "sim_command_table.h"
#include "sim_knobs.h"

#include "sim_system_state.h"

#include <QByteArray>
#include <memory>

class SimConfigStore;

// The text-command service of one simulated logger: the knobs' replacements and error replies first, then
// the command table's rows, with the state the families keep between commands. Lives in the logger's thread.
class SimCommandCatalogue {
public:
    // `system` null: the catalogue keeps settings of its own. `files_dir`: the folder the file service
    // serves, whose files are the logger's log files; empty: none.
    explicit SimCommandCatalogue(SimConfigStore& config, SimSystemState* system = nullptr,
                                 const QString& files_dir = QString())
        : config(config), own_system(system ? nullptr : new SimSystemState), system(system ? *system : *own_system),
          files_dir(files_dir)
    {
    }

    // The reply to a command text; an empty array means the logger does not answer it.
    QByteArray reply(const QByteArray& text, const SimKnobs& knobs);

    // What the command families remember (for the family's own tests, in the logger's thread).
    SimCommandState& state() { return family_state; }

private:
    SimConfigStore& config;
    std::unique_ptr<SimSystemState> own_system;
    SimSystemState& system;
    QString files_dir;
    SimCommandState family_state;
};
