#pragma once
// WidgetConverterMdf4: converts one raw log file into one MDF4 file inside the program. The conversion is a
// WorkerConvertMDF4 in a thread of its own; its lines, statistics and progress reach this page through queued
// connections.
//
// Cancelling: the worker releases itself in its own thread once it has finished, which may be before the
// widget hears of it. So the widget never reaches the worker after start: it holds its own share of the
// worker's abort flag (an atomic the two threads share) and the connections it may cut.
#include "widgetconverterbase.h"

#include <QMetaObject>

#include <atomic>
#include <memory>

class QThread;

class WidgetConverterMdf4 : public WidgetConverterBase {
    Q_OBJECT
public:
    static constexpr int kStopWaitMs = 3000;

    WidgetConverterMdf4(QWidget* parent, const QString& inputFile, const QString& outputFile, const QString& tmpDir,
                        ConversionGlobal::OutputFormat outputFormat = ConversionGlobal::MDF4);
    ~WidgetConverterMdf4() override;

    void start() override;
    void abort() override;
    bool isFinished() override;
    void poll() override;
    void stopWarnMessages() override;
    void stopNfoMessages() override;
    quint8 result() override;

    // The conversion thread, for tests that wait for its end; null before start.
    QThread* thread() const { return workerThread; }
    // How long destruction waits for a cancelled conversion (tests shorten it).
    void setStopWaitMs(int ms) { stopWaitMs = ms; }

private:
    void onWorkerFinished();

    QThread* workerThread = nullptr;
    std::shared_ptr<std::atomic<bool>> abortFlag;
    QMetaObject::Connection warningConnection;
    QMetaObject::Connection statusConnection;
    quint8 conversionResult = NotStarted;
    int stopWaitMs = kStopWaitMs;
};
