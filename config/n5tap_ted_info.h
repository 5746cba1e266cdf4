#pragma once
// The TED summary of one N5TAP channel. The RS485 record only keeps these objects in its run-time list and
// destroys them; the RS485 page fills them from the TED texts the logger reports and scales live values
// with them, and the MDF4 conversion names and scales recorded N5TAP channels with a summary of its own.
#include <QString>
#include <QtGlobal>

class N5Tap_TED_Info {
public:
    // Stores the text and derives every field but dti_voltage and last_value from it: each field is written
    // as its key, "=" and the value, ended by "$" (or the text's end); values are simplified (white space).
    // Missing or unreadable fields keep their defaults; scaling is valid for SENEQ 0 with SENSA and SENSB read.
    void set_ted_text(const QString& text);
    // raw × SENSB + SENSA when the scaling is valid, else raw; kept in last_value.
    double get_physical_value(qint16 raw);

    quint16 dti_voltage = 0;    // DTI bus voltage in mV, written by the channel table only
    QString ted_text;           // the TED text last given
    QString module_id;          // characters 1 to 10 of the text
    QString locat;              // LOCAT: the channel's location name
    QString physu;              // PHYSU: the physical unit
    int seneq = -1;             // SENEQ: the sensor equation number
    double sensa = 0.0;         // SENSA: offset
    double sensb = 1.0;         // SENSB: factor
    bool scaling_valid = false; // SENEQ 0 with readable SENSA and SENSB
    double last_value = 0.0;    // the last physical value computed
};
