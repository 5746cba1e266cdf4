#pragma once
// The EtherCAT master records (configuration record types 70 to 77) with their slaves and the slaves'
// TX-PDO signals. A master owns its slaves and a slave owns its signals; both are held by pointer in
// lists, so neither is copyable. Copies go through the record blob.
#include <QDataStream>
#include <QList>
#include <QString>
#include <QtGlobal>

class StreamingClass_EtherCAT_Signal {
public:
    QString name;          // "Signal Name"
    QString unit;          // "Unit"
    QString description;   // "Description"
    quint16 start_bit = 0; // bit offset in the slave's TX-PDO data
    quint16 bit_length = 0;
    quint8 data_type = 0; // CoE data type index of the PDO entry
    qint16 aux_word = 0;
    qint8 aux_byte = 0;
    double multiplier = 0.0;
    double offset = 0.0;
    double aux1 = 0.0;
    double aux2 = 0.0;
    quint8 mdf4_flag = 0; // bit 0: recorded into MDF4 exports

    // Run time only, never streamed.
    double calc_value = 0.0;
    quint64 raw_value = 0;
};

QDataStream& operator<<(QDataStream& out, const StreamingClass_EtherCAT_Signal& signal);
// Filling reader: keeps the run-time members.
QDataStream& operator>>(QDataStream& in, StreamingClass_EtherCAT_Signal& signal);
// Allocating reader: a new signal, run-time members 0; the caller owns it.
QDataStream& operator>>(QDataStream& in, StreamingClass_EtherCAT_Signal*& signal);

class StreamingClass_EtherCAT_Slave {
public:
    StreamingClass_EtherCAT_Slave() = default;
    ~StreamingClass_EtherCAT_Slave();
    StreamingClass_EtherCAT_Slave(const StreamingClass_EtherCAT_Slave&) = delete;
    StreamingClass_EtherCAT_Slave& operator=(const StreamingClass_EtherCAT_Slave&) = delete;

    // Deletes every signal and empties the list.
    void clear_signals();

    quint16 slave_nr = 0;
    QString name;
    qint32 vendor_id = 0;
    qint32 product_id = 0;
    qint32 revision = 0;
    QList<StreamingClass_EtherCAT_Signal*> signal_list; // in PDO order; owned
};

// Slave number, name, vendor, product and revision; the signal lists are not compared.
bool operator==(const StreamingClass_EtherCAT_Slave& a, const StreamingClass_EtherCAT_Slave& b);
bool operator!=(const StreamingClass_EtherCAT_Slave& a, const StreamingClass_EtherCAT_Slave& b);

QDataStream& operator<<(QDataStream& out, const StreamingClass_EtherCAT_Slave& slave);
// Filling reader: the signals held before are destroyed and replaced by those read.
QDataStream& operator>>(QDataStream& in, StreamingClass_EtherCAT_Slave& slave);
// Allocating reader: a new slave owned by the caller.
QDataStream& operator>>(QDataStream& in, StreamingClass_EtherCAT_Slave*& slave);

class StreamingClass_Cfg_EtherCAT {
public:
    StreamingClass_Cfg_EtherCAT() = default;
    ~StreamingClass_Cfg_EtherCAT();
    StreamingClass_Cfg_EtherCAT(const StreamingClass_Cfg_EtherCAT&) = delete;
    StreamingClass_Cfg_EtherCAT& operator=(const StreamingClass_Cfg_EtherCAT&) = delete;

    // Deletes every slave with its signals and empties the list.
    void clear_slaves();

    quint8 enabled = 0;
    quint16 sample_rate = 100;                        // Hz
    QList<StreamingClass_EtherCAT_Slave*> slave_list; // in the order found; owned
};

QDataStream& operator<<(QDataStream& out, const StreamingClass_Cfg_EtherCAT& ethercat);
// The slaves held before are destroyed and replaced by those read.
QDataStream& operator>>(QDataStream& in, StreamingClass_Cfg_EtherCAT& ethercat);
