#pragma once
#include "can_msg_class.h"
#include "eth_frame_class.h"
#include "live_data_containers.h"
#include "live_pool.h"
#include "tunnelingmsg.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QQueue>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// Turns live-data frames (0xAA 0x55, 16-bit length L, record of L bytes: type at 4, interface at 5, subtype at
// 6, count at 7) into message objects per interface and channel, and hands them out in one batch per call of
// hand_over(). Records that fail their range or length checks are ignored; nothing outside a frame is read.
//
// Threads: GUI thread only (the facade calls decode_frames under its data mutex and hand_over afterwards).
//
// Ownership of what the signals carry:
// - CAN, N5TAP, AGM, GPS and LTE objects stay with the decoder; receivers read them during the signal only
//   (a receiver that needs one later copies it). They are reused by later batches.
// - Ethernet frames and tunnelled messages pass to the receiver of their signal, which deletes them; without a
//   receiver the decoder deletes them itself.
// - The blocks of sigEthHSFZNfo / sigEthMirroringNfo pass to the receiver, which frees them with free().
// - The record pointer of signal_ethercat_data_prot is valid during the call only.
// - `system_infos` stays with the decoder; pages read it after signal_system_infos_received.
// hand_over() takes each list out of the accumulators before it emits it, so a receiver that causes another
// decoding or hand-over never sees, or frees, a list twice.
class LiveDataDecoder : public QObject {
    Q_OBJECT
public:
    static constexpr int CanChannels = 12;
    static constexpr int Rs485Ports = 10;
    static constexpr int N5TapChannels = 16;
    static constexpr int MaxEthRecordLength = 1850;

    explicit LiveDataDecoder(QObject* parent = nullptr);
    ~LiveDataDecoder() override;

    // Decodes every frame, oldest first, then deletes them and empties the list.
    void decode_frames(QList<QByteArray*>& frames);
    // Decodes one whole frame of `size` bytes; reads nothing outside them.
    void decode_frame(uint8_t* frame, int size);
    // Emits what the decodings since the last hand-over collected, in the fixed order of the pages.
    void hand_over();
    // Forgets what the decodings since the last hand-over collected, without emitting it.
    void discard();

    SystemInfo_DataContainer system_infos;

signals:
    void signal_can_msg_list(int channel, QList<CAN_Msg_Class*> list);
    void signal_ccp_xcp_infos(int channel, uchar state, uchar last_error);
    void signal_ethernet_frame_list(int port, QList<ETH_Frame_Class*> list);
    void sigEthTunnelingMsgList(int port, QList<TunnelingMsg*> list);
    void signal_n5tap_msg_list(int port, QList<N5Tap_Msg_Class*> list);
    void signal_n5tap_TED_infos(int port, int channel, QString text);
    void signal_rs485_infos(int port, uchar status, uint16_t value);
    void signal_n5tap_infos(int port, int channel, uint16_t status);
    void signal_gps_data_list(QList<GPS_DataContainer*> list);
    void signal_agm_data_list(QList<AGM_DataContainer*> list);
    void signal_lte_data_list(QList<LTE_DataContainer*> list);
    void signal_system_infos_received();
    void signal_ethercat_infos(int index, uchar a, ushort b, ushort c, uchar d);
    void signal_ethercat_data_prot(int index, unsigned char* data, int size);
    void sigEthXcpNfos(uint8_t port, int8_t a, int8_t b, int8_t c, int8_t d);
    void sigEthHSFZNfo(uchar port, quint8* block, uint size);
    void sigEthMirroringNfo(uchar port, quint8* block, uint size);
    // Transparent RS485 data for the port's transparent-mode controller, delivered during the decoding.
    void signal_transparent_data(int port, QByteArray data);

private:
    void decode_can(const uint8_t* f, uint32_t L);
    void decode_n5tap_samples(const uint8_t* f, uint32_t L);
    void decode_gps(const uint8_t* f);
    void decode_ethernet(const uint8_t* f, uint32_t L);
    void decode_tunneled(const uint8_t* f, uint32_t L);
    void decode_eth_status(const uint8_t* f, uint32_t L);
    void decode_transparent(const uint8_t* f, uint32_t L);
    void decode_lte(const uint8_t* f);

    std::array<LivePool<CAN_Msg_Class>, CanChannels> can_msg_lists;
    std::vector<std::unique_ptr<ETH_Frame_Class>> eth_frame_list;
    std::vector<std::unique_ptr<TunnelingMsg>> tunneling_msg_list;
    uint8_t ccp_xcp_infos[CanChannels][2] = {};
    uint8_t ccp_xcp_infos_new[CanChannels] = {};
    LivePool<GPS_DataContainer> gps_data_list;
    LivePool<AGM_DataContainer> agm_data_list;
    LivePool<LTE_DataContainer> lte_data_list;
    std::array<LivePool<N5Tap_Msg_Class>, Rs485Ports> n5tap_msg_lists;
    std::array<QQueue<QPair<int, QString>>, Rs485Ports> ted_info_queues;
    struct Rs485Info {
        uint16_t value = 0;
        uint8_t status = 0;
    };
    Rs485Info rs485_infos[Rs485Ports];
    uint16_t n5tap_infos[Rs485Ports][N5TapChannels] = {};
    uint8_t n5tap_infos_new[Rs485Ports][N5TapChannels] = {};
    uint8_t rs485_infos_new[Rs485Ports] = {};
};
