// Channel statistics and sample reduction of a data group whose records are already in the file.
#include "mdf4_ccblock.h"
#include "mdf4_file.h"
#include "mdf4_stream.h"
#include "mdf4_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr uint64_t kWindowBytes = 10485760;         // records are read in windows of this size
constexpr uint64_t kMaxRecordLength = 256ull << 20; // longer records are not taken from a file
constexpr uint32_t kRecordSlots = 20, kReductionSlots = 10;

// The smallest and largest time and step met in a sequence of times. Steps are taken between the raw master
// values and then scaled, so that integer time stamps give exact steps.
struct TimeStats {
    double minT = M4_STAT_HUGE, maxT = -M4_STAT_HUGE;
    double minRaw = M4_STAT_HUGE, maxRaw = -M4_STAT_HUGE;
    double minStep = M4_STAT_HUGE, maxStep = -M4_STAT_HUGE;
    double previousRaw = 0.0;
    double scale = 1.0;
    uint64_t count = 0;

    void add(double t, double raw, double stepScale)
    {
        if (count) {
            minStep = std::min(minStep, (raw - previousRaw) * stepScale);
            maxStep = std::max(maxStep, (raw - previousRaw) * stepScale);
        }
        minT = std::min(minT, t);
        maxT = std::max(maxT, t);
        minRaw = std::min(minRaw, raw);
        maxRaw = std::max(maxRaw, raw);
        previousRaw = raw;
        scale = stepScale;
        ++count;
    }
    // The average step: (largest - smallest time) / (count - 1), 1.0 for fewer than two times.
    double averageStep() const { return count < 2 ? 1.0 : (maxRaw - minRaw) / static_cast<double>(count - 1) * scale; }
};

// A channel group as the statistics and the reduction read it.
class Group {
public:
    Group(MDF4File& file, M4DGBlock& dg, M4CGBlock& cg, double raster, double offset)
        : file(file), dg(dg), cg(cg), raster(raster), offset(offset)
    {
    }

    // Reads the group's layout and master channel; false when the group cannot be read as fixed-length
    // records or the file cannot be written.
    bool prepare();
    bool hasMaster() const { return master >= 0; }
    // The time of a record (data: its data bytes) and its raw master value (the record index for a virtual
    // master); valid is cleared when the master value is invalid.
    double timeOf(const uint8_t* data, uint64_t index, bool& valid, double& raw) const;
    // What a step of the raw master value is in time.
    double stepScale() const { return layout[static_cast<size_t>(master)].virtualMaster ? raster : factor; }
    // A time in the master channel's raw unit (rounded half up for an integer master).
    double toRaw(double t, bool round) const
    {
        const double raw = (t - convOffset) / factor;
        return round && layout[static_cast<size_t>(master)].integer ? std::floor(raw + 0.5) : raw;
    }
    // Calls visit(data bytes, index, last) for every record; false when the records cannot be read.
    template <class Visit>
    bool forEachRecord(Visit&& visit);
    // Stores the ranges (and the master channel's raster comment) of layout into the group's CN blocks.
    bool writeStatistics(const std::vector<m4ChannelLayout>& stats, const TimeStats& times);

    MDF4File& file;
    M4DGBlock& dg;
    M4CGBlock& cg;
    const double raster, offset;
    uint32_t recIdSize = 0, dataBytes = 0, invalBytes = 0;
    uint64_t recordLength = 0;
    std::vector<m4ChannelLayout> layout;
    std::vector<uint64_t> channels; // CN positions in chain order
    int master = -1;
    uint8_t masterSync = 0;
    double factor = 1.0, convOffset = 0.0;
};

