#pragma once
#include <QVector>

#include <cstdint>

// Plain records into which the live-data decoding turns sensor, GPS, modem and status records. The facade owns
// every one of them; pages read them only during the signal that carries them (see the decoder's class comment).

// One sample of one channel of the N5TAP module on an RS485 port.
class N5Tap_Msg_Class {
public:
    uint32_t timestamp = 0;
    uint8_t channel = 0;      // index within the record, 0 to 14
    QVector<uint16_t> values; // raw samples; the decoding puts exactly one in it
};

// One accelerometer / gyroscope / magnetometer sample: ten words as the record carries them. Word 0 is not a
// reading; words 1 to 9 are accelerometer x, y, z, gyroscope x, y, z, magnetometer x, y, z (signed).
class AGM_DataContainer {
public:
    uint32_t data[10];
};

// One GPS record.
class GPS_DataContainer {
public:
    uint32_t timestamp;
    uint8_t antenna_detected;
    uint8_t position_valid;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t day;
    uint8_t month;
    uint16_t year;
    uint16_t speed;   // hundredths of a km/h
    uint16_t course;  // tenths of a degree
    double latitude;  // degrees, negative south of the equator
    double longitude; // degrees, negative west of Greenwich
    int16_t altitude; // tenths of a metre
};

// One status record of the LTE modem. Both texts are always zero-terminated within their 50 bytes.
class LTE_DataContainer {
public:
    static constexpr int TextSize = 50;

    uint8_t status_flags = 0; // bit 1: IP interface up
    uint8_t power_state;      // 0: off
    uint8_t registration_status;
    uint8_t signal_quality;
    uint32_t band; // one bit per band
    char ip_interface_text[TextSize] = {};
    char status_text[TextSize] = {};
};

// The logger's system status; the facade holds exactly one and every status record overwrites it.
class SystemInfo_DataContainer {
public:
    enum StatusBit : uint32_t {
        Input1Active = 0x1,
        Input2Active = 0x2,
        Output1Active = 0x4,
        Output2Active = 0x8,
        DigitalOutputError = 0x80,
        AuxSupplyError = 0x100,
        AccelSelfTestPassed = 0x200,
        GyroSelfTestPassed = 0x400,
        Recording = 0x800,
        AuxSupplyOn = 0x1000,
    };

    uint8_t new_data = 0;
    uint16_t battery_voltage = 0;  // hundredths of a volt
    uint16_t ignition_voltage = 0; // hundredths of a volt
    uint32_t status_bits = 0;
    uint32_t status_extra = 0;
};
