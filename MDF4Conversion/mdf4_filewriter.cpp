#include "mdf4_filewriter.h"

#include "mdf4.h"
#include "mdf4_channelblocks.h"
#include "mdf4_channelgroup.h"
#include "mdf4_conversion_context.h"

#include <QDebug>
#include <QFile>

#include <algorithm>

namespace {

constexpr uint64_t kNoStartOffset = UINT64_MAX;
constexpr uint64_t kReadChunk = 1u << 20; // bytes of records read from a temporary file at a time

// Text inside an XML element: markup characters escaped, characters that XML 1.0 cannot hold at all replaced.
QString xmlText(const QString& text)
{
    QString clean = text;
    for (QChar& c : clean) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || u == 0xFFFE || u == 0xFFFF)
            c = QChar(0xFFFD);
    }
    return clean.toHtmlEscaped();
}

uint64_t le64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

void putLe64(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

m4TimeRecord utcTime(uint64_t startTimeUs)
{
    m4TimeRecord t;
    t.time_ns = startTimeUs * 1000;
    t.tz_offset_min = 0;
    t.dst_offset_min = 0;
    t.time_flags = M4_TIME_FLAG_OFFSETS_VALID;
    return t;
}

} // namespace

MDF4_FileWriter::MDF4_FileWriter(MDF4_Conversion_Context* context) : context(context) {}

MDF4_FileWriter::~MDF4_FileWriter() = default;

bool MDF4_FileWriter::isWritten(const MDF4_ChannelGroup& group)
{
    return !group.dataChannels.empty() && group.dataChannels.front()->sampleCount != 0;
}

uint64_t MDF4_FileWriter::blockSizeFor(uint64_t recordSize, uint64_t cycleCount)
{
    if (recordSize != 0 && cycleCount > kMaxBlockSize / recordSize)
        return kMaxBlockSize;
    return std::min(recordSize * cycleCount, kMaxBlockSize);
}

QString MDF4_FileWriter::fhComment() const
{
    const QString eol = QStringLiteral("\r\n");
    return QStringLiteral("<FHcomment>") + eol + QStringLiteral("<TX>created</TX>") + eol
           + QStringLiteral("<tool_id>") + xmlText(toolId) + QStringLiteral("</tool_id>") + eol
           + QStringLiteral("<tool_vendor>") + xmlText(toolVendor) + QStringLiteral("</tool_vendor>") + eol
           + QStringLiteral("<tool_version>") + xmlText(toolVersion) + QStringLiteral("</tool_version>") + eol
           + QStringLiteral("</FHcomment>") + eol;
}

QString MDF4_FileWriter::hdComment() const
{
    const QString eol = QStringLiteral("\r\n");
    return QStringLiteral("<HDcomment>") + QStringLiteral("<TX>") + xmlText(hdText) + QStringLiteral("</TX>") + eol
           + QStringLiteral("<time_source>local PC reference timer</time_source>") + eol
           + QStringLiteral("<common_properties>") + eol
           + QStringLiteral("<e name=\"author\">") + xmlText(author) + QStringLiteral("</e>") + eol
           + QStringLiteral("<e name=\"department\">") + xmlText(department) + QStringLiteral("</e>") + eol
           + QStringLiteral("<e name=\"project\">") + xmlText(project) + QStringLiteral("</e>") + eol
           + QStringLiteral("<e name=\"subject\">") + xmlText(subject) + QStringLiteral("</e>") + eol
           + QStringLiteral("</common_properties>") + eol + QStringLiteral("</HDcomment>") + eol;
}

bool MDF4_FileWriter::fail(const QString& path, const QString& reason)
{
    if (context && !reason.isEmpty())
        context->reportError(toUtf8(QStringLiteral("Writing the MDF4 file %1 failed: %2.").arg(path, reason)));
    return false;
}

