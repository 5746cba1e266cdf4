#include "workerconvertmdf4.h"

#include "interface_metadata_debuginfos.h"
#include "mdf4_channelgroup.h"
#include "mdf4_filewriter.h"
#include "terminalstruct.h"

#include <QDebug>
#include <QSysInfo>

WorkerConvertMDF4::WorkerConvertMDF4(QObject* parent, const QString& inputFile, const QString& outputFile,
                                     const QString& tmpDir)
    : QObject(parent), inputFile(inputFile), outputFile(outputFile), tmpDir(tmpDir)
{
}

WorkerConvertMDF4::~WorkerConvertMDF4()
{
    qDebug() << "destroying... ~WorkerConvertMDF4()";
}

void WorkerConvertMDF4::reportStatus(const std::string& text)
{
    emit sig_status(QString::fromStdString(text));
}

void WorkerConvertMDF4::reportWarning(const std::string& text)
{
    emit sig_warning(QString::fromStdString(text));
}

void WorkerConvertMDF4::reportError(const std::string& text)
{
    emit sig_error(QString::fromStdString(text));
}

void WorkerConvertMDF4::reportProgress(int parsePercentage, int writePercentage)
{
    emit sig_progress((parsePercentage + writePercentage) / 2);
}

void WorkerConvertMDF4::requestCancelProcess()
{
    abortFlag = true;
}

QString WorkerConvertMDF4::a2lFileList(const TerminalStruct& configuration)
{
    QString list;
    for (size_t i = 0; i < configuration.cfg_can.size(); ++i) {
        const QString& file = configuration.cfg_can[i].a2l_module.a2l_file_name;
        if (file.size() > 3)
            list += QStringLiteral("[CAN%1 | ").arg(i) + file + QStringLiteral("] ");
    }
    const QString& eth = configuration.cfg_ethernet.get_a2l_module().a2l_file_name;
    if (eth.size() > 3)
        list += QStringLiteral("[ETH%1 | ").arg(0) + eth + QStringLiteral("] ");
    return list;
}

namespace {

// An environment variable as UTF-8 text up to its first zero byte; empty when unset.
QString environmentText(const char* name)
{
    const QByteArray value = qgetenv(name);
    return QString::fromUtf8(value.constData());
}

} // namespace

bool WorkerConvertMDF4::writeMDF4File(MDF4_Conversion_Context* context, const QString& projectName,
                                      const std::vector<std::unique_ptr<MDF4_ChannelGroup>>& groups,
                                      const Interface_MetaDataAndDebugInfos& metadata,
                                      const std::atomic<bool>& abort, const TerminalStruct& configuration)
{
    MDF4_FileWriter writer(context);
    writer.file = std::make_unique<MDF4File>();
    const QString a2lList = a2lFileList(configuration);

    writer.author = environmentText("USER");
    if (writer.author.isEmpty())
        writer.author = environmentText("USERNAME");
    writer.department = QSysInfo::machineHostName();
    writer.project = projectName;
    writer.subject = QStringLiteral("---");
    writer.hdText = a2lList.size() > 1 ? a2lList : QStringLiteral("no loaded a2l files");
    writer.toolId = QStringLiteral("Talvo-VKD");
    writer.toolVendor = QStringLiteral("Talvomatik");
    writer.toolVersion = QStringLiteral("%1.%2").arg(kVersionMajor).arg(kVersionMinor);
    if (metadata.hasStartTime())
        writer.startTimeUs = metadata.startTimeUs();

    return writer.writeChannelGroupsToMDF4(outputFile, groups, abort);
}
