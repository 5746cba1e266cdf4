#pragma once
#include "sim_command_table.h"
#include "sim_knobs.h"

#include <QByteArray>

class SimConfigStore;

// The text-command service of one simulated logger: the knobs' replacements and error replies first, then
// the command table's rows, with the state the families keep between commands. Lives in the logger's thread.
class SimCommandCatalogue {
public:
    explicit SimCommandCatalogue(SimConfigStore& config, const QString& files_dir = QString())
        : config(config), files_dir(files_dir)
    {
    }

    // The reply to a command text; an empty array means the logger does not answer it.
    QByteArray reply(const QByteArray& text, const SimKnobs& knobs);

    // What the command families remember (for the family's own tests, in the logger's thread).
    SimCommandState& state() { return family_state; }

private:
    SimConfigStore& config;
    QString files_dir;
    SimCommandState family_state;
};