void MDF4_FileWriter::reportIntervals(const MDF4_ChannelGroup& group)
{
    if (!context)
        return;
    for (size_t i = 0; i < group.dataChannels.size(); ++i) {
        const MDF4_DataChannel& c = *group.dataChannels[i];
        const double average = c.sampleCount < 2 ? 0.0
                                                 : static_cast<double>(c.sumInterval)
                                                       / static_cast<double>(c.sampleCount - 1);
        QString line = QStringLiteral("Signal:%1 Intervall min:%2 avg:%3 max:%4 [uSec]")
                           .arg(c.name)
                           .arg(c.minInterval)
                           .arg(QString::number(average, 'f', 2))
                           .arg(c.maxInterval);
        if (i + 1 == group.dataChannels.size())
            line += QLatin1Char('\n');
        context->reportStatus(toUtf8(line));
    }
}

bool MDF4_FileWriter::writeChannelGroupsToMDF4(const QString& path,
                                               const std::vector<std::unique_ptr<MDF4_ChannelGroup>>& groups,
                                               const std::atomic<bool>& abortFlag)
{
    if (context)
        context->reportStatus(toUtf8(QStringLiteral("creating MDF4-File:%1").arg(path)));
    if (path.isEmpty() || (context && context->hasFailed()))
        return false;
    if (!file)
        file = std::make_unique<MDF4File>();
    if (!file->create(path, "WrtrEx", 410)) {
        if (context)
            context->reportError(toUtf8(
                QStringLiteral("Unable to create MDF4-File %1: %2.").arg(path, file->lastErrorText())));
        return false;
    }

    const m4TimeRecord time = utcTime(startTimeUs);
    M4HDBlock& hd = file->getHD();
    {
        auto fh = std::make_unique<M4FHBlock>();
        fh->save(file.get(), M4_SAVE_PLACE);
        M4MDBlock comment(fhComment());
        fh->setComment(comment);
        fh->setTime(time);
        hd.addFH(std::move(fh));
    }
    {
        M4MDBlock comment(hdComment());
        hd.setTXorMD(comment, HD_MD_COMMENT);
    }
    hd.setTime(time);
    hd.hd_time_class = 0;

    uint64_t startOffset = kNoStartOffset;
    for (const auto& group : groups) {
        if (!isWritten(*group))
            continue;
        uint64_t first = 0;
        if (group->tmpFile)
            first = group->tmpFile->readFirstTimestamp();
        else
            conversionInvariantFailed(context, "file is not open!", __FILE__, __LINE__, group->name);
        startOffset = std::min(startOffset, first);
    }
    if (context)
        context->reportStatus(toUtf8(QStringLiteral("smallest timestamp value will be used for start-offset "
                                                    "compensation. %1 [uSec] will be Subtracted from all Records.")
                                         .arg(startOffset)));

    uint64_t total = 0;
    for (const auto& group : groups) {
        if (group->tmpFile)
            total += group->tmpFile->size();
    }
    const uint64_t step = std::max<uint64_t>(total / 100, 1);

    uint64_t bytesWritten = 0;
    bool ok = !(context && context->hasFailed());
    for (const auto& group : groups) {
        if (!ok || abortFlag.load())
            break;
        if (!isWritten(*group))
            continue;
        if (context)
            context->reportStatus(toUtf8(QStringLiteral("Writing: channel-group:%1 signal-count:%2")
                                             .arg(group->name)
                                             .arg(group->getSampleCount())));
        ok = writeChannelGroupDG(startOffset, *group, bytesWritten, step, abortFlag);
        reportIntervals(*group);
    }

    hd.write(true, true);
    const bool closed = file->close() == 0;
    const bool aborted = abortFlag.load();
    if (ok && closed && !aborted && !(context && context->hasFailed()))
        return true;
    const QString reason = file->lastErrorText();
    QFile::remove(path);
    if (aborted || (context && context->hasFailed()))
        return false;
    return fail(path, reason.isEmpty() ? QStringLiteral("a block could not be written") : reason);
}