bool Group::prepare()
{
    if (!file.isWritable())
        return false;
    recIdSize = dg.dg_rec_id_size;
    if (!M4_FILE_CHECK(recIdSize == 0 || recIdSize == 1 || recIdSize == 2 || recIdSize == 4 || recIdSize == 8)
        || (cg.cg_flags & CG_FL_VLSD))
        return false;
    // With record ids a data group may mix the records of several groups; only a group alone in its data group
    // is read record by record.
    if (recIdSize && (cg.getLink(CG_CG_NEXT) != 0 || dg.getLink(DG_CG_FIRST) != cg.getPosition()))
        return false;
    dataBytes = cg.cg_data_bytes;
    invalBytes = cg.cg_inval_bytes;
    recordLength = uint64_t{recIdSize} + dataBytes + invalBytes;
    if (recordLength == 0 || recordLength > kMaxRecordLength || !file.readChannelLayout(dg, cg, layout))
        return false;
    std::unique_ptr<M4CNBlock> masterCN;
    const bool walked = file.walkChain(cg.getLink(CG_CN_FIRST), M4ID_CN, [&](std::unique_ptr<m4Block>& b) {
        const auto& cn = static_cast<const M4CNBlock&>(*b);
        const m4ChannelLayout& e = layout[channels.size()];
        if ((e.master || e.virtualMaster) && e.described) {
            master = static_cast<int>(channels.size());
            masterSync = cn.cn_sync_type;
            channels.push_back(cn.getPosition());
            masterCN.reset(static_cast<M4CNBlock*>(b.release()));
        } else {
            channels.push_back(cn.getPosition());
        }
        return channels.size() < layout.size();
    });
    if (!walked || channels.size() != layout.size())
        return false;
    if (masterCN && masterCN->getLink(CN_CC_CONVERSION)) {
        std::unique_ptr<M4CCBlock> cc = file.loadLinkedAs<M4CCBlock>(*masterCN, CN_CC_CONVERSION);
        if (!cc)
            return false;
        if (cc->cc_type != CC_TYPE_LINEAR && cc->cc_type != CC_TYPE_IDENTITY)
            return m4FileFault("cc->cc_type == CC_T_LINEAR || cc->cc_type == CC_T_IDENTITY", __FILE__, __LINE__);
        if (cc->cc_type == CC_TYPE_LINEAR) {
            if (!M4_FILE_CHECK(cc->getVar().getCount() >= 2))
                return false;
            convOffset = cc->getValue(0);
            factor = cc->getValue(1) != 0.0 ? cc->getValue(1) : 1.0;
        }
    }
    return true;
}

double Group::timeOf(const uint8_t* data, uint64_t index, bool& valid, double& raw) const
{
    valid = true;
    const m4ChannelLayout& e = layout[static_cast<size_t>(master)];
    if (e.virtualMaster) {
        raw = static_cast<double>(index);
        return raw * raster + offset;
    }
    raw = 0.0;
    if (m4IsInvalid(data, e, dataBytes)) {
        valid = false;
        return 0.0;
    }
    raw = m4DecodeValue(data, e);
    return factor != 1.0 || convOffset != 0.0 ? raw * factor + convOffset : raw;
}

template <class Visit>
bool Group::forEachRecord(Visit&& visit)
{
    std::unique_ptr<m4DataStream> stream = dg.openDataStream();
    if (!stream)
        return false;
    const uint64_t total = std::min<uint64_t>(cg.cg_cycle_count, stream->getSize() / recordLength);
    const uint64_t perWindow = std::max<uint64_t>(1, kWindowBytes / recordLength);
    std::vector<uint8_t> window(static_cast<size_t>(std::min(perWindow, total) * recordLength));
    for (uint64_t i = 0; i < total;) {
        const uint64_t n = std::min(perWindow, total - i);
        const uint64_t bytes = n * recordLength;
        if (stream->read(static_cast<uint32_t>(bytes), window.data()) != bytes)
            return false;
        for (uint64_t j = 0; j < n; ++j, ++i)
            visit(window.data() + j * recordLength + recIdSize, i, i + 1 == total);
    }
    return true;
}

QString rasterComment(double minStep, double maxStep, double raster, const char* monotony)
{
    char text[256];
    if (monotony)
        std::snprintf(text, sizeof text,
                      "<CNcomment><TX>Time Channel</TX><raster min=\"%.15lg\" max=\"%.15lg\">%.15lg</raster>"
                      "<axis_monotony>%s</axis_monotony></CNcomment>",
                      minStep, maxStep, raster, monotony);
    else
        std::snprintf(text, sizeof text,
                      "<CNcomment><TX>Time Channel</TX><raster min=\"%.15lg\" max=\"%.15lg\">%.15lg</raster>"
                      "</CNcomment>",
                      minStep, maxStep, raster);
    return QString::fromLatin1(text);
}

