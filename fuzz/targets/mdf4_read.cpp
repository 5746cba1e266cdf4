// The reading side of the MDF4 library over an arbitrary file: every block the header links to, the data
// groups with their channel groups, channels and conversions, the data sections (DT, SD, RD and DZ blocks,
// directly or in lists) read whole, by seeking and through a second cursor, the channel values of the first
// records, the sample reductions and the attachments.
#include "fuzz_target.h"
#include "mdf4.h"
#include "mdf4_fuzz_file.h"

#include <vector>

namespace {

constexpr int kMaxChain = 16;           // blocks followed per chain
constexpr uint32_t kMaxRead = 1u << 20; // bytes read per data section

void loadEveryLink(MDF4File& file, const m4Block& block)
{
    for (uint32_t i = 0; i < std::min<uint32_t>(block.getLinkCount(), 32); ++i)
        file.loadLinked(block, i);
}

void readSection(MDF4File& file, uint64_t position, std::vector<uint8_t>& buffer)
{
    m4DataStream stream(&file, position);
    if (!stream.isValid())
        return;
    uint32_t total = 0;
    while (total < kMaxRead) {
        const uint32_t n = stream.read(4096, buffer.data());
        if (n == 0)
            break;
        total += n;
    }
    stream.seek(stream.getSize() / 2);
    stream.read(100, buffer.data());
    m4DataStream cursor(stream, stream.getSize() / 3);
    cursor.read(5000, buffer.data());
}

void readGroup(MDF4File& file, M4DGBlock& dg, std::vector<uint8_t>& buffer)
{
    loadEveryLink(file, dg);
    readSection(file, dg.getLink(DG_DATA), buffer);
    int groups = 0;
    file.walkChain(dg.getLink(DG_CG_FIRST), M4ID_CG, [&](std::unique_ptr<m4Block>& b) {
        auto& cg = static_cast<M4CGBlock&>(*b);
        loadEveryLink(file, cg);
        file.countChannels(cg);
        uint32_t count = 0;
        file.findMasterChannel(cg, count);
        std::vector<m4ChannelLayout> layout;
        if (file.readChannelLayout(dg, cg, layout)) {
            // The first records' values, as the statistics decode them.
            const uint64_t length = uint64_t{cg.cg_data_bytes} + cg.cg_inval_bytes;
            std::unique_ptr<m4DataStream> stream = dg.openDataStream();
            if (stream && length <= buffer.size()) {
                m4ResetStatistics(layout.data(), layout.size());
                for (int r = 0; r < 8 && stream->read(static_cast<uint32_t>(length), buffer.data()) == length; ++r)
                    for (m4ChannelLayout& e : layout)
                        m4AccumulateValue(buffer.data(), e, cg.cg_data_bytes, false);
            }
        }
        int channels = 0;
        file.walkChain(cg.getLink(CG_CN_FIRST), M4ID_CN, [&](std::unique_ptr<m4Block>& cn) {
            loadEveryLink(file, *cn);
            if (std::unique_ptr<M4CCBlock> cc = file.loadLinkedAs<M4CCBlock>(*cn, CN_CC_CONVERSION))
                loadEveryLink(file, *cc);
            return ++channels < kMaxChain;
        });
        int reductions = 0;
        file.walkChain(cg.getLink(CG_SR_FIRST), M4ID_SR, [&](std::unique_ptr<m4Block>& sr) {
            readSection(file, sr->getLink(SR_DATA), buffer);
            return ++reductions < kMaxChain;
        });
        return ++groups < kMaxChain;
    });
}

} // namespace

VKD_FUZZ_TARGET(mdf4_read)
{
    vkdfuzz::quietMessages();
    static const mdf4fuzz::ScratchFile scratch("read");
    if (!scratch.write(data, size))
        return 0;
    MDF4File file;
    if (!file.open(scratch.path(), false))
        return 0;
    std::vector<uint8_t> buffer(64 * 1024);
    loadEveryLink(file, file.getHD());
    int groups = 0;
    file.walkChain(file.getHD().getLink(HD_DG_FIRST), M4ID_DG, [&](std::unique_ptr<m4Block>& dg) {
        readGroup(file, static_cast<M4DGBlock&>(*dg), buffer);
        return ++groups < kMaxChain;
    });
    for (uint32_t first : {HD_FH_FIRST, HD_AT_FIRST, HD_EV_FIRST}) {
        int n = 0;
        std::unique_ptr<m4Block> b = file.loadLinked(file.getHD(), first);
        while (b && n++ < kMaxChain) {
            loadEveryLink(file, *b);
            b = file.loadLinked(*b, 0, b->hdrID());
        }
    }
    return 0;
}