bool MDF4_FileWriter::writeChannelGroupDG(uint64_t startOffset, MDF4_ChannelGroup& group, uint64_t& bytesWritten,
                                          uint64_t progressStep, const std::atomic<bool>& abortFlag)
{
    M4HDBlock& hd = file->getHD();
    M4DGBlock* dg = hd.addDG(std::make_unique<M4DGBlock>());
    hd.write(true, true);
    if (!dg)
        return false;

    uint64_t runningByteOffset = 0;
    M4CGBlock* cg = createChannelGroupWithMaster(dg, QStringLiteral("Timestamp"), QStringLiteral("s"), 0.000001,
                                                 0.0, group, runningByteOffset);
    for (const auto& channel : group.dataChannels) {
        if (!createDataChannel(*channel, cg, runningByteOffset) && context) {
            context->reportWarning(toUtf8(QStringLiteral("Signal:%1 has no usable conversion (an empty formula or "
                                                         "table, or a table too long for MDF4); its raw values are "
                                                         "written.")
                                              .arg(channel->name)));
        }
    }
    if (!cg || file->hasFailed())
        return false;

    const uint64_t cycleCount = group.getSampleCount();
    file->registerCycleCounter(cg, 1);
    cg->cg_cycle_count = cycleCount;
    cg->write(true, true);

    const uint64_t recordSize = cg->cg_data_bytes + cg->cg_inval_bytes + dg->dg_rec_id_size;
    MDF4_TmpFile* tmp = group.tmpFile.get();
    if (!MDF4_CONVERSION_INVARIANT(context, tmp && tmp->hasName(), "tmp-file mdf4-DataBlock not open"))
        return false;
    const uint64_t fileSize = tmp->size();
    if (fileSize % recordSize != 0 || fileSize / recordSize != cycleCount) {
        qDebug().noquote() << "Size Mismatch, Modulo: " << fileSize % recordSize << " | FileSize:" << fileSize
                           << " | Record Size:" << recordSize << " | Records:" << cycleCount;
        conversionInvariantFailed(context, "Extracted data-size have to match a channel-grp record-sample in size.",
                                  __FILE__, __LINE__, group.name);
        return false;
    }

    std::unique_ptr<m4DZStreamEx> stream = dg->createDZStreamEx(
        static_cast<uint32_t>(blockSizeFor(recordSize, cycleCount)), static_cast<uint32_t>(recordSize), kDlSlots);
    if (!stream->isValid() || !tmp->startReading()) {
        stream->release();
        return false;
    }

    const uint64_t recordsPerChunk = std::max<uint64_t>(kReadChunk / recordSize, 1);
    m_readBuffer.resize(static_cast<size_t>(recordsPerChunk * recordSize));
    // The first record has no previous one to rise above: a log may well start at 0 µs.
    bool havePrevious = false;
    uint64_t previous = 0;
    uint64_t sinceProgress = 0;
    uint64_t remaining = cycleCount;
    bool ok = true;
    bool aborted = false;
    while (ok && !aborted && remaining > 0) {
        const uint64_t records = std::min(remaining, recordsPerChunk);
        const int64_t got = tmp->readBlock(m_readBuffer.data(), records * recordSize);
        if (got != static_cast<int64_t>(records * recordSize)) {
            ok = false;
            break;
        }
        uint64_t done = 0;
        for (; done < records; ++done) {
            uint8_t* record = m_readBuffer.data() + done * recordSize;
            const uint64_t t = le64(record);
            if (havePrevious && t <= previous && context) {
                context->reportError(toUtf8(QStringLiteral("Timestamp-error, current-ts smaller or equal than "
                                                           "last-ts (ChannelGroup:%1) (currentTS %2 lastTS %3")
                                                .arg(group.name)
                                                .arg(t)
                                                .arg(previous)));
            }
            putLe64(record, t - startOffset);
            bytesWritten += recordSize;
            sinceProgress += recordSize;
            if (sinceProgress >= progressStep) {
                if (context && context->msgInterface)
                    context->msgInterface->reportProgress(100, static_cast<int>(std::min<uint64_t>(
                                                                   bytesWritten / progressStep, 100)));
                sinceProgress = 0;
            }
            previous = t;
            havePrevious = true;
            if (abortFlag.load()) {
                aborted = true;
                break;
            }
        }
        // A stopped conversion leaves no file; what was processed need not reach it.
        if (!aborted && !stream->write(static_cast<uint32_t>(done * recordSize), m_readBuffer.data()))
            ok = false;
        remaining -= records;
    }
    tmp->finishReading();

    if (ok && !aborted) {
        stream->addCycles(cycleCount, 1);
        ok = stream->close(true);
    }
    stream->release();
    return ok && !aborted;
}