bool Group::writeStatistics(const std::vector<m4ChannelLayout>& stats, const TimeStats& times)
{
    for (size_t k = 0; k < channels.size(); ++k) {
        const m4ChannelLayout& e = stats[k];
        if (!e.described)
            continue;
        std::unique_ptr<M4CNBlock> cn = file.loadAs<M4CNBlock>(channels[k]);
        if (!cn)
            return false;
        if (static_cast<int>(k) == master) {
            if (times.count == 0)
                continue;
            const double average = times.averageStep();
            const bool stepped = times.count >= 2;
            const double rasterMin = e.virtualMaster ? raster : stepped ? times.minStep : 0.0;
            const double rasterMax = e.virtualMaster ? raster : stepped ? times.maxStep : 0.0;
            const bool strict = average >= rasterMin && average <= rasterMax && rasterMax < 1.01 * average
                                && rasterMin > 0.99 * average;
            const bool v410 = file.getID().id_ver >= 410;
            if (v410 && strict)
                cn->cn_flags |= CN_FL_MONOTONOUS;
            M4MDBlock comment(rasterComment(rasterMin, rasterMax, raster,
                                            v410     ? nullptr
                                            : strict ? "STRICT_INCREASE"
                                                     : "MON_INCREASE"));
            cn->setLinkValue(CN_MD_COMMENT, 0);
            if (!cn->setTXorMD(comment, CN_MD_COMMENT))
                return false;
            if (!(cn->cn_flags & CN_FL_VALRANGE_OK)) {
                cn->cn_flags |= CN_FL_VALRANGE_OK;
                cn->cn_val_range_min = toRaw(times.minT, false);
                cn->cn_val_range_max = toRaw(times.maxT, false);
            }
        } else if (e.master || e.virtualMaster || e.count == 0 || e.canopenTime) {
            // A CANopen time has no raw value range a reader would take as such; its reductions hold its values.
            continue;
        } else if (e.count == e.invalid) {
            cn->cn_flags |= CN_FL_ALL_INVALID;
        } else {
            cn->cn_val_range_min = e.min;
            cn->cn_val_range_max = e.max;
            cn->cn_flags = (cn->cn_flags & ~CN_FL_ALL_INVALID) | CN_FL_VALRANGE_OK;
        }
        if (!cn->write(true, true))
            return false;
    }
    return true;
}

// The intervals of one reduction: items (records, or reduction records of an earlier reduction) arrive in
// time order; each interval that is complete becomes one reduction record in the output stream.
class Reducer {
public:
    Reducer(Group& g, double interval, bool fromRecords, m4DataStream& out)
        : m_g(g), m_interval(interval), m_fromRecords(fromRecords), m_out(out),
          m_record(static_cast<size_t>(3ull * g.dataBytes + g.invalBytes)), m_current(g.layout), m_all(g.layout)
    {
        m4ResetStatistics(m_current.data(), m_current.size());
        m4ResetStatistics(m_all.data(), m_all.size());
    }

    // One item at time t with the raw master value raw (valid: the master value was valid); accumulate adds
    // its values to a layout.
    template <class Accumulate>
    void add(double t, double raw, bool valid, bool last, Accumulate&& accumulate)
    {
        if (valid) {
            if (!m_started) {
                m_started = true;
                m_first = m_start = t;
                m_end = t + m_interval > t ? t + m_interval : INFINITY;
            } else if (reaches(t, m_end) && !last) {
                closeInterval();
                // The next interval starts where this one ended and ends at the first point of the raster
                // beyond t, so that a gap in the items gives one longer interval.
                m_start = m_end;
                m_end = m_first + (std::floor((t - m_first) / m_interval + kRasterSlack) + 1.0) * m_interval;
                if (reaches(t, m_end))
                    m_end = t + m_interval;
                if (!(m_end > t)) // the interval is below the precision of the times: one interval takes the rest
                    m_end = INFINITY;
                m4ResetStatistics(m_current.data(), m_current.size());
                m_stepped = false;
                m_minStep = M4_STAT_HUGE;
                m_maxStep = -M4_STAT_HUGE;
            } else if (m_stepped) {
                m_minStep = std::min(m_minStep, raw - m_previousRaw);
                m_maxStep = std::max(m_maxStep, raw - m_previousRaw);
            }
            m_stepped = true;
            m_previousRaw = raw;
            m_times.add(t, raw, m_g.stepScale());
        }
        if (!m_started)
            return;
        accumulate(m_current);
        accumulate(m_all);
    }

