#pragma once
// Everything the logger needs to measure one CCP or XCP slave: the transport and DAQ configuration, an
// enable flag, the A2L file name, the chosen measurements with the computation methods and tables they
// use, the HSFZ activation state and option flags. Held by value in every CAN channel record and in the
// Ethernet record.
//
// The module owns every record in its four lists and, through a2l_cfg, every DAQ list, ODT, element and
// raster event. Replacing a list deletes the old records. A copy goes through the blob, so copies never
// share records and start with the live state of their measurements cleared.
// One thread at a time: the A2L import fills its own module and hands it over when it has finished.
#include "streamingclass_a2l_cfg.h"
#include "streamingclass_a2l_compu.h"
#include "streamingclass_a2l_measurement.h"

#include <QDataStream>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

class RawMessageBaseClass;

class StreamingClass_A2L_Module {
public:
    static constexpr qint32 kFormatVersion = 3;
    static constexpr qint32 kConfigBlobVersion = 1;
    static constexpr quint32 kOptionInitSkipChecks = 0x01;

    StreamingClass_A2L_Module();
    // Empty module, then the file name and the four lists, which it owns from then on.
    StreamingClass_A2L_Module(const QString& fileName, const QList<StreamingClass_A2L_MEASUREMENT*>& measurementList,
                              const QList<StreamingClass_A2L_COMPU_METHOD*>& methodList,
                              const QList<StreamingClass_A2L_COMPU_TAB*>& tabList,
                              const QList<StreamingClass_A2L_COMPU_VTAB*>& vtabList);
    StreamingClass_A2L_Module(const StreamingClass_A2L_Module& other);
    StreamingClass_A2L_Module& operator=(const StreamingClass_A2L_Module& other);
    ~StreamingClass_A2L_Module();

    // Deletes the four lists' records, null file name, enabled and transport 0, configuration defaults
    // (protocol version text kept), HSFZ activation and option flags 0.
    void clear();
    // enabled 0, then clear(): the module as after construction.
    void reset();

    StreamingClass_A2L_CFG& get_a2l_cfg() { return a2l_cfg; }
    const StreamingClass_A2L_CFG& get_a2l_cfg() const { return a2l_cfg; }
    quint8 get_enabled() const { return enabled; }
    void set_enabled(quint8 e) { enabled = e; }
    quint8 get_hsfz_activation() const { return hsfz_activation; }
    void set_hsfz_activation(quint8 state) { hsfz_activation = state; }
    quint32 get_option_flags() const { return option_flags; }
    void set_option_flags(quint32 flags) { option_flags = flags; }

    // Delete the current records, then own the given ones (which must not already be owned here).
    void set_measurements(const QList<StreamingClass_A2L_MEASUREMENT*>& list);
    void set_compu_methods(const QList<StreamingClass_A2L_COMPU_METHOD*>& list);
    void set_compu_tabs(const QList<StreamingClass_A2L_COMPU_TAB*>& list);
    void set_compu_vtabs(const QList<StreamingClass_A2L_COMPU_VTAB*>& list);

    // Lookups by name (case-sensitive), first match in list order, or null.
    StreamingClass_A2L_COMPU_METHOD* get_compu_method(const StreamingClass_A2L_MEASUREMENT& measurement) const;
    StreamingClass_A2L_COMPU_TAB* get_compu_tab(const QString& name) const;
    StreamingClass_A2L_COMPU_VTAB* get_compu_vtab(const QString& name) const;

    // Removes and deletes every measurement wider than maxBytes; returns how many.
    int remove_measurements_larger_than(int maxBytes);

    // False when two measurements with dotted names share ECU address and extension with different data
    // types. One warning line per address where that happens; faulty (when given) receives the first (in list
    // order) of such measurements at the address whose first one comes first. n log n in the measurements;
    // returns early, with what it found so far, once interrupted (when given) answers true.
    bool is_ECU_ADDRESS_parameters_valid(StreamingClass_A2L_MEASUREMENT** faulty = nullptr,
                                         const std::function<bool()>& interrupted = {}) const;
    // False at the first measurement whose computation method or table is missing (given to `missing`).
    bool has_all_compu_references(StreamingClass_A2L_MEASUREMENT** missing = nullptr) const;
    // Deletes measurements whose computation method or table is missing; returns how many.
    int purge_measurements_with_missing_computation_methods();
    // Keeps only measurements some DAQ list holds and the methods and tables they use; a module without
    // transport or without DAQ lists is cleared.
    void remove_unassigned_measurements();

    // Live decoding of CCP/XCP DTOs (defined in streamingclass_a2l_module_live.cpp): gathers the bytes of every
    // measurement selected by the mask (shares a bit with its selection flags) from the messages (on a CAN
    // transport only CAN frames on a DAQ list's identifier count for that list), converts
    // each one that is complete and returns them, each name once, in completion order. Writes only the
    // measurements' live state, the DAQ lists' overload state and byte 0 of a DTO that carries an XCP
    // overload indication. GUI thread only.
    QList<StreamingClass_A2L_MEASUREMENT*> extract_live_values(const QList<RawMessageBaseClass*>& messages,
                                                               quint8 selectionMask);

    // Quick form: HSFZ activation, measurement count, names and addresses. Full form: the blobs byte by byte.
    static bool is_changed(const StreamingClass_A2L_Module& a, const StreamingClass_A2L_Module& b, bool fullCompare);

    StreamingClass_A2L_CFG a2l_cfg;
    quint8 enabled = 0;
    QString a2l_file_name;
    QList<StreamingClass_A2L_MEASUREMENT*> measurements;   // owned, import order
    QList<StreamingClass_A2L_COMPU_METHOD*> compu_methods; // owned
    QList<StreamingClass_A2L_COMPU_TAB*> compu_tabs;       // owned
    QList<StreamingClass_A2L_COMPU_VTAB*> compu_vtabs;     // owned
    quint8 hsfz_activation = 0;                            // 0 not active, 1 active, 2 waiting for activation
    quint32 option_flags = 0;                              // kOptionInitSkipChecks
};

// File name, HSFZ activation, option flags, list sizes, enabled, a2l_cfg, measurements pairwise.
// Methods and tables count only by number; transport takes no part.
bool operator==(const StreamingClass_A2L_Module& a, const StreamingClass_A2L_Module& b);
bool operator!=(const StreamingClass_A2L_Module& a, const StreamingClass_A2L_Module& b);

// True when the two configuration records' blobs differ in length or any byte.
bool a2l_cfg_bytes_differ(const StreamingClass_A2L_CFG& a, const StreamingClass_A2L_CFG& b);

QDataStream& operator<<(QDataStream& out, const StreamingClass_A2L_Module& m);
QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_Module& m);
