#pragma once
// The TED summary of one N5TAP channel. The RS485 record only keeps these objects in its run-time list and
// destroys them; the RS485 page fills them from the TED texts the logger reports and scales live values
// with them. The parse of a TED text belongs to the RS485 views and is added there.
#include <QString>
#include <QtGlobal>

class N5Tap_TED_Info {
public:
    quint16 dti_voltage = 0;     // DTI bus voltage in mV, written by the channel table only
    QString ted_text;            // the TED text last given
    QString module_id;           // characters 1 to 10 of the text
    QString locat;               // LOCAT: the channel's location name
    QString physu;               // PHYSU: the physical unit
    int seneq = -1;              // SENEQ: the sensor equation number
    double sensa = 0.0;          // SENSA: offset
    double sensb = 1.0;          // SENSB: factor
    bool scaling_valid = false;  // SENEQ 0 with readable SENSA and SENSB
    double last_value = 0.0;     // the last physical value computed
};
