#pragma once
#include "cmd_handler_class.h"
#include "cmd_response.h"
#include "logger_data_handler_class.h"

#include <QByteArray>
#include <QString>

namespace settings {

// Sends one text command of the settings page or a process dialog (Latin-1) over the facade's command channel
// and returns the reply, empty when none came in time. Without a facade the reply is the channel's own
// not-connected error, so callers judge every case the same way.
inline QByteArray sendCommand(Logger_Data_Handler_Class* facade, const QString& cmd, int timeout_ms)
{
    if (!facade || !facade->cmd_handler)
        return make_cmd_error_response(CMD_ERROR_LOGGER_NOT_CONNECTED);
    return facade->cmd_handler->send_cmd(cmd.toLatin1(), timeout_ms);
}

} // namespace settings