    // Writes the open interval; the master channel must have a value.
    void finish()
    {
        if (m_started && m_g.master >= 0 && m_current[static_cast<size_t>(m_g.master)].count > 0)
            closeInterval();
    }

    uint64_t written() const { return m_written; }
    bool complete() const { return m_complete; }
    const std::vector<m4ChannelLayout>& all() const { return m_all; }
    const TimeStats& times() const { return m_times; }

private:
    // Times are products of raw values and a factor, so a time that lies on the raster may come out a few units
    // of the last place below it: t reaches a point of the raster within a slack far below any time step.
    static constexpr double kRasterSlack = 1e-9;
    bool reaches(double t, double point) const
    {
        return t >= point - (kRasterSlack * m_interval + 1e-12 * std::fabs(point));
    }

    void closeInterval()
    {
        m4ChannelLayout& m = m_current[static_cast<size_t>(m_g.master)];
        m.sum = m_g.toRaw(m_start, true);
        if (m_fromRecords) {
            const bool any = m_minStep <= m_maxStep;
            m.min = any ? m_minStep : 0.0;
            m.max = any ? m_maxStep : 0.0;
        }
        if (m.count == m.invalid) // the interval's start is its master value, whatever the records said
            m.count = m.invalid + 1;
        std::fill(m_record.begin(), m_record.end(), uint8_t{0});
        for (const m4ChannelLayout& e : m_current)
            m4StoreReduced(m_record.data(), e, m_g.dataBytes);
        if (m_complete && m_out.write(static_cast<uint32_t>(m_record.size()), m_record.data()))
            ++m_written;
        else
            m_complete = false; // a single block that is full, or a failed write: the rest is not written
    }

    Group& m_g;
    const double m_interval;
    const bool m_fromRecords;
    m4DataStream& m_out;
    std::vector<uint8_t> m_record;
    std::vector<m4ChannelLayout> m_current, m_all;
    TimeStats m_times;
    bool m_started = false, m_stepped = false, m_complete = true;
    double m_first = 0, m_start = 0, m_end = 0, m_previousRaw = 0;
    double m_minStep = M4_STAT_HUGE, m_maxStep = -M4_STAT_HUGE;
    uint64_t m_written = 0;
};

bool positiveFinite(double v)
{
    return std::isfinite(v) && v > 0.0;
}

} // namespace

bool MDF4File::updateChannelStatistics(M4DGBlock& dg, M4CGBlock& cg, double raster, double offset)
{
    Group g(*this, dg, cg, raster, offset);
    if (!g.prepare())
        return false;
    m4ResetStatistics(g.layout.data(), g.layout.size());
    TimeStats times;
    const bool read = g.forEachRecord([&](const uint8_t* data, uint64_t index, bool) {
        if (g.hasMaster()) {
            bool valid = true;
            double raw = 0.0;
            const double t = g.timeOf(data, index, valid, raw);
            if (valid)
                times.add(t, raw, g.stepScale());
        }
        for (m4ChannelLayout& e : g.layout)
            m4AccumulateValue(data, e, g.dataBytes, false);
    });
    return read && g.writeStatistics(g.layout, times);
}

