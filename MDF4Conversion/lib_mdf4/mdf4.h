#pragma once
// The MDF4 file library: writes ASAM MDF 4.10 files block by block and reads them back.
//
//   mdf4_layout.h      tags, link indices, flags and the fixed records of every block type
//   mdf4_assert.h      invariant checks, active in every build type
//   mdf4_directfile.h  mDirectFile, the file layer
//   mdf4_block.h       m4Array, m4Block, m4BlockImpl
//   mdf4_text.h        M4TXBlock, M4MDBlock
//   mdf4_time.h        time records and file-time arithmetic
//   mdf4_blocks.h      M4HDBlock, M4FHBlock, M4DGBlock, M4CGBlock, M4CNBlock, M4SRBlock and the read-only blocks
//   mdf4_attachment.h  M4ATBlock: embedded and referenced files
//   mdf4_ccblock.h     M4CCBlock and its conversion types
//   mdf4_file.h        MDF4File, with the reading side, statistics and sample reduction
//   mdf4_datablock.h   M4DataBlock and its leaves M4DTBlock, M4RDBlock, M4SDBlock
//   mdf4_stream.h      HL, DL and DZ blocks; m4DataStream (reading, and writing plain blocks), m4DataStreamEx,
//                      the compressed streams, transposition and inflate
//   mdf4_statistics.h  channel layout, value decoding and the statistics of the sample reduction
//
// Writing a file, in short:
//   MDF4File file; file.create(path, "WrtrEx", 410);
//   auto fh = std::make_unique<M4FHBlock>(); fh->save(&file, M4_SAVE_PLACE); fh->setComment(md); ...
//   file.getHD().addFH(std::move(fh)); file.getHD().setTXorMD(hdComment, HD_MD_COMMENT);
//   M4DGBlock* dg = file.getHD().addDG(std::make_unique<M4DGBlock>()); file.getHD().write(true, true);
//   M4CGBlock* cg = dg->addCG(...); dg->write(true, true); ... cg->addCN(...); cg->write(true, true); ...
//   file.registerCycleCounter(cg, 1); auto stream = dg->createDZStreamEx(blockSize, recordSize, 5);
//   stream->write(recordSize, record) ...; stream->addCycles(n, 1); stream->close(true); stream->release();
//   file.getHD().write(true, true); ok = file.close() == 0;
//
// Reading one back:
//   MDF4File file; file.open(path, false);
//   auto dg = file.loadAs<M4DGBlock>(file.getHD().getLink(HD_DG_FIRST));
//   auto cg = file.loadLinkedAs<M4CGBlock>(*dg, DG_CG_FIRST); file.readChannelLayout(*dg, *cg, layout);
//   auto data = dg->openDataStream(); data->read(recordSize, record) ...
#include "mdf4_assert.h"
#include "mdf4_attachment.h"
#include "mdf4_block.h"
#include "mdf4_blocks.h"
#include "mdf4_ccblock.h"
#include "mdf4_datablock.h"
#include "mdf4_directfile.h"
#include "mdf4_file.h"
#include "mdf4_layout.h"
#include "mdf4_statistics.h"
#include "mdf4_stream.h"
#include "mdf4_text.h"
#include "mdf4_time.h"
