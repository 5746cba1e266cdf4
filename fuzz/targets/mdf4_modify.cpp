// An arbitrary MDF4 file opened for writing and changed through the library's interface: channel statistics, a
// sample reduction, and the compressed and plain streams that continue the first data group's list. Whatever
// the file holds, nothing may break an invariant of the library or write outside the blocks it owns.
#include "fuzz_target.h"
#include "mdf4.h"
#include "mdf4_fuzz_file.h"

namespace {

// The first data group and its first channel group, loaded.
bool firstGroup(MDF4File& file, std::unique_ptr<M4DGBlock>& dg, std::unique_ptr<M4CGBlock>& cg)
{
    dg = file.loadAs<M4DGBlock>(file.getHD().getLink(HD_DG_FIRST));
    cg = dg ? file.loadLinkedAs<M4CGBlock>(*dg, DG_CG_FIRST) : nullptr;
    return cg != nullptr;
}

void writeSome(m4DataStream& stream)
{
    static const uint8_t bytes[300] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 4 && stream.isValid(); ++i)
        stream.write(sizeof bytes, bytes);
    stream.addCycles(4, 1);
    stream.close(true);
    stream.release();
}

} // namespace

VKD_FUZZ_TARGET(mdf4_modify)
{
    vkdfuzz::quietMessages();
    static const mdf4fuzz::ScratchFile scratch("modify");
    if (!scratch.write(data, size))
        return 0;
    MDF4File file;
    if (!file.open(scratch.path(), true))
        return 0;
    std::unique_ptr<M4DGBlock> dg;
    std::unique_ptr<M4CGBlock> cg;
    if (firstGroup(file, dg, cg)) {
        file.registerCycleCounter(cg.get(), 1);
        file.updateChannelStatistics(*dg, *cg, 0.001, 0.0);
        file.addSampleReduction(*dg, *cg, 0.1, 1.0, 0.001, 0.0, 4096, true);
        const uint32_t record = static_cast<uint32_t>(std::min<uint64_t>(cg->getRecordLength(dg->dg_rec_id_size), 64));
        writeSome(*dg->createDZStreamEx(256, record ? record : 1, 2));
    }
    if (firstGroup(file, dg, cg))
        writeSome(*dg->createDataStreamEx(256, 2));
    file.getHD().write(true, true);
    file.close();
    return 0;
}