std::unique_ptr<M4SRBlock> MDF4File::addSampleReduction(M4DGBlock& dg, M4CGBlock& cg, double interval, double timeSpan,
                                                        double raster, double offset, uint32_t maxBlockBytes,
                                                        bool withStatistics)
{
    if (!positiveFinite(interval) || !positiveFinite(timeSpan))
        return nullptr;
    Group g(*this, dg, cg, raster, offset);
    if (!g.prepare() || !g.hasMaster())
        return nullptr;
    const uint64_t q = 3ull * g.dataBytes + g.invalBytes;
    const double intervals = std::min(std::ceil(timeSpan / interval), 1e18);
    const uint64_t n = static_cast<uint64_t>(intervals);
    const uint64_t perBlock = std::min<uint64_t>(n, maxBlockBytes / q);
    if (n == 0 || perBlock == 0)
        return nullptr;
    const uint64_t blocks = (n + perBlock - 1) / perBlock;

    // The reductions already there: the last one whose interval divides the new one is the source.
    std::vector<std::unique_ptr<M4SRBlock>> chain;
    if (!walkChain(cg.getLink(CG_SR_FIRST), M4ID_SR, [&](std::unique_ptr<m4Block>& b) {
            chain.emplace_back(static_cast<M4SRBlock*>(b.release()));
            return true;
        }))
        return nullptr;
    const M4SRBlock* source = nullptr;
    for (const auto& sr : chain) {
        const double ratio = interval / sr->sr_interval;
        if (std::isfinite(ratio) && std::round(ratio) >= 1.0 && std::fabs(ratio - std::round(ratio)) < 0.000001)
            source = sr.get();
    }

    auto sr = std::make_unique<M4SRBlock>();
    sr->sr_interval = interval;
    sr->sr_sync_type = g.masterSync ? g.masterSync : CN_SYNC_TIME;
    sr->sr_flags = g.invalBytes ? SR_FL_INVALIDATION_BYTES : 0;
    if (!sr->save(this, M4_SAVE_PLACE))
        return nullptr;
    const uint32_t listSlots =
        blocks <= 1 ? 0 : static_cast<uint32_t>(std::min<uint64_t>(blocks, source ? kReductionSlots : kRecordSlots));
    const uint32_t blockBytes = static_cast<uint32_t>(perBlock * q);
    std::unique_ptr<m4DataStream> out;
    if (m_id.id_ver == 400 || cg.cg_cycle_count < 100)
        out = std::make_unique<m4DataStream>(sr.get(), blockBytes, listSlots, M4ID_RD);
    else
        out = std::make_unique<m4DZStream>(sr.get(), blockBytes, static_cast<uint32_t>(q), listSlots);
    if (!out->isValid())
        return nullptr;

    Reducer reducer(g, interval, source == nullptr, *out);
    bool read = true;
    if (!source) {
        read = g.forEachRecord([&](const uint8_t* data, uint64_t index, bool last) {
            bool valid = true;
            double raw = 0.0;
            const double t = g.timeOf(data, index, valid, raw);
            reducer.add(t, raw, valid, last, [&](std::vector<m4ChannelLayout>& stats) {
                for (m4ChannelLayout& e : stats)
                    m4AccumulateValue(data, e, g.dataBytes, false);
            });
        });
    } else {
        m4DataStream in(this, source->getLink(SR_DATA));
        const uint64_t total = in.isValid() ? std::min<uint64_t>(source->sr_cycle_count, in.getSize() / q) : 0;
        std::vector<uint8_t> record(static_cast<size_t>(q));
        read = in.isValid();
        for (uint64_t k = 0; read && k < total; ++k) {
            read = in.read(static_cast<uint32_t>(q), record.data()) == q;
            const m4ChannelLayout& m = g.layout[static_cast<size_t>(g.master)];
            const bool valid = !m4IsInvalid(record.data(), m, 3 * g.dataBytes);
            const double raw = m.virtualMaster ? static_cast<double>(k) : m4DecodeValue(record.data(), m);
            const double t = m.virtualMaster ? raw * source->sr_interval + offset : raw * g.factor + g.convOffset;
            if (read)
                reducer.add(t, raw, valid, k + 1 == total, [&](std::vector<m4ChannelLayout>& stats) {
                    for (m4ChannelLayout& e : stats)
                        m4AccumulateReduced(record.data(), e, g.dataBytes, false);
                });
        }
    }
    reducer.finish();
    const bool closed = out->close(false);
    out->release();
    out.reset();
    sr->sr_cycle_count = reducer.written();
    if (!read || !closed || !sr->write(true, true))
        return nullptr;

    // Linked behind the last reduction of the group, or as its first.
    if (chain.empty()) {
        cg.setLinkValue(CG_SR_FIRST, sr->getPosition());
        if (!cg.writeHeader())
            return nullptr;
    } else {
        chain.back()->setLinkValue(SR_SR_NEXT, sr->getPosition());
        if (!chain.back()->writeHeader())
            return nullptr;
    }
    if (withStatistics && !g.writeStatistics(reducer.all(), reducer.times()))
        return nullptr;
    return sr;
}
