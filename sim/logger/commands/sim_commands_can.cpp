// The CAN channels. The frames the program asks the logger to send (write_can_N_msg) are answered in the AIM
// family (sim_commands_aim.cpp), because the simulated AIM modules on the buses take their commands from them.
#include "sim_command_table.h"

void sim_commands_can(SimCommandTable&) {}
