// The ten transparent-mode controllers of the RS485 ports: the facade makes them, lends them its command
// channel and hands each the transparent RS485 data of its port as the live data are decoded.
#include "logger_data_handler_class.h"

#include "cmd_handler_class.h"
#include "cmd_response.h"
#include "live_data_decoder.h"
#include "n5taptransparent.h"

namespace {

class FacadeCommandLink : public N5TapCommandLink {
public:
    explicit FacadeCommandLink(Logger_Data_Handler_Class* facade) : facade(facade) {}
    QByteArray sendCommand(const QByteArray& command) override
    {
        return facade->cmd_handler->send_cmd(command, facade->get_timeouts().text_cmd_ms);
    }
    QString errorText(const QByteArray& reply) const override { return get_cmd_response_error_text(reply); }

private:
    Logger_Data_Handler_Class* facade;
};

} // namespace

void Logger_Data_Handler_Class::init_n5tap()
{
    n5tap_link = std::make_unique<FacadeCommandLink>(this);
    for (int port = 0; port < 10; ++port)
        n5tap_transparent[port] = new N5TAPTransparent(nullptr, n5tap_link.get(), port);
    connect(live_decoder, &LiveDataDecoder::signal_transparent_data, this, [this](int port, const QByteArray& data) {
        if (port >= 0 && port < 10)
            n5tap_transparent[port]->dataArrived(data);
    });
}

void Logger_Data_Handler_Class::release_n5tap()
{
    for (N5TAPTransparent*& c : n5tap_transparent) {
        delete c;
        c = nullptr;
    }
}
