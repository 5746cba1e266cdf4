#pragma once
// The matching and placing half of the LAB import: each (measurement, event) pair of a LAB file is looked
// up in an A2L module and the measurement placed into the DAQ list of that event with the same placement a
// tick in the selection table uses; the report counts what was placed and why the rest was not.
//
// An event of at most two characters that reads as a DAQ list position takes that list directly (the
// "experimental" assignment by number); any other event is compared with the short names, then the names, of
// the DAQ lists' raster events (trimmed, double quotes removed). Every measurement found has its selection
// flags set to exactly "recorded", placed or not. GUI thread only.
#include "lab_file_reader.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class StreamingClass_A2L_Module;

struct LabImportReport {
    quint64 placed = 0;
    quint64 notPlaced = 0;
    quint64 measurementNotFound = 0;
    quint64 eventNotFound = 0;
    quint64 missingBytes = 0; // bytes of the found measurements that did not fit
    bool assignedByNumber = false;
    QStringList eventsNotFound;       // "name - event"
    QStringList measurementsNotFound; // "name - event"

    // The text of the closing information box.
    QString text() const;
};

LabImportReport importLabPairs(StreamingClass_A2L_Module& module, const QList<LabPair>& pairs);
